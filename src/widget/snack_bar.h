#pragma once

#include <QLabel>

namespace quelby {

// A short message at the bottom of a window that goes away by itself. A
// window shows one at a time: a new message replaces the one on show.
class SnackBar : public QLabel
{
    Q_OBJECT
public:
    static constexpr int kDurationMs = 4000;

    // Shows the text over the window of `context`; nothing without a context.
    static SnackBar *open(QWidget *context, const QString &text);
    // The message on show in the window of `context`, if any.
    static SnackBar *current(const QWidget *context);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SnackBar(const QString &text, QWidget *window);
    void place();
};

} // namespace quelby
