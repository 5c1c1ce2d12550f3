/*
 * Follows the width of a widget's window with event filters on the widget and on its window.
 * Showing or reparenting the widget runs track() before update(), so the size is announced for the
 * right window.
 */
#include "wide_watcher.h"

#include <QEvent>
#include <QWidget>

namespace quelby {

bool WideWatcher::isWide(const QWidget *widget)
{
    return isWideWidth(widget->window()->width());
}

WideWatcher::WideWatcher(QWidget *widget)
    : QObject(widget)
    , _widget(widget)
    , _wide(isWide(widget))
{
    _widget->installEventFilter(this);
    track();
}

void WideWatcher::track()
{
    QWidget *window = _widget->window();
    if (window == _window)
        return;
    // A widget that is its own window keeps its filter, which is still needed for Show and
    // ParentChange.
    if (_window && _window != _widget)
        _window->removeEventFilter(this);
    _window = window;
    if (_window != _widget)
        _window->installEventFilter(this);
}

void WideWatcher::update()
{
    emit windowSizeChanged();
    const bool wide = isWide(_widget);
    // From 800 to 690 pixels wideChanged(false) follows; from 690 to 650 nothing more is sent.
    if (wide == _wide)
        return;
    _wide = wide;
    emit wideChanged(wide);
}

bool WideWatcher::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
        if (watched == _widget) {
            track();
            update();
        }
        break;
    case QEvent::Resize:
        if (watched == _window)
            update();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quelby
