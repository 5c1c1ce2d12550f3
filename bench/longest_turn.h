#pragma once

// The longest turn of the window thread's event loop while something runs on
// it, measured as the longest gap between the ticks of a 5 ms timer.
#include "bench_median.h"
#include "goal_line.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quelby::bench {

// The longest gap between the ticks of a 5 ms timer on the calling thread,
// from construction on: the longest turn of the thread's event loop meanwhile.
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
    // The gap still open counts too: a turn that has not ended yet is at
    // least that long.
    qint64 longest() const { return std::max(_longest, _sinceTick.elapsed()); }

private:
    QTimer _ticker;
    QElapsedTimer _sinceTick;
    qint64 _longest = 0;
};

// Runs the event loop until `done()` says so, or for `ms` when no test is
// given; past `deadlineMs` (0: none) it throws, as the awaited work never ended.
inline void spin(const std::function<bool()> &done, qint64 ms, qint64 deadlineMs = 0)
{
    QElapsedTimer clock;
    clock.start();
    while (done ? !done() : clock.elapsed() < ms) {
        if (deadlineMs > 0 && clock.elapsed() > deadlineMs)
            throw std::runtime_error("the awaited work did not end");
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
}

// Runs the event loop until `*done`, or for `ms` when no flag is given.
inline void spin(const bool *done, qint64 ms)
{
    spin(done ? std::function<bool()>([done] { return *done; }) : std::function<bool()>(), ms);
}

// The longest turn over `ms` of an idle loop: the floor of the measures above.
inline qint64 idleLongestTurn(qint64 ms)
{
    const LongestTurn turn;
    spin(nullptr, ms);
    return turn.longest();
}

// The goal lines of the window's longest turn over rounds against the 50 ms
// goal: the median round against the median idle round, and the worst round
// against the worst idle one.
inline void printTurnGoals(
    const std::string &what, const std::vector<double> &longest, const std::vector<double> &idle)
{
    constexpr double kGoalMs = 50;
    const double worst = *std::max_element(longest.begin(), longest.end());
    const double worstIdle = *std::max_element(idle.begin(), idle.end());
    const std::string measure = "longest window turn, " + what;
    printGoalLine(
        {measure.c_str(), median(longest), median(idle), "ms", "<= 50 ms", median(longest) <= kGoalMs});
    const std::string worstMeasure = measure + " (worst round)";
    printGoalLine({worstMeasure.c_str(), worst, worstIdle, "ms", "<= 50 ms", worst <= kGoalMs});
}

} // namespace quelby::bench
