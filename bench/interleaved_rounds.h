#pragma once

#include "bench_median.h"

#include <QElapsedTimer>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace quelby::bench {

// Times taken in rounds, each round running a floor and the jobs measured
// against it one right after the other. On a busy machine one round may be
// slower than the next as a whole; comparing each job to the floor of its own
// round, and taking the middle of those ratios over the rounds, keeps the
// figure steady where a ratio of two separate runs swings with the load.
class InterleavedRounds
{
public:
    // Runs fn and keeps its wall-clock time (seconds) under `name` for the
    // current round; returns the time.
    template <class F> double time(const std::string &name, F &&fn)
    {
        QElapsedTimer timer;
        timer.start();
        fn();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        _rounds[name].push_back(seconds);
        return seconds;
    }

    // Keeps a time measured in parts (seconds) under `name` for the current round.
    void add(const std::string &name, double seconds) { _rounds[name].push_back(seconds); }

    double medianSeconds(const std::string &name) const
    {
        const auto found = _rounds.find(name);
        return found == _rounds.end() ? 0 : median(found->second);
    }

    // The middle of the per-round ratios of `name` to `floor`; -1 when
    // either was never measured.
    double ratio(const std::string &name, const std::string &floor) const
    {
        const auto job = _rounds.find(name);
        const auto base = _rounds.find(floor);
        if (job == _rounds.end() || base == _rounds.end())
            return -1;
        std::vector<double> ratios;
        const size_t n = std::min(job->second.size(), base->second.size());
        for (size_t i = 0; i < n; ++i) {
            if (base->second[i] > 0)
                ratios.push_back(job->second[i] / base->second[i]);
        }
        return ratios.empty() ? -1 : median(ratios);
    }

    size_t rounds(const std::string &name) const
    {
        const auto found = _rounds.find(name);
        return found == _rounds.end() ? 0 : found->second.size();
    }

    // One line: "<label>: <ms> ms, <ratio> x the floor (<floor ms> ms) ..."
    // Then the same figures as a "@goal" line (bench/goal_line.h) for
    // bench/run_all, its ratio the median of the per-round ratios as above.
    void print(const char *label, const std::string &name, const std::string &floor, double goal) const
    {
        const double value = medianSeconds(name) * 1000;
        const double floorMs = medianSeconds(floor) * 1000;
        const double r = ratio(name, floor);
        std::printf("%s: %.1f ms, %.2f x the floor of plain INSERTs (%.1f ms; median of %zu rounds; "
                    "goal <= %.0f)\n",
            label, value, r, floorMs, rounds(name), goal);
        std::string measure = label;
        measure.erase(0, measure.find_first_not_of(' '));
        std::printf("@goal\t%s\t%.1f ms\t%.1f ms\t%.2f\tat most %.0fx the floor\t%s\n", measure.c_str(), value,
            floorMs, r, goal, r >= 0 && r <= goal ? "met" : "missed");
        std::fflush(stdout);
    }

    // The same line for a measure shown beside the others, with no goal of its own.
    void printWithoutGoal(const char *label, const std::string &name, const std::string &floor) const
    {
        const double value = medianSeconds(name) * 1000;
        const double floorMs = medianSeconds(floor) * 1000;
        const double r = ratio(name, floor);
        std::printf("%s: %.1f ms, %.2f x the floor of plain INSERTs (%.1f ms; median of %zu rounds)\n", label,
            value, r, floorMs, rounds(name));
        std::string measure = label;
        measure.erase(0, measure.find_first_not_of(' '));
        std::printf("@goal\t%s\t%.1f ms\t%.1f ms\t%.2f\t-\t-\n", measure.c_str(), value, floorMs, r);
        std::fflush(stdout);
    }

private:
    std::map<std::string, std::vector<double>> _rounds;
};

} // namespace quelby::bench
