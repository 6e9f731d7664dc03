// Saving 500 marked team rows through the form against the mariadb client running the same
// statements from a file in one transaction, in the same run; the ratio is printed at the end.

#include "CommonInterface.h"
#include "F_Common.h"
#include "TeamSql.h"
#include "UniIterface.h"
#include "dataset.h"
#include "formbench.h"
#include "markrows.h"
#include "ratioreporter.h"
#include "savebench.h"
#include "teamevt_Form.h"
#include "utf16text.h"

#include <benchmark/benchmark.h>

using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;

namespace {

constexpr int SaveRows = 500;
constexpr qint64 Meet = 9101;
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
    QString sql;
    for (int i = 0; i < SaveRows && ok; ++i) {
        sql += sql.isEmpty()
                   ? QStringLiteral("INSERT INTO kvl_ttxmb (FN_KVL_ID, FN_XMLB_ID, FN_DW_ID, "
                                    "FN_DW_BH, FC_DBD_MC, FN_JB_ID, FN_JB_BH, FN_XM_ID, FN_XM_DM, "
                                    "FC_TTBH, FC_TT_XM, FC_BMCJ, FC_ZHCJ, FC_ZGS_CJ, FD_ZGS_CJ, "
                                    "FN_XB, FN_ID, FN_SFZZ, FN_SFQR, FC_BZ) VALUES ")
                   : QStringLiteral(",");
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
    markAllRows(*form.TTXM_DS);
    form.If_data_change = true;
}

// The save's statements for every row, as the client gets them from a file.
QByteArray saveScript(Tteamevt_FM &form)
{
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

} // namespace

int main(int argc, char **argv)
{
    FormBench bench(argc, argv, "bench_teamevt");
    if (!bench.running())
        return bench.fail("the private server did not start");
    const bool signedOn = bench.signOn([](kvl::ComIF &com) {
        com.SetKVLID(Meet);
        com.SetBSXMLB(1);
        com.SetCSDWID(Unit);
        com.SetCSDWBH(1);
        com.SetUserRole(1);
    });
    if (!signedOn || !loadMeet())
        return bench.fail("the meet could not be written");
    {
        QWidget page;
        page.resize(1100, 700);
        auto *form = new Tteamevt_FM(&page);
        form->create();
        form->shown();
        if (form->TTXM_DS->recordCount() != SaveRows)
            return bench.fail("the team list did not load");

        const SaveBenchmarks saves(bench.params(), SaveRows, saveScript(*form),
                                   {[&] { markAll(*form); },
                                    [&] {
                                        form->ttxm_bc_ButtonClick();
                                        return !form->If_data_change;
                                    }});

        kvlbench::RatioReporter reporter(
            "bench_teamevt", {{"form save / client", saves.formName(), saves.clientName(), 1.5}});
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        form->If_data_change = false;
    }
    return 0;
}
