#pragma once

// The longest turn of the window thread's event loop while something runs on
// it, measured as the longest gap between the ticks of a 5 ms timer.
#include "bench_median.h"
#include "goal_line.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quelby::bench {

// The window thread's own CPU time so far, in ms: beside a turn's length it
// tells a turn that worked (the program's own code) from one that waited
// (a lock, the allocator, the kernel, another process on the same core).
inline double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The longest gap between the ticks of a 5 ms timer on the calling thread,
// from construction on: the longest turn of the thread's event loop meanwhile,
// with the thread's own CPU time over that gap.
class LongestTurn
{
public:
    LongestTurn()
    {
        _ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_ticker, &QTimer::timeout, &_ticker, [this] { tick(); });
        _sinceTick.start();
        _cpuAtTick = threadCpuMs();
        _ticker.start(5);
    }
    // The gap still open counts too: a turn that has not ended yet is at
    // least that long.
    qint64 longest() const { return std::max(_longest, _sinceTick.elapsed()); }
    // The thread's CPU time over the longest gap (the open one when that is
    // the longest): near the gap's length, the thread worked all along;
    // far below it, the thread was kept waiting.
    double longestCpuMs() const
    {
        return _sinceTick.elapsed() > _longest ? threadCpuMs() - _cpuAtTick : _longestCpu;
    }

    // The most CPU time the thread spent between two ticks (the open gap
    // too): the longest turn of its own work, which a busy machine cannot
    // stretch, unlike the gaps above.
    double busiestCpuMs() const { return std::max(_busiestCpu, threadCpuMs() - _cpuAtTick); }

    // When the longest gap ended, on the monotonic clock in ms (the clock a
    // profiler's samples can be recorded with, to find that turn's).
    qint64 longestEndedAt() const
    {
        const qint64 open = _sinceTick.elapsed();
        return open > _longest ? _sinceTick.msecsSinceReference() + open : _longestEnded;
    }

private:
    void tick()
    {
        const qint64 gap = _sinceTick.elapsed();
        const qint64 endedAt = _sinceTick.msecsSinceReference() + gap;
        _sinceTick.restart();
        const double cpu = threadCpuMs();
        if (gap > _longest) {
            _longest = gap;
            _longestCpu = cpu - _cpuAtTick;
            _longestEnded = endedAt;
        }
        _busiestCpu = std::max(_busiestCpu, cpu - _cpuAtTick);
        _cpuAtTick = cpu;
    }

    QTimer _ticker;
    QElapsedTimer _sinceTick;
    qint64 _longest = 0;
    double _cpuAtTick = 0;
    double _longestCpu = 0;
    double _busiestCpu = 0;
    qint64 _longestEnded = 0;
};

// Runs the event loop until `done()` says so, or for `ms` when no test is
// given; past `deadlineMs` (0: none) it throws, as the awaited work never ended.
// The thread sleeps between events, as the application's own loop does: a
// loop that polled would spend its thread's whole time (no CPU figure of a
// turn could then tell work from waiting) and take a core from the workers
// whose answers it waits for. (The overload of processEvents with a time
// limit never waits.) A timer wakes it to look at the clock and the test.
inline void spin(const std::function<bool()> &done, qint64 ms, qint64 deadlineMs = 0)
{
    QTimer wake;
    wake.start(5);
    QElapsedTimer clock;
    clock.start();
    while (done ? !done() : clock.elapsed() < ms) {
        if (deadlineMs > 0 && clock.elapsed() > deadlineMs)
            throw std::runtime_error("the awaited work did not end");
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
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
