/*
 * Times the services' sort and ranking of a results dataset (BSCJPX, then SetBSCJMC) against a
 * stable sort and a ranking loop over the same values as plain doubles. Both benchmarks read one
 * shared set of 100,000 values, built on first use from a fixed seed, so every run compares
 * identical input. Each iteration builds its input with timing paused, so only the sort and the
 * ranking are timed. In the plain loop, tied values share a place and the next value skips the
 * places they cover.
 */
#include "CommonInterfaceRealization.h"
#include "dataset.h"

#include <benchmark/benchmark.h>

#include <QVariant>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int rows = 100000;

// Results as a meet produces them: times with many ties (hundredths), a few rows without a
// valid result.
const std::vector<double> &resultValues()
{
    // The static local is built once, on the first call, and shared by both benchmarks.
    static const std::vector<double> values = [] {
        // A fixed seed gives the same values on every run.
        std::mt19937 gen(20131);
        std::uniform_int_distribution<int> hundredths(1000, 1600);
        std::uniform_int_distribution<int> invalid(0, 99);
        std::vector<double> v;
        v.reserve(rows);
        for (int i = 0; i < rows; ++i)
            v.push_back(invalid(gen) == 0 ? -99.0 : hundredths(gen) / 100.0);
        return v;
    }();
    return values;
}

void fill(kvl::DataSet &ds)
{
    ds.setFields({{QStringLiteral("FN_ID"), kvl::FieldType::Int64},
                  {QStringLiteral("FD_BSCJ"), kvl::FieldType::Double},
                  {QStringLiteral("FN_BS_MC"), kvl::FieldType::Int64}});
    ds.reserve(rows);
    qint64 id = 0;
    for (const double v : resultValues())
        ds.appendRowValues({++id, v, QVariant()});
    ds.setLogChanges(false); // as a query fills it
}

void BM_ServicesSortAndRank(benchmark::State &state)
{
    // The services object is built once, outside the timed loop.
    kvl::ComPtr<kvl::ComIF> com(new kvl::TCommonData(kvl::CommonSettings::builtIn()));
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh dataset each iteration makes every sort start from the unsorted order.
        kvl::DataSet ds;
        fill(ds);
        state.ResumeTiming();
        com->BSCJPX(&ds, 1, nullptr);
        com->SetBSCJMC(&ds, 0, nullptr);
        benchmark::DoNotOptimize(ds.valueAt(rows - 1, 2));
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_ServicesSortAndRank)->Unit(benchmark::kMillisecond);

// The same work on plain values: stable sort by value, then places with shared ties.
void BM_PlainSortAndRank(benchmark::State &state)
{
    struct Row
    {
        double value;
        int index;
    };
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Row> sorted;
        sorted.reserve(rows);
        int n = 0;
        for (const double v : resultValues())
            sorted.push_back({v, n++});
        // The places are allocated while timing is paused.
        std::vector<qint64> places(rows);
        state.ResumeTiming();
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Row &a, const Row &b) { return a.value < b.value; });
        int place = 1;
        int run = 0;
        // front() needs a non-empty vector, which rows being a positive constant guarantees.
        double previous = sorted.front().value;
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            const double v = sorted[i].value;
            if (i > 0) {
                if (v == previous) {
                    ++run;
                } else {
                    // For example, 10.5, 10.5, 11.0 give places 1, 1, 3: the run of one extra tie
                    // moves place from 1 to 3.
                    place += run + 1;
                    run = 0;
                    previous = v;
                }
            }
            // Negative values and 999999999 get 9999, but they still count in the tie runs.
            places[sorted[i].index] = (v < 0 || v == 999999999) ? 9999 : place;
        }
        benchmark::DoNotOptimize(places.data());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_PlainSortAndRank)->Unit(benchmark::kMillisecond);

} // namespace
