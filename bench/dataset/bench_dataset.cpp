// Dataset operations on 100,000 rows of 20 columns (7 integers, 7 doubles, 6 short texts),
// each against a plain C++ baseline on the same values in the same run.
#include "dataset.h"
#include "ratioprint.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <random>

namespace {

constexpr int rowCount = 100000;
constexpr int intColumns = 7;
constexpr int doubleColumns = 7;
constexpr int textColumns = 6;

// Values kept column by column: one vector per column, 100,000 entries each.
struct RawData
{
    std::vector<std::vector<qint64>> ints;
    std::vector<std::vector<double>> doubles;
    std::vector<std::vector<QString>> texts;
    // The texts as flat UTF-16 buffers with row offsets, for the copy baseline.
    std::vector<std::vector<char16_t>> textChars;
    std::vector<std::vector<quint32>> textOffsets;
    // For these sizes: 100,000 × 14 × 8 = 11,200,000 bytes of numbers, plus about 100,000 × 6 × 8
    // × 2 = 9,600,000 for texts averaging eight characters.
    size_t rawBytes = 0; // 8 per number, 2 per UTF-16 text character
};

const RawData &rawData()
{
    // Built once on first call; the fixed seed gives the same values every run, so dataset and
    // baseline always see the same data.
    static const RawData data = [] {
        RawData d;
        std::mt19937_64 rng(20131001);
        std::uniform_int_distribution<qint64> anyInt(0, 999999);
        std::uniform_real_distribution<double> anyDouble(0.0, 1000.0);
        std::uniform_int_distribution<int> textLength(4, 12);
        std::uniform_int_distribution<int> letter(0, 25);
        d.ints.assign(intColumns, std::vector<qint64>(rowCount));
        d.doubles.assign(doubleColumns, std::vector<double>(rowCount));
        d.texts.assign(textColumns, std::vector<QString>(rowCount));
        d.textChars.resize(textColumns);
        d.textOffsets.resize(textColumns);
        for (int r = 0; r < rowCount; ++r) {
            for (auto &c : d.ints)
                c[size_t(r)] = anyInt(rng);
            for (auto &c : d.doubles)
                c[size_t(r)] = anyDouble(rng);
            for (size_t c = 0; c < d.texts.size(); ++c) {
                // Four to twelve random lowercase letters per text.
                QString t(textLength(rng), u'a');
                for (QChar &ch : t)
                    ch = QChar(u'a' + letter(rng));
                d.texts[c][size_t(r)] = t;
                // Recorded before the row's characters are appended, so textOffsets[c][r] is where
                // row r starts in textChars[c].
                d.textOffsets[c].push_back(quint32(d.textChars[c].size()));
                const auto *u = reinterpret_cast<const char16_t *>(t.utf16());
                d.textChars[c].insert(d.textChars[c].end(), u, u + t.size());
                d.rawBytes += size_t(t.size()) * 2;
            }
        }
        d.rawBytes += size_t(rowCount) * (intColumns + doubleColumns) * 8;
        return d;
    }();
    return data;
}

// Ints, doubles and texts in that order, named N0 to N6, D0 to D6 and T0 to T5; 12 is the longest
// text rawData generates.
QList<kvl::FieldDef> benchFields()
{
    QList<kvl::FieldDef> fields;
    for (int i = 0; i < intColumns; ++i)
        fields.push_back({QStringLiteral("N%1").arg(i), kvl::FieldType::Int64});
    for (int i = 0; i < doubleColumns; ++i)
        fields.push_back({QStringLiteral("D%1").arg(i), kvl::FieldType::Double});
    for (int i = 0; i < textColumns; ++i)
        fields.push_back({QStringLiteral("T%1").arg(i), kvl::FieldType::Text, true, 12});
    return fields;
}

void load(kvl::DataSet &ds)
{
    const RawData &raw = rawData();
    ds.setFields(benchFields());
    ds.reserve(rowCount);
    // Values are appended in benchFields order; the one row list is cleared and reused for every
    // row.
    QVariantList row;
    for (int r = 0; r < rowCount; ++r) {
        row.clear();
        for (const auto &c : raw.ints)
            row.push_back(QVariant(qlonglong(c[size_t(r)])));
        for (const auto &c : raw.doubles)
            row.push_back(QVariant(c[size_t(r)]));
        for (const auto &c : raw.texts)
            row.push_back(QVariant(c[size_t(r)]));
        ds.appendRowValues(row);
    }
}

kvl::DataSet &loaded()
{
    // One heap dataset shared by the benchmarks and never freed; each benchmark that sets a
    // filter, an index or change logging undoes it, since the next one sees the same object.
    static kvl::DataSet *ds = [] {
        auto *d = new kvl::DataSet;
        load(*d);
        return d;
    }();
    return *ds;
}

// D0 is uniform over 0 to 1000, so about half the rows, near 50,000, match.
const QString rangeFilter = QStringLiteral("D0 >= 250 AND D0 < 750");

void BM_Load(benchmark::State &state)
{
    // Generating the raw values first keeps that one-time cost out of the timed loop.
    rawData();
    for (auto _ : state) {
        kvl::DataSet ds;
        load(ds);
        benchmark::DoNotOptimize(ds.recordCount());
    }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_Memory(benchmark::State &state)
{
    kvl::DataSet &ds = loaded();
    for (auto _ : state)
        benchmark::DoNotOptimize(ds.memoryUsage());
    // ratio is memory used per raw byte; RatioReporter picks it up by that counter name.
    const double used = double(ds.memoryUsage());
    const double raw = double(rawData().rawBytes);
    state.counters["bytes"] = used;
    state.counters["raw_bytes"] = raw;
    state.counters["ratio"] = used / raw;
}
BENCHMARK(BM_Memory);

void BM_FilterRange(benchmark::State &state)
{
    kvl::DataSet &ds = loaded();
    // Filtering is switched on once here and off again at the end, so later benchmarks see every
    // row.
    ds.setFiltered(true);
    for (auto _ : state) {
        ds.setFilter(rangeFilter); // recompiles and refilters every time
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.counters["rows"] = ds.recordCount();
    ds.setFiltered(false);
}
BENCHMARK(BM_FilterRange)->Unit(benchmark::kMicrosecond);

void BM_FilterBaseline(benchmark::State &state)
{
    // Same predicate on the same column, collecting the matching row numbers.
    const std::vector<double> &v = rawData().doubles[0];
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<int> hits;
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i] >= 250 && v[i] < 750)
                hits.push_back(int(i));
        }
        rows = hits.size();
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_FilterBaseline)->Unit(benchmark::kMicrosecond);

void BM_IndexDoubleDesc(benchmark::State &state)
{
    kvl::DataSet &ds = loaded();
    // Clears indexes left by earlier runs; only switching to ByD1 is timed, and dropping it again
    // is paused.
    ds.clearIndexDefs();
    ds.addIndex(QStringLiteral("ByD1"), QStringLiteral("D1"), QStringLiteral("D1"));
    for (auto _ : state) {
        ds.setIndexName(QStringLiteral("ByD1"));
        benchmark::DoNotOptimize(ds.currentPhysicalRow());
        state.PauseTiming();
        ds.setIndexName(QString());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_IndexDoubleDesc)->Unit(benchmark::kMicrosecond);

void BM_IndexBaseline(benchmark::State &state)
{
    const std::vector<double> &column = rawData().doubles[1];
    for (auto _ : state) {
        // Copying the column is paused, so only the descending stable sort counts.
        state.PauseTiming();
        std::vector<double> v = column;
        state.ResumeTiming();
        std::stable_sort(v.begin(), v.end(), std::greater<>());
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_IndexBaseline)->Unit(benchmark::kMicrosecond);

// Places written in index order, as the ranking does: the index, then edit, write, move on
// (which posts) for every row. The written field is not the key. Without the change log (as
// a query leaves it) and with it.
void indexAndRank(benchmark::State &state, bool logged)
{
    kvl::DataSet &ds = loaded();
    // The walk writes N6, not the key D1, so the order under ByD1 stays fixed while places 1 to
    // 100,000 are written.
    ds.clearIndexDefs();
    ds.addIndex(QStringLiteral("ByD1"), QStringLiteral("D1"), QStringLiteral("D1"));
    ds.setLogChanges(logged);
    const kvl::Field place = ds.field(QStringLiteral("N6"));
    for (auto _ : state) {
        ds.disableControls();
        ds.setIndexName(QStringLiteral("ByD1"));
        qint64 next = 0;
        for (ds.first(); !ds.eof(); ds.next()) {
            ds.edit();
            place.setValue(++next);
        }
        ds.enableControls();
        state.PauseTiming();
        // Merging the change log and dropping the index are paused, so the logged variant differs
        // from the unlogged one only by the recording during the walk.
        ds.mergeChangeLog();
        ds.setIndexName(QString());
        state.ResumeTiming();
    }
    // Leaves change logging on after either variant.
    ds.setLogChanges(true);
}

void BM_IndexAndRank(benchmark::State &state)
{
    indexAndRank(state, false);
}
BENCHMARK(BM_IndexAndRank)->Unit(benchmark::kMicrosecond);

void BM_IndexAndRankLogged(benchmark::State &state)
{
    indexAndRank(state, true);
}
BENCHMARK(BM_IndexAndRankLogged)->Unit(benchmark::kMicrosecond);

void BM_IndexAndRankBaseline(benchmark::State &state)
{
    const std::vector<double> &column = rawData().doubles[1];
    std::vector<qint64> places(column.size());
    for (auto _ : state) {
        state.PauseTiming();
        // Pairing each value with its row is paused; the timed part sorts descending, stable so
        // equal values keep row order, then writes places 1, 2, 3 and on back at each row's
        // position.
        std::vector<std::pair<double, int>> keyed;
        keyed.reserve(column.size());
        for (size_t i = 0; i < column.size(); ++i)
            keyed.emplace_back(column[i], int(i));
        state.ResumeTiming();
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto &a, const auto &b) { return b.first < a.first; });
        qint64 next = 0;
        for (const auto &k : keyed)
            places[size_t(k.second)] = ++next;
        benchmark::DoNotOptimize(places.data());
    }
}
BENCHMARK(BM_IndexAndRankBaseline)->Unit(benchmark::kMicrosecond);

void BM_LocateText(benchmark::State &state)
{
    kvl::DataSet &ds = loaded();
    // A value of one of the last rows, so the search crosses nearly all of them.
    const QString wanted = rawData().texts[2][rowCount - 3];
    // first() restarts each search at the top; locate and std::find both stop at the first equal
    // text, so if the value repeats earlier both stop at the same row.
    for (auto _ : state) {
        ds.first();
        benchmark::DoNotOptimize(ds.locate(QStringLiteral("T2"), wanted));
    }
}
BENCHMARK(BM_LocateText)->Unit(benchmark::kMicrosecond);

void BM_LocateBaseline(benchmark::State &state)
{
    const std::vector<QString> &v = rawData().texts[2];
    const QString wanted = v[rowCount - 3];
    for (auto _ : state) {
        const auto it = std::find(v.begin(), v.end(), wanted);
        benchmark::DoNotOptimize(it);
    }
}
BENCHMARK(BM_LocateBaseline)->Unit(benchmark::kMicrosecond);

void BM_Copy(benchmark::State &state)
{
    kvl::DataSet &ds = loaded();
    for (auto _ : state) {
        // A new copy per iteration, so freeing it is timed as well.
        kvl::DataSet copy;
        copy.copyFrom(ds);
        benchmark::DoNotOptimize(copy.recordCount());
    }
}
BENCHMARK(BM_Copy)->Unit(benchmark::kMicrosecond);

void BM_CopyBaseline(benchmark::State &state)
{
    const RawData &raw = rawData();
    for (auto _ : state) {
        RawData copy;
        copy.ints = raw.ints;
        copy.doubles = raw.doubles;
        // texts is left out: the baseline copies the flat UTF-16 buffers and offsets instead of
        // QString vectors.
        copy.textChars = raw.textChars;
        copy.textOffsets = raw.textOffsets;
        benchmark::DoNotOptimize(copy.ints.data());
    }
}
BENCHMARK(BM_CopyBaseline)->Unit(benchmark::kMicrosecond);

// Prints each dataset figure against its baseline after the usual table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Times are stored before the table is printed; only RT_Iteration rows are kept, which leaves
    // out aggregate rows of repetitions.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration)
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
            // BM_Memory is the only benchmark that sets a ratio counter.
            const auto ratio = run.counters.find("ratio");
            if (ratio != run.counters.end())
                m_memoryRatio = ratio->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nbench_dataset ratios (dataset / baseline):\n");
        ratio("filter", "BM_FilterRange", "BM_FilterBaseline", 5.0);
        ratio("index", "BM_IndexDoubleDesc", "BM_IndexBaseline", 3.0);
        ratio("rank", "BM_IndexAndRank", "BM_IndexAndRankBaseline", 3.0);
        ratio("ranklog", "BM_IndexAndRankLogged", "BM_IndexAndRankBaseline", 0.0);
        ratio("locate", "BM_LocateText", "BM_LocateBaseline", 0.0);
        ratio("copy", "BM_Copy", "BM_CopyBaseline", 0.0);
        if (m_memoryRatio > 0)
            kvlbench::printRatio("memory", m_memoryRatio, 2.0);
    }

private:
    void ratio(const char *label, const std::string &ours, const std::string &base, double limit)
    {
        // A benchmark left out of the run, or a zero baseline time, skips the line rather than
        // dividing by zero.
        if (!m_times.count(ours) || !m_times.count(base) || m_times[base] <= 0)
            return;
        kvlbench::printRatio(label, m_times[ours] / m_times[base], limit);
    }

    std::map<std::string, double> m_times;
    double m_memoryRatio = 0;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Flags not consumed by Initialize end the program with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
