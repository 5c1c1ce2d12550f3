#pragma once

#include <cstdio>

namespace quelby::bench {

// One measure of a benchmark and where it stands against its floor and its
// goal, printed after the program's own summary in a fixed tab-separated
// form that bench/run_all gathers from every program into one table:
//   @goal <measure> <value unit> <floor unit> <ratio> <goal> <met|missed|->
// Value and floor are in `unit`. A measure without a floor (floor 0) prints
// "-" for it and its ratio; one without a named goal prints "-" for both.
struct GoalLine
{
    const char *measure;
    double value;
    double floor = 0;
    const char *unit = "ms";
    const char *goal = nullptr;
    bool met = false;
};

inline void printGoalLine(const GoalLine &line)
{
    // Small figures keep three decimals so that a ratio can be checked
    // against the printed value and floor.
    const auto figure = [&line](double value, char *text, std::size_t size) {
        if (value <= 0)
            std::snprintf(text, size, "-");
        else
            std::snprintf(text, size, value < 10 ? "%.3f %s" : "%.1f %s", value, line.unit);
    };
    char value[48];
    char floor[48];
    char ratio[32] = "-";
    figure(line.value, value, sizeof value);
    figure(line.floor, floor, sizeof floor);
    if (line.value > 0 && line.floor > 0)
        std::snprintf(ratio, sizeof ratio, "%.2f", line.value / line.floor);
    std::printf("@goal\t%s\t%s\t%s\t%s\t%s\t%s\n", line.measure, value, floor, ratio, line.goal ? line.goal : "-",
        line.goal ? (line.met ? "met" : "missed") : "-");
    std::fflush(stdout);
}

} // namespace quelby::bench
