#include "widget/snack_bar.h"

#include "helpers/log_helper.h"
#include "widget/theme.h"

#include <QEvent>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

constexpr int kMargin = 16;
constexpr int kMaxWidth = 600;

} // namespace

SnackBar::SnackBar(QWidget *window)
    : QLabel(window)
    , _timer(new QTimer(this))
{
    setObjectName(u"snackBar"_s);
    setWordWrap(true);
    setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    setFont(Theme::font(16));
    setMargin(14);
    setStyleSheet(
        u"QLabel#snackBar { background: %1; color: white; border-radius: 6px; }"_s.arg(Theme::brown.name()));
    _timer->setSingleShot(true);
    connect(_timer, &QTimer::timeout, this, &QObject::deleteLater);
    window->installEventFilter(this);
}

SnackBar *SnackBar::current(const QWidget *context)
{
    if (!context)
        return nullptr;
    return context->window()->findChild<SnackBar *>(u"snackBar"_s, Qt::FindDirectChildrenOnly);
}

SnackBar *SnackBar::show(QWidget *context, const QString &message)
{
    if (!context)
        return nullptr;
    logd(u"SnackBar: "_s + message);
    SnackBar *bar = current(context);
    if (!bar)
        bar = new SnackBar(context->window());
    bar->setText(message);
    bar->place();
    bar->QLabel::show();
    bar->raise();
    bar->_timer->start(kShowMs);
    return bar;
}

void SnackBar::place()
{
    const QWidget *window = parentWidget();
    const int width = qMin(kMaxWidth, window->width() - 2 * kMargin);
    setFixedWidth(qMax(0, width));
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setFixedHeight(height);
    move((window->width() - width) / 2, window->height() - height - kMargin);
}

bool SnackBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QLabel::eventFilter(watched, event);
}

} // namespace quelby
