#pragma once

// One measure of the window thread's longest turn taken over rounds: each
// round's longest turn while the work runs beside the longest turn of an
// idle loop over the same time (its floor), summed up as medians.
#include "bench_median.h"
#include "goal_line.h"
#include "longest_turn.h"

#include <QElapsedTimer>

#include <cstdio>
#include <functional>
#include <vector>

namespace quelby::bench {

struct TurnRounds
{
    const char *name;
    std::vector<double> turns {};
    std::vector<double> floors {};
    std::vector<double> took {};
};

// The longest turn while `work` runs (it runs the loop itself), and the
// longest turn of an idle loop over the same time.
inline void measureTurns(TurnRounds &into, const std::function<void()> &work)
{
    QElapsedTimer took;
    qint64 longest = 0;
    {
        const LongestTurn turn;
        took.start();
        work();
        longest = turn.longest();
    }
    const qint64 length = took.elapsed();
    into.turns.push_back(double(longest));
    into.took.push_back(double(length));
    into.floors.push_back(double(idleLongestTurn(length)));
}

// The medians in words and as the goal line; `whole` names the work timed.
inline void printTurnRounds(const TurnRounds &m, const char *whole, double goalMs)
{
    const double value = median(m.turns);
    const double floor = median(m.floors);
    std::printf("  %s: %.0f ms (idle %.0f ms), %s %.0f ms\n", m.name, value, floor, whole, median(m.took));
    char goal[32];
    std::snprintf(goal, sizeof goal, "<= %.0f ms", goalMs);
    printGoalLine({m.name, value, floor, "ms", goal, value <= goalMs});
}

} // namespace quelby::bench
