/*
 * Turns a sideways drag that starts on a scroll area's content into movement of its horizontal
 * scroll bar, by filtering the whole application's mouse events. A left press on the content
 * starts tracking, a move past the threshold makes it a drag, and the release resets the state.
 * Events pass through until the drag begins; after that the filter consumes its moves and its
 * release.
 */
#include "drag_scroll.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

namespace quelby {

DragScroll::DragScroll(QAbstractScrollArea *area)
    : QObject(area)
    , _area(area)
{
    // The content's widgets come and go: the presses are watched where the
    // application hands them out.
    qApp->installEventFilter(this);
}

bool DragScroll::onContent(const QObject *watched) const
{
    // Objects that are not widgets also pass an application filter; the cast turns them into null
    // and they are ignored.
    const auto *widget = qobject_cast<const QWidget *>(watched);
    const QWidget *viewport = _area->viewport();
    return widget && (widget == viewport || viewport->isAncestorOf(widget));
}

bool DragScroll::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The release sent below comes back through this same filter. Without the flag it would end
    // the tracking in the middle of the drag.
    if (_cancelling
        || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove
            && type != QEvent::MouseButtonRelease))
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint at = mouse->globalPosition().toPoint();
    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton || !onContent(watched))
            return false;
        _tracking = true;
        _dragging = false;
        _pressed = qobject_cast<QWidget *>(watched);
        _start = at;
        _startValue = _area->horizontalScrollBar()->value();
        return false;
    case QEvent::MouseMove: {
        // Where the event lands is not checked again, so a drag goes on when the finger leaves the
        // area.
        if (!_tracking || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const int travel = at.x() - _start.x();
        if (!_dragging) {
            if (qAbs(travel) < kThreshold)
                return false;
            _dragging = true;
            // The widget under the finger lets its press go, away from it,
            // so that a button does not fire.
            if (QWidget *pressed = _pressed) {
                const QPointF away(-QWIDGETSIZE_MAX, -QWIDGETSIZE_MAX);
                QMouseEvent cancel(QEvent::MouseButtonRelease, away, pressed->mapToGlobal(away),
                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                _cancelling = true;
                QCoreApplication::sendEvent(pressed, &cancel);
                _cancelling = false;
            }
        }
        // Measured from the press: started at x 300 with the bar at 100, a finger at 270 gives
        // 130. The bar clamps values outside its range.
        _area->horizontalScrollBar()->setValue(_startValue - travel);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!_tracking || mouse->button() != Qt::LeftButton)
            return false;
        const bool dragged = _dragging;
        _tracking = false;
        _dragging = false;
        _pressed = nullptr;
        return dragged; // the end of a drag is no tap
    }
    default:
        return false;
    }
}

} // namespace quelby
