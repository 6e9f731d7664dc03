// GetDATA of 100,000 result rows of the results listing against the same query run by the
// mariadb client (--batch --quick into /dev/null) and by a bare Connector/C fetch loop; and
// GetDATA of a plain SELECT * over 120,000 rows of 20 columns against the bare loop.

#include "../ratioprint.h"
#include "UniIterfaceRealization.h"
#include "benchserver.h"
#include "dataset.h"
#include "resultsdata.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstdio>
#include <malloc.h>
#include <map>
#include <string>

namespace {

// resultsQuery must give exactly this many rows; main checks it with a raw fetch before
// registering anything.
constexpr int ResultRows = 100000;
// The plain table's row count; its GetDATA benchmark also checks for 20 fields.
constexpr int WideRows = 120000;

struct RawResult
{
    qint64 rows = 0;
    qint64 bytes = 0; // the values as the server sent them
};

// The least a client can do: run the query and touch every value of every row.
RawResult rawFetch(kvl::MySqlConnection &conn, const QByteArray &sql)
{
    // A failed query or a missing result set returns zero counts, which callers catch because the
    // row count no longer matches.
    RawResult r;
    MYSQL *mysql = conn.handle();
    if (mysql_real_query(mysql, sql.constData(), static_cast<unsigned long>(sql.size())))
        return r;
    // mysql_use_result streams rows from the server instead of storing them all, so only one row
    // is held at a time.
    MYSQL_RES *res = mysql_use_result(mysql);
    if (!res)
        return r;
    const unsigned n = mysql_num_fields(res);
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long *lengths = mysql_fetch_lengths(res);
        for (unsigned i = 0; i < n; ++i) {
            r.bytes += static_cast<qint64>(lengths[i]);
            // A SQL NULL has a null pointer and length 0; reading the first byte through
            // DoNotOptimize keeps the compiler from dropping the touch of each value.
            if (row[i] && lengths[i])
                benchmark::DoNotOptimize(row[i][0]);
        }
        ++r.rows;
    }
    mysql_free_result(res);
    return r;
}

size_t heapInUse()
{
    // glibc's total bytes in allocated blocks for the whole process at this moment.
    return mallinfo2().uordblks;
}

// What Connector/C itself holds for the whole result (mysql_store_result), for comparison.
size_t storedResultBytes(kvl::MySqlConnection &conn, const QByteArray &sql)
{
    MYSQL *mysql = conn.handle();
    if (mysql_real_query(mysql, sql.constData(), static_cast<unsigned long>(sql.size())))
        return 0;
    // Read after the query runs, so only mysql_store_result's allocations fall between the two
    // readings; the result is freed at once.
    const size_t before = heapInUse();
    MYSQL_RES *res = mysql_store_result(mysql);
    const size_t bytes = heapInUse() - before;
    if (res)
        mysql_free_result(res);
    return bytes;
}

// --no-defaults keeps option files out, --quick stops the client caching rows, output goes to the
// null device; true only if it ends within 120 s with exit code 0.
bool runClient(const kvl::MySqlParams &p, const QString &sql)
{
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), p.password); // not on the command line
    client.setProcessEnvironment(env);
    client.setStandardOutputFile(QProcess::nullDevice());
    client.start(QStringLiteral("mariadb"),
                 {QStringLiteral("--no-defaults"), QStringLiteral("--batch"),
                  QStringLiteral("--quick"), QStringLiteral("--default-character-set=utf8mb4"),
                  QStringLiteral("-h"), p.server, QStringLiteral("-P"), p.port,
                  QStringLiteral("-u"), p.user, p.database, QStringLiteral("-e"), sql});
    return client.waitForFinished(120000) && client.exitCode() == 0;
}

// Prints GetDATA against its baselines after the usual table: times as ratios to the raw
// loop (medians when repetitions were asked for), memory as a ratio to the wire bytes.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // Medians exist only when repetitions are asked for; for 3 repetitions the three
            // iteration times are written in turn, then the median replaces them and the flag
            // stops later iteration runs of that name from overwriting it.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median) {
                const std::string name = run.run_name.function_name;
                if (median || !m_medians.count(name))
                    m_times[name] = run.GetAdjustedRealTime();
                if (median)
                    m_medians[name] = true;
            }
            // Aggregates of a constant counter (its spread) would read as 0.
            const auto wire = run.counters.find("vs_wire");
            // Taken only from the iteration run; with several, the last one wins.
            if (run.run_type == Run::RT_Iteration && wire != run.counters.end())
                m_memory = wire->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nbench_unidata ratios:\n");
        ratio("GetDATA / raw loop", "GetDATA", "RawConnectorC", 1.3);
        // The client's ratio is given 0.0 as its limit, the other time ratios 1.3.
        ratio("client / raw loop", "MariadbClient", "RawConnectorC", 0.0);
        ratio("GetDATA plain SELECT * / raw loop", "GetDATA_Plain", "RawConnectorC_Plain", 1.3);
        // m_memory stays 0 unless the GetDATA benchmark ran, so the memory line is then left out.
        if (m_memory > 0)
            kvlbench::printRatio("memory / wire bytes", m_memory, 2.0);
    }

private:
    void ratio(const char *label, const std::string &name, const std::string &base, double limit)
    {
        // A missing name or base, or a base time that is not positive, prints nothing.
        if (!m_times.count(name) || !m_times.count(base) || m_times[base] <= 0)
            return;
        kvlbench::printRatio(label, m_times[name] / m_times[base], limit);
    }

    std::map<std::string, double> m_times;
    std::map<std::string, bool> m_medians;
    double m_memory = 0;
};

} // namespace

int main(int argc, char **argv)
{
    // No widgets are driven here, so a core application suffices.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    BenchServer server;
    if (!server.running()) {
        std::fprintf(stderr, "bench_unidata: the private server did not start\n");
        return 1;
    }
    // One direct connection writes the data and serves the raw fetch loops and the stored-result
    // measure, one after another.
    kvl::MySqlConnection raw;
    if (!raw.open(server.params()) || !writeResults(raw, ResultRows) ||
        !writeWideTable(raw, WideRows)) {
        std::fprintf(stderr, "bench_unidata: %s\n", qPrintable(raw.lastError()));
        return 1;
    }
    // A service object of its own, not installed as the global G_UniDataIF; it is freed before the
    // server stops at the end of main.
    kvl::ComPtr<kvl::UniDataIF> uni(new kvl::TUniData);
    if (!kvl::ConnectUni(uni.get(), server.params())) {
        std::fprintf(stderr, "bench_unidata: the service did not connect\n");
        return 1;
    }
    // sqlText and wideText point into `sql` and `wideSql`, which live until main returns, so the
    // benchmarks may use them by reference.
    const QString sql = resultsQuery();
    const QByteArray sqlBytes = sql.toUtf8();
    const char16_t *sqlText = reinterpret_cast<const char16_t *>(sql.utf16());
    // This first raw fetch both proves the row count and gives the wire byte total the memory
    // counters divide by.
    const RawResult expected = rawFetch(raw, sqlBytes);
    if (expected.rows != ResultRows) {
        std::fprintf(stderr, "bench_unidata: the query gave %lld rows\n", expected.rows);
        return 1;
    }

    // Measured once, before any benchmark, on the same connection.
    const size_t stored = storedResultBytes(raw, sqlBytes);
    const QString wideSql = wideQuery();
    const QByteArray wideBytes = wideSql.toUtf8();
    const char16_t *wideText = reinterpret_cast<const char16_t *>(wideSql.utf16());
    if (rawFetch(raw, wideBytes).rows != WideRows) {
        std::fprintf(stderr, "bench_unidata: the plain table does not hold its rows\n");
        return 1;
    }

    // Everything is captured by reference; all of it is local to main and outlives
    // RunSpecifiedBenchmarks.
    benchmark::RegisterBenchmark(
        "GetDATA",
        [&](benchmark::State &state) {
            size_t memory = 0;
            size_t heap = 0;
            for (auto _ : state) {
                // The heap is read again while `ds` still holds its rows, so `heap` is the growth
                // with the dataset alive; only the last iteration's figures reach the counters.
                const size_t before = heapInUse();
                kvl::DataSet ds;
                if (!uni->GetDATA(sqlText, &ds) || ds.rowCountAll() != ResultRows)
                    state.SkipWithError("GetDATA did not load the rows");
                memory = ds.memoryUsage();
                heap = heapInUse() - before;
            }
            state.counters["rows"] = ResultRows;
            state.counters["dataset_MB"] = memory / 1e6;      // what the dataset says it holds
            state.counters["heap_MB"] = heap / 1e6;           // what the heap grew by
            state.counters["wire_MB"] = expected.bytes / 1e6; // the values as the server sent them
            state.counters["stored_MB"] = stored / 1e6;       // Connector/C's own stored result
            // A dataset of 40 MB over 20 MB of wire values gives 2.0, the figure Finalize prints
            // this ratio against.
            state.counters["vs_wire"] = double(memory) / double(expected.bytes);
            state.counters["vs_stored"] = double(memory) / double(stored);
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(3.0);

    benchmark::RegisterBenchmark("RawConnectorC",
                                 [&](benchmark::State &state) {
                                     for (auto _ : state) {
                                         // Every iteration reuses the one connection, so the time
                                         // includes the query and the full streamed fetch.
                                         if (rawFetch(raw, sqlBytes).rows != ResultRows)
                                             state.SkipWithError(
                                                 "the raw loop did not fetch the rows");
                                     }
                                     state.counters["rows"] = ResultRows;
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(3.0);

    benchmark::RegisterBenchmark("MariadbClient",
                                 [&](benchmark::State &state) {
                                     for (auto _ : state) {
                                         // Each iteration starts a new process, so process start
                                         // and connecting are inside the time.
                                         if (!runClient(server.params(), sql))
                                             state.SkipWithError("the mariadb client failed");
                                     }
                                     state.counters["rows"] = ResultRows;
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(3.0);

    benchmark::RegisterBenchmark("GetDATA_Plain",
                                 [&](benchmark::State &state) {
                                     for (auto _ : state) {
                                         kvl::DataSet ds;
                                         if (!uni->GetDATA(wideText, &ds) ||
                                             ds.rowCountAll() != WideRows || ds.fieldCount() != 20)
                                             state.SkipWithError("GetDATA did not load the rows");
                                     }
                                     state.counters["rows"] = WideRows;
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(3.0);

    benchmark::RegisterBenchmark("RawConnectorC_Plain",
                                 [&](benchmark::State &state) {
                                     for (auto _ : state) {
                                         if (rawFetch(raw, wideBytes).rows != WideRows)
                                             state.SkipWithError(
                                                 "the raw loop did not fetch the rows");
                                     }
                                     state.counters["rows"] = WideRows;
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(3.0);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Freed here, before `raw` and then `server`, declared earlier, are destroyed.
    uni->UniFree();
    return 0;
}
