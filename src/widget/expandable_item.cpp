/*
 * Opens and closes a body under a header by animating the body's maximum height inside a layout
 * without margins. A left click released on the header reaches toggle through the event filter;
 * toggle flips _open and starts the animation, and its finished handler settles the final state
 * from _open.
 */
#include "expandable_item.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace quelby {

ExpandableItem::ExpandableItem(QWidget *header, QWidget *body, QWidget *parent)
    : QWidget(parent)
    , _header(header)
    , _body(body)
    , _animation(new QPropertyAnimation(body, "maximumHeight", this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(body);
    _body->setMaximumHeight(0);
    _body->hide();
    _header->installEventFilter(this);
    _header->setCursor(Qt::PointingHandCursor);
    _animation->setDuration(kAnimationMs);
    _animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(_animation, &QPropertyAnimation::finished, this, [this] {
        // A closed body is hidden only now, so it stays visible while shrinking. An open one loses
        // its height limit, so it can grow later with its content.
        if (!_open)
            _body->hide();
        else
            _body->setMaximumHeight(QWIDGETSIZE_MAX);
    });
}

void ExpandableItem::toggle()
{
    _open = !_open;
    // Stopping midway does not emit finished, so the handler does not run for the interrupted
    // direction.
    _animation->stop();
    if (!isVisible()) {
        // Nothing to animate before the item is on screen.
        _body->setVisible(_open);
        _body->setMaximumHeight(_open ? QWIDGETSIZE_MAX : 0);
        return;
    }
    const int full = _body->sizeHint().height();
    if (_open) {
        _body->show();
        _animation->setStartValue(0);
        _animation->setEndValue(full);
    } else {
        // Starts from the real height, since an open body's maximum may be QWIDGETSIZE_MAX and
        // shrinking from there would show no change for most of the time.
        _animation->setStartValue(_body->height());
        _animation->setEndValue(0);
    }
    _animation->start();
}

bool ExpandableItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _header && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Releasing outside the header cancels the click. The event is still passed on afterwards.
        if (mouse->button() == Qt::LeftButton && _header->rect().contains(mouse->position().toPoint()))
            toggle();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quelby
