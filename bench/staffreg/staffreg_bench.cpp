// Saving 1,000 marked staff rows through the form against the mariadb client running the same
// statements from a file in one transaction, in the same run; the ratio is printed at the end.

#include "CommonInterfaceRealization.h"
#include "F_Common.h"
#include "HWRY_Form.h"
#include "StaffSql.h"
#include "UniIterfaceRealization.h"
#include "benchserver.h"
#include "dataset.h"
#include "dialogs.h"
#include "mariadbclient.h"
#include "ratioprint.h"
#include "unistate.h"
#include "utf16text.h"

#include <QApplication>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using kvl::u16;
using kvl::plugin::fromServiceText;
using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;

namespace {

// This is the number of rows loadStaff inserts, the count the form's list must show, and the rows
// counter reported by both benchmarks.
constexpr int SaveRows = 1000;
// Meet and Unit must match the literals 9001 and 7 in loadStaff's INSERT, or the form would not
// list the rows it wrote.
constexpr qint64 Meet = 9001;
constexpr qint64 Unit = 7;

bool loadStaff()
{
    QString sql;
    bool ok = true;
    // The loop stops at the first failed batch.
    for (int i = 0; i < SaveRows && ok; ++i) {
        if (sql.isEmpty())
            sql = QStringLiteral("INSERT INTO kvl_hwryb (FN_KVL_ID,FN_XMLB_ID,FN_DW_ID,FN_ID,FC_ZM,"
                                 "FC_XM,FN_XB,FN_JR,FC_WW_XM,FC_LXDZ,FCLXDH,FN_YB) VALUES ");
        else
            sql += u',';
        // QString::arg replaces every %1, so each row's FN_ID (100000 + i) also appears in its
        // name, address and phone text. FN_XB alternates between 0 and 1.
        sql += QStringLiteral("(9001, 1, 7, %1, '教练员', '人员%1', %2, 0, 'Staff %1', "
                              "'江城市解放路%1号', '1390717%1', 430010)")
                   .arg(100000 + i)
                   .arg(i % 2);
        // Rows go out in INSERTs of 500 each, so 1,000 rows take two statements.
        if ((i + 1) % 500 == 0) {
            ok = G_UniDataIF->DoSQL(u16(sql));
            sql.clear();
        }
    }
    // The tail is sent only when SaveRows is not a multiple of 500. With 1,000 the string is empty
    // and the call is skipped.
    return ok && (sql.isEmpty() || G_UniDataIF->DoSQL(u16(sql)));
}

void markAll(THWRY_FM &form)
{
    kvl::DataSet *ds = form.CS_tDataSet;
    // Controls are disabled so the grid does not follow each edit, then re-enabled after the
    // cursor is rewound to the first row.
    ds->disableControls();
    for (ds->first(); !ds->eof(); ds->next()) {
        ds->edit();
        ds->field(QStringLiteral("gridmark")).setValue(1);
        ds->post();
    }
    ds->first();
    ds->enableControls();
    // The timed loop counts if_data_change still true after a save as a failure, so every
    // iteration must set it again.
    form.if_data_change = true;
}

// The save's statements for every row, as the client gets them from a file.
QByteArray saveScript(THWRY_FM &form)
{
    // The transaction makes the client commit once for all 1,000 rows.
    QByteArray script = "START TRANSACTION;\n";
    kvl::DataSet *ds = form.CS_tDataSet;
    for (ds->first(); !ds->eof(); ds->next()) {
        const QString id = ds->field(QStringLiteral("FN_ID")).asString();
        // Each row gets the statement GetSXsql1 builds for its FN_ID, followed by its insert from
        // GetStaffInsertSql.
        script += fromServiceText(G_ComIF->GetSXsql1(11, u"kvl_hwryb", u16(id))).toUtf8() + ";\n";
        script += staffreg::GetStaffInsertSql(*ds, 1).toUtf8() + ";\n";
    }
    script += "COMMIT;\n";
    return script;
}

// The usual table, then the form's save as a ratio to the client's.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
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
        // operator[] yields 0 for a name that never ran. The check below then prints nothing
        // rather than a ratio from a missing time.
        const double form = m_times["FormSave1000"];
        const double client = m_times["MariadbClientSave1000"];
        if (form <= 0 || client <= 0)
            return;
        std::printf("\nbench_staffreg ratios:\n");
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
    // This strips the benchmark flags it knows from argv after QApplication has taken its own.
    benchmark::Initialize(&argc, argv);

    // No box may wait for a click: the skin package is missing here.
    kvl::ScriptedDialogs dialogs;
    BenchServer server;
    if (!server.running()) {
        std::fprintf(stderr, "bench_staffreg: the private server did not start\n");
        return 1;
    }
    // The services are installed before loadStaff, which writes through G_UniDataIF, and before
    // the form is built.
    G_ComIF = kvl::ComPtr<kvl::ComIF>(new kvl::TCommonData);
    G_ComIF->SetKVLID(Meet);
    G_ComIF->SetBSXMLB(1);
    G_ComIF->SetCSDWID(Unit);
    G_UniDataIF = kvl::ComPtr<kvl::UniDataIF>(new kvl::TUniData);
    kvl::uniState().com = G_ComIF.get();
    if (!kvl::ConnectUni(G_UniDataIF.get(), server.params()) || !loadStaff()) {
        std::fprintf(stderr, "bench_staffreg: the staff rows could not be written\n");
        return 1;
    }
    {
        QWidget page;
        page.resize(1100, 700);
        auto *form = new THWRY_FM(&page);
        form->create();
        // The list must hold all SaveRows rows once shown() returns, or nothing is timed.
        form->shown();
        if (form->CS_tDataSet->recordCount() != SaveRows) {
            std::fprintf(stderr, "bench_staffreg: the list did not load\n");
            return 1;
        }

        // The script is built once, from the loaded rows, before any timing. The client reads it
        // by name on each iteration. The file lives until the block ends.
        QTemporaryFile file;
        file.open();
        file.write(saveScript(*form));
        file.close();

        benchmark::RegisterBenchmark("FormSave1000",
                                     [&](benchmark::State &state) {
                                         for (auto _ : state) {
                                             // Marking is paused, so only the form's save is
                                             // timed.
                                             state.PauseTiming();
                                             markAll(*form);
                                             state.ResumeTiming();
                                             form->hw_bc_cxButtonClick();
                                             if (form->if_data_change)
                                                 state.SkipWithError("the save failed");
                                         }
                                         state.counters["rows"] = SaveRows;
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(3.0);
        // The client runs the same saved statements each iteration, on the same private server.
        benchmark::RegisterBenchmark(
            "MariadbClientSave1000",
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
        // The flag is cleared before the page, and with it the form, is destroyed at the end of
        // the block.
        form->if_data_change = false;
    }
    // Teardown runs after the form is gone. uniState().com is cleared in the reverse of the setup
    // order.
    G_UniDataIF->UniFree();
    kvl::uniState().com = nullptr;
    kvl::plugin::releaseServices();
    return 0;
}
