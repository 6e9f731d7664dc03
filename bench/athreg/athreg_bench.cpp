// Saving 1,000 marked athletes through the form against the mariadb client running the same
// statements from a file in one transaction; loading 5,000 athletes through "确定" against
// GetDATA of the same rows.

#include "AthleteSql.h"
#include "CommonInterface.h"
#include "F_Common.h"
#include "UniIterface.h"
#include "athreg_Form.h"
#include "choicecombobox.h"
#include "dataset.h"
#include "formbench.h"
#include "lookupcombobox.h"
#include "markrows.h"
#include "savebench.h"
#include "utf16text.h"

#include <benchmark/benchmark.h>

using kvl::u16;
using kvl::plugin::G_UniDataIF;

namespace {

constexpr int SaveRows = 1000;
constexpr int LoadRows = 5000;
// Given to SetKVLID at sign-on; loadMeet and saveScript write the same value as a literal 9001, so
// all three must change together.
constexpr qint64 Meet = 9001;

bool run(const QString &sql)
{
    return G_UniDataIF->DoSQL(u16(sql));
}

// Settings, one unit, a level of 1,000 athletes to save and one of 5,000 to load.
bool loadMeet()
{
    // Every later statement is chained with ok &&, so after the first failure no more SQL is sent
    // and loadMeet returns false.
    bool ok = run(QStringLiteral(
        "INSERT INTO kvl_dict (category, code, lemma, memo) VALUES ('set','102005','1',''),"
        "('set','102018','0',''),('set','102019','0',''),('set','102022','0',''),"
        "('set','102023','',''),('set','102026','1',''),('set','102020','1',''),"
        "('set','102006','0',''),('set','102007','3',''),('set','102027','0',''),"
        "('set','102028','0',''),('set','102029','0',''),('set','102033','1',''),"
        "('set','102012','4','')"));
    // Level 1 is named 'save' and level 2 'load'; confirm finds them by these names, and each
    // athlete row points back to its level through FN_YDY_JBID.
    ok = ok && run(QStringLiteral("INSERT INTO kvl_csjbb (FN_ID, FN_KVL_ID, FN_XMLB_ID, "
                                  "FC_CSJB_NAME, FN_JB_DM) VALUES (1, 9001, 1, 'save', 1), "
                                  "(2, 9001, 1, 'load', 2)"));
    for (int level = 1; level <= 2 && ok; ++level) {
        const int rows = level == 1 ? SaveRows : LoadRows;
        QString sql;
        for (int i = 0; i < rows; ++i) {
            if (sql.isEmpty())
                sql = QStringLiteral("INSERT INTO kvl_ydyb (FN_ID, FN_KVL_ID, FN_XMLB_ID, "
                                     "FC_YDY_ID, FN_YDY_DWID, FN_YDY_DWH, FN_YDY_JBID, "
                                     "FN_YDY_JBH, FN_YDY_XBH, FC_YDY_XM, FD_YDY_CSR, FN_YDY_TZ, "
                                     "FC_YDY_BZ) VALUES ");
            else
                sql += u',';
            // The level prefix keeps ids apart: level 1 uses 100000 to 100999 and level 2 uses
            // 200000 to 204999.
            const int id = level * 100000 + i;
            // arg fills every %1 with the id, %2 with the id padded to six digits and both %3 with
            // the level; level 1 with i = 0 gives FN_ID 100000, FC_YDY_ID '100000' and the name
            // 运动员100000.
            sql += QStringLiteral("(%1, 9001, 1, '%2', 7, 1, %3, %3, 1, '运动员%1', "
                                  "'2008-01-02', 60.5, 'remark %1')")
                       .arg(id)
                       .arg(id, 6, 10, QLatin1Char('0'))
                       .arg(level);
            // Sending every 500 rows gives 2 statements for level 1 and 10 for level 2; the check
            // after the loop sends any remainder.
            if ((i + 1) % 500 == 0) {
                ok = ok && run(sql);
                sql.clear();
            }
        }
        if (!sql.isEmpty())
            ok = ok && run(sql);
    }
    return ok;
}

// Selects the level by its display text, sets the ydy_xb combo to its first entry and runs the
// ydy_qd handler; FormLoad5000 reads the result back through ClientDataSet1's record count.
void confirm(Tathreg_FM &form, const QString &level)
{
    form.ydy_jb_ComboBox->setCurrentIndex(form.ydy_jb_ComboBox->findText(level));
    form.ydy_xb_ComboBox->setCurrentIndex(0);
    form.ydy_qd_ButtonClick();
}

void markAll(Tathreg_FM &form)
{
    markAllRows(*form.ClientDataSet1);
    // The save action counts as successful only if clicking ydy_bc clears this flag again.
    form.If_bc_ydy = true;
}

// The save's statements for every row, as the client gets them from a file.
QByteArray saveScript(Tathreg_FM &form)
{
    // Built from the rows now in ClientDataSet1, so confirm must load the save level first; 1,000
    // rows give 1,000 DELETE and 1,000 INSERT lines inside one transaction.
    QByteArray script = "START TRANSACTION;\n";
    kvl::DataSet *ds = form.ClientDataSet1;
    for (ds->first(); !ds->eof(); ds->next()) {
        const QString id = ds->field(QStringLiteral("FN_ID")).asString();
        script += QStringLiteral("DELETE FROM kvl_ydyb WHERE FN_KVL_ID = 9001 AND FN_XMLB_ID = 1 "
                                 "AND FN_ID = %1;\n")
                      .arg(id)
                      .toUtf8();
        script += athreg::GetInsertSql(ds, 1, {}, {}).toUtf8() + ";\n";
    }
    script += "COMMIT;\n";
    return script;
}

} // namespace

int main(int argc, char **argv)
{
    FormBench bench(argc, argv, "bench_athreg");
    if (!bench.running())
        return bench.fail("the private server did not start");
    // The values 7 and 1 set here equal FN_YDY_DWID and FN_YDY_DWH, which loadMeet writes into
    // every athlete row.
    const bool signedOn = bench.signOn([](kvl::ComIF &com) {
        com.SetKVLID(Meet);
        com.SetBSXMLB(1);
        com.SetBHSize(4);
        com.SetCSDWID(7);
        com.SetCSDWBH(1);
        com.SetUserRole(1);
    });
    // loadMeet runs only if sign-on succeeded.
    if (!signedOn || !loadMeet())
        return bench.fail("the meet could not be written");
    {
        QWidget page;
        page.resize(1100, 700);
        auto *form = new Tathreg_FM(&page);
        form->create();
        form->shown();

        confirm(*form, QStringLiteral("save"));
        // The script is taken once; before each save the first lambda reloads and marks the 1,000
        // rows, and the second clicks ydy_bc and reports success when If_bc_ydy is false.
        const SaveBenchmarks saves(bench.params(), SaveRows, saveScript(*form),
                                   {[&] {
                                        confirm(*form, QStringLiteral("save"));
                                        markAll(*form);
                                    },
                                    [&] {
                                        form->ydy_bc_ButtonClick();
                                        return !form->If_bc_ydy;
                                    }});
        benchmark::RegisterBenchmark("FormLoad5000",
                                     [&](benchmark::State &state) {
                                         for (auto _ : state) {
                                             confirm(*form, QStringLiteral("load"));
                                             if (form->ClientDataSet1->recordCount() != LoadRows)
                                                 state.SkipWithError("the list did not load");
                                         }
                                         state.counters["rows"] = LoadRows;
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(3.0);
        // The values 7 and 2 equal the unit id in every row and the FN_ID of the load level that
        // FormLoad5000 selects.
        const QString list = athreg::GetAthleteListSql(
            1, {QStringLiteral("7"), QStringLiteral("2"), QStringLiteral("1")});
        benchmark::RegisterBenchmark("GetDATA5000",
                                     [&](benchmark::State &state) {
                                         for (auto _ : state) {
                                             // A fresh DataSet each iteration puts its
                                             // construction and destruction inside the timing,
                                             // while the form reuses ClientDataSet1.
                                             kvl::DataSet ds;
                                             if (!G_UniDataIF->GetDATA(u16(list), &ds) ||
                                                 ds.recordCount() != LoadRows)
                                                 state.SkipWithError("GetDATA failed");
                                         }
                                         state.counters["rows"] = LoadRows;
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(3.0);

        // Runs and shuts down the benchmarks before page leaves scope, since the registered
        // lambdas hold references to form.
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    return 0;
}
