// Report 120012 over 120,000 results and report 120015 (表二) over 3,000 units, read and
// written to PDF by the report library, each against GetDATA of the same rows plus a plain
// loop drawing the same cells with QPainter on QPdfWriter pages, in one run; then the peak
// memory of each report as a ratio to the dataset of its rows.

#include "CommonInterface.h"
#include "F_Common.h"
#include "ReportData.h"
#include "ReportDocument.h"
#include "ReportPages.h"
#include "ReportQuery.h"
#include "TallyColumns.h"
#include "UniIterface.h"
#include "dataset.h"
#include "formbench.h"
#include "mysqlconnection.h"
#include "processmemory.h"
#include "ratioreporter.h"
#include "reportentry.h"
#include "resultsdata.h"
#include "utf16text.h"

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>

using kvl::u16;
using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;
using namespace kvl::report;

namespace {

constexpr int ResultRows = 120000;
constexpr int TallyUnits = 3000;
constexpr int TallyGroups = 10;

bool writeTableTwo(kvl::MySqlConnection &db)
{
    if (!db.exec(QStringLiteral("INSERT INTO kvl_dict (category, code, lemma, memo) VALUES "
                                "('set', '102011', '10', '')")))
        return false;
    QStringList rows;
    for (int i = 0; i < TallyUnits; ++i) {
        const int group = i % TallyGroups + 1;
        rows << QStringLiteral("(%1,1,1,%2,'统计分组%2','参赛单位%3',%4,0,%4,3,%5,%6,1,2,0,1,0,3,"
                               "0,1,0,2)")
                    .arg(i + 1)
                    .arg(group)
                    .arg(i + 1)
                    .arg(i % 83)
                    .arg(i / TallyGroups + 1)
                    .arg(i % 13);
    }
    return db.exec(QStringLiteral("INSERT INTO kvl_ttzfb2 (FN_ID, FN_KVL_ID, FN_XMLB_ID, "
                                  "FN_tjfzbh, FC_tjzffz, FC_dwmc, FN_BSF, FN_JJF, FN_JFHJ, "
                                  "FN_pjljf, FN_zfmc, FN_JF, FN_d1ms, FN_d2ms, FN_d3ms, FN_d4ms, "
                                  "FN_d5ms, FN_d6ms, FN_d7ms, FN_d8ms, FN_d9ms, FN_d10ms) "
                                  "VALUES ") +
                   rows.join(u','));
}

ReportLayout layoutOf(int code)
{
    ReportLayout layout = *reportLayout(code);
    addTallyColumns(layout, *G_ComIF, *G_UniDataIF);
    return layout;
}

// The library's way: the rows read in parts, laid out, every page written.
qsizetype libraryPdf(int code, const QString &file)
{
    std::unique_ptr<ReportData> data;
    if (loadReport(layoutOf(code), *G_ComIF, *G_UniDataIF, data) != LoadOutcome::Loaded ||
        !exportPdf(*data, file))
        return -1;
    return data->mainLineCount();
}

// The plain way: one GetDATA of every row, then each cell drawn into its rectangle, a page
// after each pageful of rows.
qsizetype plainPdf(int code, const QString &file, size_t *datasetBytes = nullptr)
{
    const ReportLayout layout = layoutOf(code);
    kvl::DataSet rows;
    if (!G_UniDataIF->GetDATA(u16(reportSql(layout, *G_ComIF)), &rows))
        return -1;
    if (datasetBytes)
        *datasetBytes = rows.memoryUsage();
    std::vector<int> fields;
    for (const ReportLayout::Column &column : layout.columns)
        fields.push_back(rows.fieldIndex(column.field));
    QPdfWriter writer(file);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4),
                    fields.size() > 8 ? QPageLayout::Landscape : QPageLayout::Portrait,
                    QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
    QPainter painter(&writer);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPointSize(10);
    painter.setFont(font);
    const QRect body = painter.viewport();
    const qreal height = painter.fontMetrics().height() * 1.35;
    const qreal width = qreal(body.width()) / qreal(fields.size());
    const int perPage = int(body.height() / height) - 2;
    for (qsizetype r = 0; r < rows.rowCountAll(); ++r) {
        const int line = int(r % perPage);
        if (r > 0 && line == 0)
            writer.newPage();
        for (size_t c = 0; c < fields.size(); ++c)
            painter.drawText(QRectF(c * width, line * height, width, height), Qt::AlignCenter,
                             cellText(rows.valueAt(r, fields[c])));
    }
    return rows.rowCountAll();
}

// The peak resident memory while `work` runs, beyond what the process held before it.
template <typename Work> qint64 peakOf(Work work)
{
    kvltest::resetPeakMemory();
    malloc_trim(0); // what earlier runs freed does not count as held
    const qint64 before = kvltest::statusBytes("VmRSS:");
    work();
    return kvltest::statusBytes("VmHWM:") - before;
}

void registerPair(const char *name, int code, qsizetype rows, const QString &file)
{
    benchmark::RegisterBenchmark((std::string("Report") + name).c_str(),
                                 [=](benchmark::State &state) {
                                     for (auto _ : state)
                                         if (libraryPdf(code, file) != rows)
                                             state.SkipWithError("the report failed");
                                     state.counters["rows"] = double(rows);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(code == ReportResults ? 3 : 10);
    benchmark::RegisterBenchmark((std::string("Plain") + name).c_str(),
                                 [=](benchmark::State &state) {
                                     for (auto _ : state)
                                         if (plainPdf(code, file) != rows)
                                             state.SkipWithError("the plain loop failed");
                                     state.counters["rows"] = double(rows);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(code == ReportResults ? 3 : 10);
}

} // namespace

int main(int argc, char **argv)
{
    FormBench bench(argc, argv, "bench_report");
    if (!bench.running())
        return bench.fail("the private server did not start");
    kvl::MySqlConnection raw;
    if (!raw.open(bench.params()) || !writeResults(raw, ResultRows) || !writeTableTwo(raw))
        return bench.fail(qPrintable(raw.lastError()));
    const bool signedOn = bench.signOn([](kvl::ComIF &com) {
        com.SetKVLID(1);
        com.SetBSXMLB(1);
    });
    if (!signedOn)
        return bench.fail("the service did not connect");
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("report.pdf"));

    // Memory first, once every report has run (fonts, font caches and the PDF engine are
    // loaded once for the process, not per report).
    struct Memory
    {
        const char *label;
        int code;
        qsizetype rows;
        size_t dataset = 0;
        qint64 peak = 0;
        qint64 again = 0; // right after a run of the same report
    };
    Memory memory[] = {{"120012 peak / dataset", ReportResults, ResultRows},
                       {"表二 peak / dataset", ReportTally2, TallyUnits}};
    for (Memory &m : memory)
        if (plainPdf(m.code, file, &m.dataset) != m.rows || libraryPdf(m.code, file) != m.rows)
            return bench.fail("a report did not list its rows");
    for (Memory &m : memory) {
        m.peak = peakOf([&] { libraryPdf(m.code, file); });
        m.again = peakOf([&] { libraryPdf(m.code, file); });
    }

    // What any report costs whatever its rows (the PDF writer, the embedded font): an empty
    // table 2 of a meet without tallies.
    G_ComIF->SetKVLID(2);
    const qint64 emptyPeak = peakOf([&] { libraryPdf(ReportTally2, file); });
    G_ComIF->SetKVLID(1);

    registerPair("120012", ReportResults, ResultRows, file);
    registerPair("Table2", ReportTally2, TallyUnits, file);
    kvlbench::RatioReporter reporter(
        "bench_report",
        {{"120012 PDF / plain", "Report120012", "Plain120012", 2.0},
         {"表二 PDF / plain", "ReportTable2", "PlainTable2", 2.0}},
        "library read and PDF / GetDATA and a QPainter loop of the same cells");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nbench_report memory (peak resident beyond the start / the rows' dataset):\n");
    for (const Memory &m : memory) {
        std::printf("  %s: %.1f MB over %.1f MB\n", m.label, double(m.peak) / 1048576.0,
                    double(m.dataset) / 1048576.0);
        kvlbench::printRatio(m.label, double(m.peak) / double(m.dataset), 3.0);
        std::printf("  run again at once: %.1f MB\n", double(m.again) / 1048576.0);
        kvlbench::printRatio(m.label, double(m.again) / double(m.dataset), 3.0);
    }
    std::printf("  an empty report's peak: %.1f MB; beyond it:\n", double(emptyPeak) / 1048576.0);
    for (const Memory &m : memory)
        kvlbench::printRatio(m.label, double(m.peak - emptyPeak) / double(m.dataset), 3.0);
    return 0;
}
