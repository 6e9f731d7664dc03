#pragma once

#include "ratioprint.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kvlbench {

// One summary line: the real time of `measure` as a ratio to that of `baseline`.
struct RatioLine
{
    const char *label;
    std::string measure;
    std::string baseline;
    double limit = 0; // 0: no target
};

// The usual table, then "<title> ratios:" and one line per ratio, from the real times of the
// benchmarks' iteration runs in this same run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter(std::string title, std::vector<RatioLine> lines)
        : m_title(std::move(title)), m_lines(std::move(lines))
    {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration)
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%s ratios:\n", m_title.c_str());
        for (const RatioLine &line : m_lines) {
            const auto measure = m_times.find(line.measure);
            const auto baseline = m_times.find(line.baseline);
            if (measure != m_times.end() && baseline != m_times.end() && baseline->second > 0)
                printRatio(line.label, measure->second / baseline->second, line.limit);
        }
    }

private:
    std::string m_title;
    std::vector<RatioLine> m_lines;
    std::map<std::string, double> m_times;
};

} // namespace kvlbench
