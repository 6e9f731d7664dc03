// Switching the tally form to each of its four tables over 5,000 units in 10 tally groups,
// against GetDATA of the same statements into a bare dataset, in the same run.

#include "CommonInterfaceRealization.h"
#include "F_Common.h"
#include "TallySql.h"
#include "UniIterfaceRealization.h"
#include "benchserver.h"
#include "dataset.h"
#include "dialogs.h"
#include "ratioprint.h"
#include "teamtally_Form.h"
#include "unistate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;

namespace {

// Each unit is one row of table 1; tables 2, 3 and the medal table hold one row per unit and
// group, 5,000 × 10 = 50,000 rows.
constexpr int Units = 5000;
constexpr int Groups = 10;
constexpr int DetailRows = 8; // events of each table-3 row
// Given to SetKVLID in main; it must equal the literal 9001 written into FN_KVL_ID of every
// inserted row.
constexpr qint64 Meet = 9001;

// The pointer is into the string's own UTF-16 buffer, so it is only valid while `s` lives
// unchanged; callers pass strings that outlive the call they make.
const char16_t *u16(const QString &s)
{
    return reinterpret_cast<const char16_t *>(s.utf16());
}

// One statement through the global G_UniDataIF; the result is whatever DoSQL reports.
bool run(const QString &sql)
{
    return G_UniDataIF->DoSQL(u16(sql));
}

// Rows in statements of a few thousand, each made by `row(i)` for i in [0, count).
template <typename RowText> bool insertRows(const QString &head, int count, RowText row)
{
    // The head opens each statement and commas join its rows; after every 2,000th row the
    // statement runs and restarts, so 5,000 rows go as statements of 2,000, 2,000 and 1,000.
    QString sql;
    for (int i = 0; i < count; ++i) {
        sql += sql.isEmpty() ? head : QStringLiteral(",");
        sql += row(i);
        if ((i + 1) % 2000 == 0) {
            if (!run(sql))
                return false;
            sql.clear();
        }
    }
    // A leftover run happens only when rows remain; a count that is a multiple of 2,000, or zero,
    // leaves `sql` empty and returns true without another statement.
    return sql.isEmpty() || run(sql);
}

bool loadMeet()
{
    // `ok` chains every later insert with &&, so the first failed statement skips all the rest and
    // loadMeet returns false.
    bool ok = run(QStringLiteral("INSERT INTO kvl_dict (category, code, lemma, memo) VALUES "
                                 "('set', '102011', '10', '')"));
    ok = ok && insertRows(QStringLiteral("INSERT INTO kvl_ttzfxm (FN_ID, FN_KVL_ID, FN_XMLB_ID, "
                                         "FN_tjfzbh, FC_fzm) VALUES "),
                          Groups, [](int g) {
                              // Groups 1 to 10, each with FN_ID and FN_tjfzbh equal to its number,
                              // which the tables below use as their FN_tjfzbh.
                              return QStringLiteral("(%1, 9001, 1, %1, '统计分组%1')").arg(g + 1);
                          });
    ok = ok &&
         insertRows(QStringLiteral("INSERT INTO kvl_ttzfb1 (FN_ID, FN_KVL_ID, FN_XMLB_ID, FC_dwmc, "
                                   "FN_bsmcjf, FN_pjljf, FN_BSF, FN_JJF, FN_JFHJ, FN_zfmc, "
                                   "FN_tjfzbh, FN_JF, FN_d1ms, FN_d2ms, FN_d3ms, FN_d4ms, FN_d5ms, "
                                   "FN_d6ms, FN_d7ms, FN_d8ms, FN_d9ms, FN_d10ms, FN_zf1, FN_zf2, "
                                   "FN_zf3, FN_zf4, FN_zf5, FN_zf6, FN_zf7, FN_zf8, FN_zf9, "
                                   "FN_zf10) VALUES "),
                    Units, [](int u) {
                        // Ten place columns (d1..d10ms) and ten group columns (zf1..zf10); for u =
                        // 3 the places are 4, 5, 6, 0, 1, 2, 3, 4, 5, 6 and the groups 3.5, 6.5,
                        // 9.5 and so on.
                        QString places, groups;
                        for (int k = 1; k <= 10; ++k) {
                            places += QStringLiteral(", %1").arg((u + k) % 7);
                            groups += QStringLiteral(", %1.5").arg((u * k) % 97);
                        }
                        // Each arg fills the lowest marker left and all its copies: %1 is both
                        // FN_ID and the name, %2 both FN_bsmcjf and FN_BSF; the two lists fill %7
                        // and %8 together, each bringing its own leading commas.
                        return QStringLiteral("(%1, 9001, 1, '参赛单位%1', %2, %3, %2, 0, %4, %5, "
                                              "0, %6%7%8)")
                            .arg(u + 1)
                            .arg(u % 300)
                            .arg(u % 40)
                            .arg(u % 340)
                            .arg(u + 1)
                            .arg(u % 11)
                            .arg(places, groups);
                    });
    const int unitGroups = Units * Groups;
    // Row i belongs to unit i / 10 + 1 and group i % 10 + 1, so i = 23 is group 4 of unit 3, and
    // each unit's ten rows sit next to each other.
    auto group = [](int i) { return i % Groups + 1; };
    auto unit = [](int i) { return i / Groups + 1; };
    ok = ok && insertRows(QStringLiteral("INSERT INTO kvl_ttzfb2 (FN_ID, FN_KVL_ID, FN_XMLB_ID, "
                                         "FN_tjfzbh, FC_tjzffz, FC_dwmc, FN_BSF, FN_JJF, FN_JFHJ, "
                                         "FN_pjljf, FN_zfmc, FN_JF, FN_d1ms, FN_d2ms, FN_d3ms, "
                                         "FN_d4ms, FN_d5ms, FN_d6ms, FN_d7ms, FN_d8ms, FN_d9ms, "
                                         "FN_d10ms) VALUES "),
                          unitGroups, [&](int i) {
                              // FN_BSF and FN_JFHJ both take i % 83, FN_zfmc runs 1 to 5,000 once
                              // per 5,000 rows, and the ten place columns get the same fixed
                              // pattern on every row.
                              return QStringLiteral("(%1, 9001, 1, %2, '统计分组%2', '参赛单位%3', "
                                                    "%4, 0, %4, 3, %5, %6, 1, 2, 0, 1, 0, 3, 0, "
                                                    "1, 0, 2)")
                                  .arg(i + 1)
                                  .arg(group(i))
                                  .arg(unit(i))
                                  .arg(i % 83)
                                  .arg(i % Units + 1)
                                  .arg(i % 13);
                          });
    ok = ok && insertRows(QStringLiteral("INSERT INTO kvl_ttzfb3 (FN_ID, FN_KVL_ID, FN_XMLB_ID, "
                                         "FN_tjfzbh, FC_tjzffz, FC_dwmc, FN_nxjf, FN_fxjf, "
                                         "FN_xmjfxj, FN_nxjlf, FN_fxjlf, FN_jljfxj, FN_JJF, "
                                         "FN_JFHJ, FN_zfmc, FN_JF) VALUES "),
                          unitGroups, [&](int i) {
                              // Subtotals add up: for i = 50, FN_nxjf 9 + FN_fxjf 13 gives
                              // FN_xmjfxj 22, and with the constant 7 of the other subtotal
                              // FN_JFHJ is 29.
                              return QStringLiteral("(%1, 9001, 1, %2, '统计分组%2', '参赛单位%3', "
                                                    "%4, %5, %6, 7, 0, 7, 0, %7, %8, %9)")
                                  .arg(i + 1)
                                  .arg(group(i))
                                  .arg(unit(i))
                                  .arg(i % 41)
                                  .arg(i % 37)
                                  .arg(i % 41 + i % 37)
                                  .arg(i % 41 + i % 37 + 7)
                                  .arg(i % Units + 1)
                                  .arg(i % 13);
                          });
    // The detail of the first rows of table 3 in its order (group 1, highest totals first) is
    // what the switch loads; every row of group 1 gets its events.
    ok = ok && insertRows(QStringLiteral("INSERT INTO kvl_ttzfb4 (FN_ID, FN_KVL_ID, FN_XMLB_ID, "
                                         "FN_ttzfb_id, FC_xm_mc, FN_xmmjf, FN_xmfjf, FN_xmjfxj, "
                                         "FN_jlmjf, FN_jlfjf, FN_jljfxj, FN_jfhj) VALUES "),
                          Units * DetailRows, [&](int i) {
                              // Row FN_ID i + 1 of table 3 is group 1 exactly when i % 10 == 0, so
                              // parents run 1, 11, 21, …; events 0 to 7 go to row 1, 8 to 15 to
                              // row 11, eight to each.
                              const int parent = (i / DetailRows) * Groups + 1;
                              return QStringLiteral("(%1, 9001, 1, %2, '比赛项目%3', 5, 3, 8, 0, "
                                                    "0, 0, 8)")
                                  .arg(i + 1)
                                  .arg(parent)
                                  .arg(i % DetailRows + 1);
                          });
    ok = ok && insertRows(QStringLiteral("INSERT INTO kvl_ttzfb5 (FN_ID, FN_KVL_ID, FN_XMLB_ID, "
                                         "FN_tjfzbh, FC_tjzffz, FN_zfmc, FC_dwmc, FN_jps, FN_yps, "
                                         "FN_tps, FN_jpzs, FN_bsf, FN_jjf, FN_ttzf, FN_pjls, "
                                         "FN_JF) VALUES "),
                          unitGroups, [&](int i) {
                              // FN_jpzs is the sum of the three counts, e.g. i = 7 gives 2 + 3 + 1
                              // = 6, and FN_bsf and FN_ttzf both take i % 71.
                              return QStringLiteral("(%1, 9001, 1, %2, '统计分组%2', %3, "
                                                    "'参赛单位%4', %5, %6, %7, %8, %9, 0, %9, 1, "
                                                    "%10)")
                                  .arg(i + 1)
                                  .arg(group(i))
                                  .arg(i % Units + 1)
                                  .arg(unit(i))
                                  .arg(i % 5)
                                  .arg(i % 4)
                                  .arg(i % 3)
                                  .arg(i % 5 + i % 4 + i % 3)
                                  .arg(i % 71)
                                  .arg(i % 13);
                          });
    return ok;
}

// The statements each table's switch runs, for the baseline.
QStringList statementsOf(int item, const Tteamtally_FM &form)
{
    // Table 1's statement takes the form's int_bl1 and int_bl2 as they stand when this is called;
    // table 3 adds a second statement built with "1"; item 3, and any larger item, falls to the
    // medal table.
    switch (item) {
    case 0:
        return {teamtally::GetTallySql(5, QString::number(form.int_bl1),
                                       QString::number(form.int_bl2))};
    case 1:
        return {teamtally::GetTallySql(9, QStringLiteral("*"), QStringLiteral("kvl_ttzfb2"))};
    case 2:
        return {teamtally::GetTallySql(9, QStringLiteral("*"), QStringLiteral("kvl_ttzfb3")),
                teamtally::GetTallySql(10, QStringLiteral("1"))};
    default:
        return {teamtally::GetTallySql(16, QStringLiteral("*"), QStringLiteral("kvl_ttzfb5"))};
    }
}

// The order matches `item` 0 to 3 and the button index; benchmark names are "Switch" or "GetDATA"
// plus one of these, which is how the reporter pairs them.
const char *const TableNames[] = {"Table1", "Table2", "Table3", "Medals"};

// After the usual table: each switch as a ratio to GetDATA of its statements.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Only plain iteration runs are kept, under their function name; aggregates from repetitions
    // are ignored and a later run of the same name overwrites the earlier time.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration)
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nbench_teamtally ratios (switch / GetDATA of the same statements):\n");
        for (const char *table : TableNames) {
            const std::string name = table;
            const auto sw = m_times.find("Switch" + name);
            const auto base = m_times.find("GetDATA" + name);
            // A pair is skipped when either half did not run, e.g. a filter left it out, or the
            // baseline time is not positive, so no division by zero.
            if (sw == m_times.end() || base == m_times.end() || base->second <= 0)
                continue;
            // A 30 ms switch against a 20 ms GetDATA gives 1.5, which is also the figure handed to
            // printRatio here.
            kvlbench::printRatio(table, sw->second / base->second, 1.5);
        }
    }

private:
    // Real time per iteration in milliseconds, the unit the benchmarks register with.
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char **argv)
{
    // Set before the QApplication exists so Qt picks the offscreen platform and the form can be
    // shown without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // After the QApplication, which takes its own arguments from argc and argv first, so the
    // benchmark flags parse what is left.
    benchmark::Initialize(&argc, argv);

    // No box may wait for a click: the skin package is missing here.
    kvl::ScriptedDialogs dialogs;
    // Declared before the services so it is still running when they are freed at the end of main.
    BenchServer server;
    if (!server.running()) {
        std::fprintf(stderr, "bench_teamtally: the private server did not start\n");
        return 1;
    }
    // The meet and category set here match FN_KVL_ID 9001 and FN_XMLB_ID 1 of every row loadMeet
    // writes; uniState gets the raw pointer, which is cleared again before the services are
    // released.
    G_ComIF = kvl::ComPtr<kvl::ComIF>(new kvl::TCommonData);
    G_ComIF->SetKVLID(Meet);
    G_ComIF->SetBSXMLB(1);
    G_UniDataIF = kvl::ComPtr<kvl::UniDataIF>(new kvl::TUniData);
    kvl::uniState().com = G_ComIF.get();
    // The short-circuit means loadMeet only runs once the connection is made.
    if (!kvl::ConnectUni(G_UniDataIF.get(), server.params()) || !loadMeet()) {
        std::fprintf(stderr, "bench_teamtally: the tallies could not be written\n");
        return 1;
    }
    {
        // The page owns the form as its child; this block ends, destroying both, before UniFree
        // and releaseServices run below.
        QWidget page;
        page.resize(1400, 800);
        auto *form = new Tteamtally_FM(&page);
        form->create();
        page.show();
        form->shown();
        // Table 1 has one row per unit; the other three have one per unit and group.
        const int expected[] = {Units, Units * Groups, Units * Groups, Units * Groups};
        for (int item = 0; item < 4; ++item) {
            const std::string table = TableNames[item];
            benchmark::RegisterBenchmark(
                ("Switch" + table).c_str(),
                [form, item, &expected](benchmark::State &state) {
                    {
                        // The button is checked once, before timing, with the group's signals
                        // blocked so setting the choice emits nothing; the timed loop then calls
                        // the slot directly.
                        const QSignalBlocker quiet(form->bb_Buttons);
                        form->bb_Buttons->button(item)->setChecked(true);
                    }
                    for (auto _ : state) {
                        form->bb_RadioGroupPropertiesEditValueChanged();
                        // Table 3 must also bring its detail: the eight events hung on each
                        // group-1 row. A wrong count marks the run as failed instead of timing a
                        // partial load.
                        if (form->ZF_DATA->recordCount() != expected[item] ||
                            (item == 2 && form->ClientDataSet6->recordCount() != DetailRows))
                            state.SkipWithError("the table did not load");
                    }
                    state.counters["rows"] = expected[item];
                })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(2.0);
            // Built once from the form after shown(); the lambda keeps its own copy, so the
            // pointers taken from it inside stay valid during each call.
            const QStringList statements = statementsOf(item, *form);
            benchmark::RegisterBenchmark(
                ("GetDATA" + table).c_str(),
                [statements, item, &expected](benchmark::State &state) {
                    for (auto _ : state) {
                        // Both datasets are made and destroyed inside the timed loop, so each
                        // GetDATA fills an empty set.
                        kvl::DataSet ds;
                        kvl::DataSet detail;
                        if (!G_UniDataIF->GetDATA(u16(statements.first()), &ds) ||
                            ds.recordCount() != expected[item])
                            state.SkipWithError("GetDATA failed");
                        // Only table 3 has a second statement; its rows are fetched but not
                        // counted, unlike the switch's check.
                        if (statements.size() > 1 &&
                            !G_UniDataIF->GetDATA(u16(statements.at(1)), &detail))
                            state.SkipWithError("GetDATA of the detail failed");
                    }
                    state.counters["rows"] = expected[item];
                })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(2.0);
        }
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
    }
    // The same order as BenchServices' destructor: disconnect, clear the pointer in uniState, then
    // release the services.
    G_UniDataIF->UniFree();
    kvl::uniState().com = nullptr;
    kvl::plugin::releaseServices();
    return 0;
}
