#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace quelby::bench {

// The longest gap between the ticks of a 5 ms timer: the longest turn of
// the thread's event loop meanwhile (a turn still running when it is read
// counts up to that moment).
class LongestTurn
{
public:
    LongestTurn()
    {
        _ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_ticker, &QTimer::timeout, &_ticker,
            [this] { _longest = std::max(_longest, _sinceTick.restart()); });
        _sinceTick.start();
        _ticker.start(5);
    }
    qint64 longest() const { return std::max(_longest, _sinceTick.elapsed()); }

private:
    QTimer _ticker;
    QElapsedTimer _sinceTick;
    qint64 _longest = 0;
};

} // namespace quelby::bench
