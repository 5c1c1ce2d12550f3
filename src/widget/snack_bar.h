#pragma once

#include <QLabel>

class QTimer;

namespace quelby {

// A short message at the bottom of the window, over everything else, that
// goes away by itself after a few seconds. A window shows one at a time: a
// new message replaces the one on show.
class SnackBar : public QLabel
{
    Q_OBJECT
public:
    static constexpr int kShowMs = 4000;

    // Shows the message at the bottom of `context`'s window.
    static SnackBar *show(QWidget *context, const QString &message);
    // The snack bar of `context`'s window while one is on show, else null.
    static SnackBar *current(const QWidget *context);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SnackBar(QWidget *window);
    void place();

    QTimer *_timer;
};

} // namespace quelby
