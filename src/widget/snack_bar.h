#pragma once

#include <QLabel>

class QTimer;

namespace quelby {

// A short message at the bottom of the window that goes away by itself. A
// window shows one at a time: a new message replaces the one shown.
class SnackBar : public QLabel
{
    Q_OBJECT
public:
    static constexpr int kShownMs = 4000;

    // Shows `text` at the bottom of the window of `context`.
    static SnackBar *show(QWidget *context, const QString &text);
    // The message shown now in the window of `context`, or none.
    static SnackBar *of(const QWidget *context);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    explicit SnackBar(QWidget *window);
    void place();

    QTimer *_hide;
};

} // namespace quelby
