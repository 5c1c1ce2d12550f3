#include "snack_bar.h"

#include "theme.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
const auto kName = u"snackBar"_s;
constexpr int kMargin = 16;
constexpr int kMaxWidth = 560;
} // namespace

SnackBar::SnackBar(QWidget *window)
    : QLabel(window)
    , _hide(new QTimer(this))
{
    setObjectName(kName);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFont(Theme::font(14));
    setContentsMargins(16, 14, 16, 14);
    Theme::setLabelColor(this, Qt::white);
    _hide->setSingleShot(true);
    connect(_hide, &QTimer::timeout, this, &QObject::deleteLater);
    window->installEventFilter(this);
}

SnackBar *SnackBar::show(QWidget *context, const QString &text)
{
    if (!context)
        return nullptr;
    QWidget *window = context->window();
    SnackBar *bar = of(context);
    if (!bar)
        bar = new SnackBar(window);
    bar->setText(text);
    bar->place();
    bar->QLabel::show();
    bar->raise();
    bar->_hide->start(kShownMs);
    return bar;
}

SnackBar *SnackBar::of(const QWidget *context)
{
    if (!context)
        return nullptr;
    return context->window()->findChild<SnackBar *>(kName, Qt::FindDirectChildrenOnly);
}

bool SnackBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    return QLabel::eventFilter(watched, event);
}

void SnackBar::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::text);
    painter.drawRoundedRect(rect(), 4, 4);
    painter.end();
    QLabel::paintEvent(event);
}

void SnackBar::place()
{
    const QWidget *window = parentWidget();
    const int width = qMin(kMaxWidth, window->width() - 2 * kMargin);
    setFixedWidth(qMax(width, 0));
    adjustSize();
    move((window->width() - this->width()) / 2, window->height() - height() - kMargin);
}

} // namespace quelby
