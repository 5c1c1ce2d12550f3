#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace quelby {

// A turning ring that says data is on its way; 20 pixels of space around it.
class Loader : public QWidget
{
    Q_OBJECT
public:
    explicit Loader(QWidget *parent = nullptr);
    Loader(const QColor &color, int diameter, int margin, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor _color;
    int _diameter;
    int _margin;
    QVariantAnimation *_turn;
};

} // namespace quelby
