/*
 * Lays a text label over the bottom of a top-level window, deletes it after a delay and moves it
 * when the window is resized, which it learns by filtering the window's events. The label is a
 * direct child of the window, and that is also how the one on show is found again.
 */
#include "snack_bar.h"

#include "theme.h"

#include <QEvent>
#include <QTimer>

namespace quelby {

namespace {
constexpr int kMargin = 16;
constexpr int kMaxWidth = 560;
} // namespace

SnackBar::SnackBar(const QString &text, QWidget *window)
    : QLabel(Theme::shortText(text), window)
{
    // Without this QLabel would guess the format and might render a message that looks like
    // markup.
    setTextFormat(Qt::PlainText);
    setMinimumWidth(1); // placed by hand, never wider than its window
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFont(Theme::font(15));
    setMargin(14);
    setStyleSheet(
        QStringLiteral("background: %1; color: white; border-radius: 4px;").arg(Theme::text.name()));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    window->installEventFilter(this);
    QTimer::singleShot(kDurationMs, this, &QObject::deleteLater);
    place();
    QLabel::show();
    raise();
}

SnackBar *SnackBar::open(QWidget *context, const QString &text)
{
    if (!context)
        return nullptr;
    QWidget *window = context->window();
    if (SnackBar *shown = current(window))
        delete shown;
    return new SnackBar(text, window);
}

SnackBar *SnackBar::current(const QWidget *context)
{
    if (!context)
        return nullptr;
    return context->window()->findChild<SnackBar *>(QString(), Qt::FindDirectChildrenOnly);
}

bool SnackBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QLabel::eventFilter(watched, event);
}

void SnackBar::place()
{
    const QWidget *window = parentWidget();
    // A window 1024 wide gives the full 560 with 232 on either side; one 400 wide gives 368 with
    // 16 on either side.
    const int width = qMin(kMaxWidth, window->width() - 2 * kMargin);
    // The text wraps, so the height is known only once the width is.
    const int height = heightForWidth(width);
    setGeometry((window->width() - width) / 2, window->height() - height - kMargin, width, height);
}

} // namespace quelby
