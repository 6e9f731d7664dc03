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
#include "benchservices.h"
#include "dataset.h"
#include "formbench.h"
#include "mysqlconnection.h"
#include "processmemory.h"
#include "ratioreporter.h"
#include "reportentry.h"
#include "resultsdata.h"
#include "utf16text.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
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
constexpr int EmptyReport = 0; // table 2 of a meet without tallies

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
    if (code == EmptyReport)
        code = ReportTally2;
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

// Each report's memory is measured in a process of its own that has made one empty report
// first, as a program that has printed before: fonts and the PDF engine are loaded once per
// process. In the benchmark's own process the pages an earlier, bigger report gave back would
// be touched again and counted, whatever the report itself holds.
constexpr char MemoryChildVariable[] = "KVL_BENCH_REPORT_MEMORY_OF";

struct ChildPeaks
{
    qint64 first = -1; // the empty report in a fresh process
    qint64 peak = -1;  // the report measured
};

// The child's side: the server's parameters come on standard input, one per line; the two
// peaks go to standard output.
int memoryChild(int argc, char **argv, int code)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 1;
    const QStringList lines = QString::fromUtf8(in.readAll()).split(u'\n');
    if (lines.size() < 5)
        return 1;
    const kvl::MySqlParams params{lines[0], lines[1], lines[2], lines[3], lines[4]};
    BenchServices services;
    if (!services.connect(params, [](kvl::ComIF &com) { com.SetBSXMLB(1); }))
        return 1;
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("report.pdf"));
    const auto onMeet = [&](int meet) {
        G_ComIF->SetKVLID(meet);
        return libraryPdf(code, file);
    };
    ChildPeaks peaks;
    peaks.first = peakOf([&] { onMeet(2); });
    peaks.peak = peakOf([&] { onMeet(code == EmptyReport ? 2 : 1); });
    std::printf("%lld %lld\n", static_cast<long long>(peaks.first),
                static_cast<long long>(peaks.peak));
    return 0;
}

ChildPeaks measureInChild(int code, const kvl::MySqlParams &params)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(MemoryChildVariable), QString::number(code));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    const QStringList lines{params.server, params.user, params.password, params.database,
                            params.port};
    child.write(lines.join(u'\n').toUtf8());
    child.closeWriteChannel();
    ChildPeaks peaks;
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return peaks;
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() == 2) {
        peaks.first = figures[0].toLongLong();
        peaks.peak = figures[1].toLongLong();
    }
    return peaks;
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
    if (const QByteArray code = qgetenv(MemoryChildVariable); !code.isEmpty())
        return memoryChild(argc, argv, code.toInt());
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

    struct Memory
    {
        const char *label;
        int code;
        qsizetype rows;
        size_t dataset = 0;
        ChildPeaks peaks;
    };
    Memory memory[] = {{"120012 peak / dataset", ReportResults, ResultRows, 0, {}},
                       {"表二 peak / dataset", ReportTally2, TallyUnits, 0, {}}};
    for (Memory &m : memory)
        if (plainPdf(m.code, file, &m.dataset) != m.rows || libraryPdf(m.code, file) != m.rows)
            return bench.fail("a report did not list its rows");
    for (Memory &m : memory)
        if ((m.peaks = measureInChild(m.code, bench.params())).peak < 0)
            return bench.fail("a memory measuring process failed");
    const ChildPeaks empty = measureInChild(EmptyReport, bench.params());
    if (empty.peak < 0)
        return bench.fail("a memory measuring process failed");

    registerPair("120012", ReportResults, ResultRows, file);
    registerPair("Table2", ReportTally2, TallyUnits, file);
    kvlbench::RatioReporter reporter(
        "bench_report",
        {{"120012 PDF / plain", "Report120012", "Plain120012", 2.0},
         {"表二 PDF / plain", "ReportTable2", "PlainTable2", 2.0}},
        "library read and PDF / GetDATA and a QPainter loop of the same cells");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto mb = [](qint64 bytes) { return double(bytes) / 1048576.0; };
    std::printf("\nbench_report memory (peak resident beyond the start, each report in a process "
                "of its own after an empty report / the rows' dataset):\n");
    for (const Memory &m : memory) {
        std::printf("  %s: %.1f MB over %.1f MB\n", m.label, mb(m.peaks.peak), mb(m.dataset));
        kvlbench::printRatio(m.label, double(m.peaks.peak) / double(m.dataset), 3.0);
    }
    std::printf("  an empty report: %.1f MB; the first report of a process (fonts, PDF "
                "engine): %.1f MB\n",
                mb(empty.peak), mb(empty.first));
    return 0;
}
