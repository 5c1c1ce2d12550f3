#pragma once

#include <QWidget>

class QPropertyAnimation;

namespace quelby {

// A header and a body that a tap on the header shows or hides, with the
// height changing over 400 ms. It starts closed.
class ExpandableItem : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 400;

    ExpandableItem(QWidget *header, QWidget *body, QWidget *parent = nullptr);

    bool isOpen() const { return _open; }
    void toggle();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *_header;
    QWidget *_body;
    QPropertyAnimation *_animation;
    bool _open = false;
};

} // namespace quelby
