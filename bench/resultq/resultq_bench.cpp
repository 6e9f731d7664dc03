// "确定" of the results form over 100,000 results (the results statement into the form's
// dataset and grid) against the mariadb client (--batch --quick into /dev/null) running the
// same statement; "重排" of those rows against std::stable_sort and a ranking loop over plain
// values.

#include "../ratioreporter.h"
#include "CommonInterfaceRealization.h"
#include "F_Common.h"
#include "ResultRanking.h"
#include "UniIterfaceRealization.h"
#include "benchserver.h"
#include "dataset.h"
#include "dialogs.h"
#include "mariadbclient.h"
#include "resultq_Form.h"
#include "resultsdata.h"
#include "unistate.h"

#include <QApplication>
#include <QCheckBox>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;

namespace {

// This is the count writeResults inserts. The form's dataset must list exactly this many rows,
// both at the first click and on every timed 确定.
constexpr int ResultRows = 100000;

// The plain work of a re-ranking: stable sort by value, then places, 9999 for no result.
void plainRerank(const std::vector<double> &values, std::vector<int> &places)
{
    // Each value is paired with its original position, so a place can be written back to the row
    // it came from after sorting.
    struct Row
    {
        double value;
        int index;
    };
    // The caller must size places to values.size(), because every index is written through
    // r.index.
    std::vector<Row> rows;
    rows.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        rows.push_back({values[i], int(i)});
    // A stable sort keeps equal values in input order, so ties get consecutive places in read
    // order. For example, values {12.5, 11.0, 12.5} sort as indexes 1, 0, 2, giving places[1]=1,
    // places[0]=2, places[2]=3.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row &a, const Row &b) { return a.value < b.value; });
    int next = 1;
    for (const Row &r : rows)
        places[std::size_t(r.index)] = resultq::withoutValidResult(r.value) ? 9999 : next++;
}

} // namespace

int main(int argc, char **argv)
{
    // This must be set before QApplication reads it, so the form and grid can be built without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // This strips the flags it knows from argv, after QApplication has taken its own.
    benchmark::Initialize(&argc, argv);

    kvl::ScriptedDialogs dialogs; // no box may wait for a click
    BenchServer server;
    if (!server.running()) {
        std::fprintf(stderr, "bench_resultq: the private server did not start\n");
        return 1;
    }
    kvl::MySqlConnection raw;
    if (!raw.open(server.params()) || !writeResults(raw, ResultRows)) {
        std::fprintf(stderr, "bench_resultq: %s\n", qPrintable(raw.lastError()));
        return 1;
    }
    // The global services are installed before any form is built. uniState().com points at the
    // same object until teardown clears it.
    G_ComIF = kvl::ComPtr<kvl::ComIF>(new kvl::TCommonData);
    G_ComIF->SetKVLID(1);
    G_ComIF->SetBSXMLB(1);
    G_UniDataIF = kvl::ComPtr<kvl::UniDataIF>(new kvl::TUniData);
    kvl::uniState().com = G_ComIF.get();
    if (!kvl::ConnectUni(G_UniDataIF.get(), server.params())) {
        std::fprintf(stderr, "bench_resultq: the service did not connect\n");
        return 1;
    }
    {
        QWidget page;
        page.resize(1400, 800);
        auto *form = new Tresultq_FM(&page);
        form->create();
        page.show();
        form->shown();
        // One untimed click loads the list and sets S_SQL, which the client benchmark then runs
        // unchanged.
        form->qd_ButtonClick();
        if (form->ClientDataSet5->recordCount() != ResultRows) {
            std::fprintf(stderr, "bench_resultq: the form listed %d rows\n",
                         form->ClientDataSet5->recordCount());
            return 1;
        }
        const QString sql = form->S_SQL;
        std::vector<double> values;
        kvl::DataSet *ds = form->ClientDataSet5;
        // The values are copied in the dataset's current order and feed the plain sort-and-rank
        // benchmark.
        for (ds->first(); !ds->eof(); ds->next())
            values.push_back(ds->field(QStringLiteral("FD_BSCJ")).asFloat());

        // The lambdas capture form, ds and app by reference. These live until
        // RunSpecifiedBenchmarks returns inside this block.
        benchmark::RegisterBenchmark("FormConfirm100000",
                                     [&](benchmark::State &state) {
                                         for (auto _ : state) {
                                             form->qd_ButtonClick();
                                             // processEvents runs inside the timed region, so work
                                             // the click leaves queued for the event loop is
                                             // counted.
                                             app.processEvents();
                                             if (ds->recordCount() != ResultRows)
                                                 state.SkipWithError("the list did not load");
                                         }
                                         state.counters["rows"] = ResultRows;
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(3.0);
        benchmark::RegisterBenchmark("MariadbClient100000",
                                     [&](benchmark::State &state) {
                                         for (auto _ : state)
                                             if (!runMariadbQuery(server.params(), sql))
                                                 state.SkipWithError("the client failed");
                                         state.counters["rows"] = ResultRows;
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(3.0);
        benchmark::RegisterBenchmark("FormRerank100000",
                                     [&](benchmark::State &state) {
                                         // As "确定" runs it: the list detached from the grid.
                                         for (auto _ : state) {
                                             // Only rerank() is timed. The index clearing and grid
                                             // detaching before it, and the reattach and event
                                             // processing after it, are all paused.
                                             state.PauseTiming();
                                             G_ComIF->ClearIndex(ds);
                                             ds->disableControls();
                                             state.ResumeTiming();
                                             // The dataset is re-ranked in place, so each
                                             // iteration starts from the order the previous one
                                             // left.
                                             form->rerank();
                                             state.PauseTiming();
                                             ds->enableControls();
                                             app.processEvents();
                                             state.ResumeTiming();
                                         }
                                         state.counters["rows"] = ResultRows;
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2.0);
        benchmark::RegisterBenchmark("StableSortRank100000",
                                     [&](benchmark::State &state) {
                                         // places is allocated once, outside the loop; plainRerank
                                         // overwrites every entry on each pass.
                                         std::vector<int> places(values.size());
                                         for (auto _ : state) {
                                             plainRerank(values, places);
                                             benchmark::DoNotOptimize(places.data());
                                         }
                                         state.counters["rows"] = ResultRows;
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2.0);

        // Each line divides the real time of the first name by that of the second, and prints OVER
        // past the limit. The names must match the registered benchmarks exactly, or the line is
        // silently left out.
        kvlbench::RatioReporter reporter(
            "bench_resultq",
            {{"确定 / mariadb client", "FormConfirm100000", "MariadbClient100000", 1.5},
             {"重排 / stable_sort", "FormRerank100000", "StableSortRank100000", 3.0}});
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
    }
    // Teardown runs only after the block has destroyed the form. uniState().com is cleared after
    // UniFree, in the reverse of the setup order.
    G_UniDataIF->UniFree();
    kvl::uniState().com = nullptr;
    kvl::plugin::releaseServices();
    return 0;
}
