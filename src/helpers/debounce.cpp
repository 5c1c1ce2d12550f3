/*
 * Ends a delay by time-out or cancel(), whichever comes first; both emit the same signal, and
 * _cancelled tells future() which it was.
 */
#include "debounce.h"

#include <QCoroSignal>

namespace quelby {

DebounceTimer::DebounceTimer(int delayMs)
{
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &DebounceTimer::onComplete);
    _timer.start(delayMs);
}

void DebounceTimer::onComplete()
{
    if (_completed)
        return;
    _completed = true;
    emit completed();
}

void DebounceTimer::cancel()
{
    if (_completed)
        return;
    _timer.stop();
    // Both flags are set before the signal, which may resume future() at once.
    _cancelled = true;
    _completed = true;
    emit completed();
}

QCoro::Task<> DebounceTimer::future()
{
    if (!_completed)
        co_await qCoro(this, &DebounceTimer::completed);
    if (_cancelled)
        throw CancelException();
}

} // namespace quelby
