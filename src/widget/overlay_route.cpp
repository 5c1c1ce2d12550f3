/*
 * Covers its parent with a barrier and places one box on it, again whenever the size, the fitter
 * or the box's layout needs change. Closing by finish() and plain destruction meet in
 * markFinished(), which reports the end once. Presses and keys that the box leaves unused stop at
 * the route, and Tab moves only among its own widgets.
 */
#include "overlay_route.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quelby {

OverlayRoute::OverlayRoute(QWidget *parent)
    : QWidget(parent)
    , _barrier(0, 0, 0, 138) // black at 54 %
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoMousePropagation);
}

OverlayRoute::~OverlayRoute()
{
    // Covers a route destroyed along with its parent; after finish() this does nothing.
    markFinished();
}

OverlayRoute *OverlayRoute::enclosing(const QWidget *widget)
{
    // The search starts at the widget itself and returns the innermost route.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *route = qobject_cast<OverlayRoute *>(const_cast<QWidget *>(w)))
            return route;
    }
    return nullptr;
}

void OverlayRoute::setBarrierColor(const QColor &color)
{
    _barrier = color;
    update();
}

void OverlayRoute::setBox(QWidget *box, Placement placement)
{
    _box = box;
    _placement = placement;
    // setParent() hides a widget, so the box has to be shown again.
    box->setParent(this);
    box->show();
    layoutBox();
}

void OverlayRoute::setFitter(std::function<void(QSize area)> fitter)
{
    _fitter = std::move(fitter);
    if (_fitter)
        _fitter(size());
    layoutBox();
}

void OverlayRoute::finish()
{
    if (_finished)
        return;
    // Hidden at once but deleted later, because the call may come from a signal of a button inside
    // the route, which must outlive its own click.
    hide();
    markFinished();
    deleteLater();
}

void OverlayRoute::markFinished()
{
    if (_finished)
        return;
    // Set before the signal, so a slot that calls finish() again returns at once.
    _finished = true;
    // Connected slots may run here, while waiters on closed() resume later. That queued call is
    // tied to the completion and holds a reference to it, so it survives the route.
    emit finished();
    // Waiters go on after the current event has been handled, never from
    // inside the button press or the destructor that closed the route.
    QMetaObject::invokeMethod(
        _closed.get(), [closed = _closed] { closed->complete(); }, Qt::QueuedConnection);
}

void OverlayRoute::paintEvent(QPaintEvent *)
{
    if (_barrier.alpha() == 0)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), _barrier);
}

void OverlayRoute::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // Without a box, every press counts as outside.
    const bool outside = !_box || !_box->geometry().contains(event->position().toPoint());
    if (outside && _dismissOnTapOutside)
        finish();
}

void OverlayRoute::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The fitter goes first, since it may change the size limits that layoutBox() reads.
    if (_fitter)
        _fitter(size());
    layoutBox();
}

void OverlayRoute::layoutBox()
{
    if (!_box)
        return;
    const QSize area = size();
    QSize hint = _box->sizeHint().expandedTo(_box->minimumSize()).boundedTo(_box->maximumSize());
    switch (_placement) {
    case Placement::center: {
        hint = hint.boundedTo(area);
        // With an area of 800 by 600, a hint of 350 by 200 and a height of 260 for that width, the
        // box is 350 by 260 at (225, 170).
        if (_box->hasHeightForWidth())
            hint.setHeight(qMin(area.height(), qMax(hint.height(), _box->heightForWidth(hint.width()))));
        _box->setGeometry(
            QRect(QPoint((area.width() - hint.width()) / 2, (area.height() - hint.height()) / 2), hint));
        break;
    }
    case Placement::topRight: {
        const int width = qMin(hint.width(), area.width());
        _box->setGeometry(area.width() - width, 0, width, area.height());
        break;
    }
    case Placement::bottom: {
        int height = _box->hasHeightForWidth() ? _box->heightForWidth(area.width()) : hint.height();
        // In an area 600 high, a box that wants 700 gets 540 and starts at 60, which leaves a
        // strip of barrier above it.
        height = qMin(qMax(height, hint.height()), area.height() * 9 / 10);
        _box->setGeometry(0, area.height() - height, area.width(), height);
        break;
    }
    case Placement::fill:
        _box->setGeometry(rect());
        break;
    }
}

bool OverlayRoute::event(QEvent *event)
{
    // A route holds the keyboard while it is open: keys that nothing inside
    // it takes stop here instead of reaching the page below.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        // Normal handling runs first, so Tab still works. Accepting a ShortcutOverride makes Qt
        // deliver the key as a plain press instead of firing a shortcut.
        QWidget::event(event);
        event->accept();
        return true;
    }
    // Sent when the box's size hint changes, as the route has no layout to react to it.
    if (event->type() == QEvent::LayoutRequest)
        layoutBox();
    return QWidget::event(event);
}

bool OverlayRoute::focusNextPrevChild(bool next)
{
    // Tab moves around the widgets of this route only.
    QList<QWidget *> chain;
    // The focus chain is a ring through the whole window, so the walk ends when it comes back to
    // the route.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            chain.append(w);
    }
    // True even with nothing to focus, or Tab would go on to the pages below.
    if (chain.isEmpty())
        return true;
    const int at = chain.indexOf(focusWidget());
    const int count = int(chain.size());
    // Adding count - 1 steps back without going negative: from 0 of 3, (0 + 2) % 3 = 2. With no
    // current widget, Tab takes the first and Backtab the last.
    const int to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    chain.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace quelby
