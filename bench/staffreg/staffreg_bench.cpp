// Saving 1,000 marked staff rows through the form against the mariadb client running the same
// statements from a file in one transaction, in the same run; the ratio is printed at the end.

#include "CommonInterface.h"
#include "F_Common.h"
#include "HWRY_Form.h"
#include "StaffSql.h"
#include "UniIterface.h"
#include "dataset.h"
#include "formbench.h"
#include "markrows.h"
#include "ratioreporter.h"
#include "savebench.h"
#include "utf16text.h"

#include <benchmark/benchmark.h>

using kvl::u16;
using kvl::plugin::fromServiceText;
using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;

namespace {

constexpr int SaveRows = 1000;
constexpr qint64 Meet = 9001;
constexpr qint64 Unit = 7;

bool loadStaff()
{
    QString sql;
    bool ok = true;
    for (int i = 0; i < SaveRows && ok; ++i) {
        if (sql.isEmpty())
            sql = QStringLiteral("INSERT INTO kvl_hwryb (FN_KVL_ID,FN_XMLB_ID,FN_DW_ID,FN_ID,FC_ZM,"
                                 "FC_XM,FN_XB,FN_JR,FC_WW_XM,FC_LXDZ,FCLXDH,FN_YB) VALUES ");
        else
            sql += u',';
        sql += QStringLiteral("(9001, 1, 7, %1, '教练员', '人员%1', %2, 0, 'Staff %1', "
                              "'江城市解放路%1号', '1390717%1', 430010)")
                   .arg(100000 + i)
                   .arg(i % 2);
        if ((i + 1) % 500 == 0) {
            ok = G_UniDataIF->DoSQL(u16(sql));
            sql.clear();
        }
    }
    return ok && (sql.isEmpty() || G_UniDataIF->DoSQL(u16(sql)));
}

void markAll(THWRY_FM &form)
{
    markAllRows(*form.CS_tDataSet);
    form.if_data_change = true;
}

// The save's statements for every row, as the client gets them from a file.
QByteArray saveScript(THWRY_FM &form)
{
    QByteArray script = "START TRANSACTION;\n";
    kvl::DataSet *ds = form.CS_tDataSet;
    for (ds->first(); !ds->eof(); ds->next()) {
        const QString id = ds->field(QStringLiteral("FN_ID")).asString();
        script += fromServiceText(G_ComIF->GetSXsql1(11, u"kvl_hwryb", u16(id))).toUtf8() + ";\n";
        script += staffreg::GetStaffInsertSql(*ds, 1).toUtf8() + ";\n";
    }
    script += "COMMIT;\n";
    return script;
}

} // namespace

int main(int argc, char **argv)
{
    FormBench bench(argc, argv, "bench_staffreg");
    if (!bench.running())
        return bench.fail("the private server did not start");
    const bool signedOn = bench.signOn([](kvl::ComIF &com) {
        com.SetKVLID(Meet);
        com.SetBSXMLB(1);
        com.SetCSDWID(Unit);
    });
    if (!signedOn || !loadStaff())
        return bench.fail("the staff rows could not be written");
    {
        QWidget page;
        page.resize(1100, 700);
        auto *form = new THWRY_FM(&page);
        form->create();
        form->shown();
        if (form->CS_tDataSet->recordCount() != SaveRows)
            return bench.fail("the list did not load");

        const SaveBenchmarks saves(bench.params(), SaveRows, saveScript(*form),
                                   {[&] { markAll(*form); },
                                    [&] {
                                        form->hw_bc_cxButtonClick();
                                        return !form->if_data_change;
                                    }});

        kvlbench::RatioReporter reporter(
            "bench_staffreg", {{"form save / client", saves.formName(), saves.clientName(), 1.5}});
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        form->if_data_change = false;
    }
    return 0;
}
