// Saving 500 marked team rows through the form against the mariadb client running the same
// statements from a file in one transaction, in the same run; the ratio is printed at the end.

#include "CommonInterfaceRealization.h"
#include "F_Common.h"
#include "TeamSql.h"
#include "UniIterfaceRealization.h"
#include "benchserver.h"
#include "dataset.h"
#include "dialogs.h"
#include "mariadbclient.h"
#include "ratioprint.h"
#include "teamevt_Form.h"
#include "unistate.h"
#include "utf16text.h"

#include <QApplication>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;

namespace {

// loadMeet writes this many teams, the form must load exactly this many, and each benchmark
// reports it as its row count.
constexpr int SaveRows = 500;
constexpr qint64 Meet = 9101;
// These match the literals 9101 and 7 in loadMeet's and saveScript's SQL, and the values set on
// G_ComIF in main.
constexpr qint64 Unit = 7;

bool run(const QString &sql)
{
    return G_UniDataIF->DoSQL(kvl::u16(sql));
}

// Settings, one team event and the unit's 500 teams in it.
bool loadMeet()
{
    bool ok = run(QStringLiteral(
        "INSERT INTO kvl_dict (category, code, lemma, memo) VALUES ('set','102021','0',''),"
        "('set','102027','1',''),('set','102013','0',''),('event','3001','接力','X112002')"));
    ok = ok && run(QStringLiteral("INSERT INTO kvl_csbsxmb (FN_ID, FN_KVL_ID, FN_XMLB_ID, "
                                  "FC_CSXM_NAME, FN_CSXM_DM, FN_CSXM_BH, FN_XMRS, FN_DWRS) VALUES "
                                  "(1, 9101, 1, '接力', 3001, 1, 4, -1)"));
    // Rows are gathered into one multi-row INSERT and sent only when i + 1 is a multiple of 250,
    // so the 500 teams go out as two statements. After each send, sql is cleared, and the next row
    // starts a new INSERT head instead of a comma.
    QString sql;
    for (int i = 0; i < SaveRows && ok; ++i) {
        sql += sql.isEmpty()
                   ? QStringLiteral("INSERT INTO kvl_ttxmb (FN_KVL_ID, FN_XMLB_ID, FN_DW_ID, "
                                    "FN_DW_BH, FC_DBD_MC, FN_JB_ID, FN_JB_BH, FN_XM_ID, FN_XM_DM, "
                                    "FC_TTBH, FC_TT_XM, FC_BMCJ, FC_ZHCJ, FC_ZGS_CJ, FD_ZGS_CJ, "
                                    "FN_XB, FN_ID, FN_SFZZ, FN_SFQR, FC_BZ) VALUES ")
                   : QStringLiteral(",");
        // For i = 3 this gives the name suffix 1003, FN_XB 1 (from 3 % 2) and FN_ID 500003. The
        // FN_IDs 500000 to 500499 are the ones saveScript later deletes by.
        sql += QStringLiteral("(9101, 1, 7, 1, '代表队%1', 0, 0, 1, 3001, '0010010010%1', '接力', "
                              "'44.%1', '43.%1', '1:30', 90, %2, %3, 0, 1, 'remark %1')")
                   .arg(1000 + i)
                   .arg(i % 2)
                   .arg(500000 + i);
        if ((i + 1) % 250 == 0) {
            ok = ok && run(sql);
            sql.clear();
        }
    }
    return ok;
}

void markAll(Tteamevt_FM &form)
{
    kvl::DataSet *ds = form.TTXM_DS;
    ds->disableControls();
    for (ds->first(); !ds->eof(); ds->next()) {
        ds->edit();
        ds->field(QStringLiteral("gridmark")).setValue(1);
        ds->post();
    }
    ds->first();
    ds->enableControls();
    // The save benchmark treats this flag as still true after a save as a failed save.
    form.If_data_change = true;
}

// The save's statements for every row, as the client gets them from a file.
QByteArray saveScript(Tteamevt_FM &form)
{
    // Each row is deleted by meet, event type 1 and its FN_ID, then inserted again with teamevt's
    // insert SQL. The whole file is one transaction, so the client commits once.
    QByteArray script = "START TRANSACTION;\n";
    kvl::DataSet *ds = form.TTXM_DS;
    for (ds->first(); !ds->eof(); ds->next()) {
        script += QStringLiteral("DELETE FROM kvl_ttxmb WHERE FN_KVL_ID = 9101 AND FN_XMLB_ID = 1 "
                                 "AND FN_ID = %1;\n")
                      .arg(ds->field(QStringLiteral("FN_ID")).asString())
                      .toUtf8();
        script += teamevt::GetTeamInsertSql(ds, 1).toUtf8() + ";\n";
    }
    script += "COMMIT;\n";
    return script;
}

// The usual table, then the form's save as a ratio to the client's.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Keeps the adjusted real time of iteration runs only, leaving out aggregate rows, keyed by
    // function name so Finalize can divide the two benchmarks.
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
        // operator[] yields 0 for a benchmark that did not run, for example one filtered out, and
        // the check below then prints no ratio.
        const double form = m_times["FormSave500"];
        const double client = m_times["MariadbClientSave500"];
        if (form <= 0 || client <= 0)
            return;
        std::printf("\nbench_teamevt ratios:\n");
        kvlbench::printRatio("form save / client", form / client, 1.5);
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    // No box may wait for a click: the skin package is missing here.
    kvl::ScriptedDialogs dialogs;
    BenchServer server;
    if (!server.running()) {
        std::fprintf(stderr, "bench_teamevt: the private server did not start\n");
        return 1;
    }
    // The meet, event type, unit and role must be on the common interface before the form is
    // created, so it loads the meet-9101, unit-7 teams written below.
    G_ComIF = kvl::ComPtr<kvl::ComIF>(new kvl::TCommonData);
    G_ComIF->SetKVLID(Meet);
    G_ComIF->SetBSXMLB(1);
    G_ComIF->SetCSDWID(Unit);
    G_ComIF->SetCSDWBH(1);
    G_ComIF->SetUserRole(1);
    G_UniDataIF = kvl::ComPtr<kvl::UniDataIF>(new kvl::TUniData);
    kvl::uniState().com = G_ComIF.get();
    if (!kvl::ConnectUni(G_UniDataIF.get(), server.params()) || !loadMeet()) {
        std::fprintf(stderr, "bench_teamevt: the meet could not be written\n");
        return 1;
    }
    {
        QWidget page;
        page.resize(1100, 700);
        auto *form = new Tteamevt_FM(&page);
        form->create();
        form->shown();
        // Anything other than 500 loaded rows would make the timings not be for 500 rows.
        if (form->TTXM_DS->recordCount() != SaveRows) {
            std::fprintf(stderr, "bench_teamevt: the team list did not load\n");
            return 1;
        }

        // The script is written once, from the rows as first loaded and before any timed save. The
        // client replays this same file on every iteration.
        QTemporaryFile file;
        file.open();
        file.write(saveScript(*form));
        file.close();

        benchmark::RegisterBenchmark("FormSave500",
                                     [&](benchmark::State &state) {
                                         for (auto _ : state) {
                                             // Marking all rows is untimed, so only the save click
                                             // is measured.
                                             state.PauseTiming();
                                             markAll(*form);
                                             state.ResumeTiming();
                                             form->ttxm_bc_ButtonClick();
                                             if (form->If_data_change)
                                                 state.SkipWithError("the save failed");
                                         }
                                         state.counters["rows"] = SaveRows;
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(3.0);
        benchmark::RegisterBenchmark(
            "MariadbClientSave500",
            [&](benchmark::State &state) {
                for (auto _ : state)
                    if (!runMariadbClient(server.params(), file.fileName()))
                        state.SkipWithError("the client failed");
                state.counters["rows"] = SaveRows;
            })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(3.0);

        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        // Cleared before the page, and the form as its child, are destroyed at the closing brace.
        form->If_data_change = false;
    }
    G_UniDataIF->UniFree();
    kvl::uniState().com = nullptr;
    kvl::plugin::releaseServices();
    return 0;
}
