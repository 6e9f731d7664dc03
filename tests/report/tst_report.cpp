#include "CommonInterfaceRealization.h"
#include "ReportCatalog.h"
#include "ReportDocument.h"
#include "ReportQuery.h"
#include "UniIterfaceRealization.h"
#include "dialogs.h"
#include "reportentry.h"
#include "testdb.h"

#include <QLibrary>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace kvl::report;

namespace {

const char16_t *u16(const QString &s)
{
    return reinterpret_cast<const char16_t *>(s.utf16());
}

kvl::MySqlParams paramsOf(const kvltest::DbSettings &s)
{
    return {s.host, s.user, s.password, s.database, QString::number(s.port)};
}

QString squeezed(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s+")));
    return text;
}

// The text of a PDF as poppler's pdftotext reads it, in reading order, without any white
// space (the tool spaces a layout out as it sees fit).
QString pdfText(const QString &file)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return {};
    return squeezed(QString::fromUtf8(tool.readAllStandardOutput()));
}

// Closes the print preview as soon as it is shown; remembers its title.
void closePreviewSoon(QString *title)
{
    QTimer::singleShot(0, [title] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *preview = qobject_cast<QPrintPreviewDialog *>(w); preview && w->isVisible()) {
                *title = preview->windowTitle();
                preview->reject();
            }
    });
}

} // namespace

class TestReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void reportsToPdf_data();
    void reportsToPdf();
    void unknownCodes_data();
    void unknownCodes();
    void emptyReport();
    void failedQuery();
    void manyRowsRunOverPages();
    void libraryEntries();

private:
    void newComIF(qint64 meet = 201, std::int32_t category = 1);

    kvltest::DbSettings m_settings;
    std::unique_ptr<kvltest::TestDb> m_db;
    kvl::ComPtr<kvl::UniDataIF> m_uni;
    kvl::ComPtr<kvl::ComIF> m_com;
    kvl::TCommonData *m_common = nullptr;
    QTemporaryDir m_out;
};

void TestReport::initTestCase()
{
    QVERIFY(m_out.isValid());
    m_settings = kvltest::TestDb::freshDatabase(QStringLiteral("kvl_report_test"));
    m_db = std::make_unique<kvltest::TestDb>(m_settings.database);
    m_db->execScript(QStringLiteral(
        // Staff: two of the signed-on unit, one of another unit, one of another meet.
        "INSERT INTO kvl_hwryb (FN_KVL_ID,FN_XMLB_ID,FN_DW_ID,FN_ID,FC_ZM,FC_XM,FN_XB,FN_JR,"
        "FC_WW_XM,FC_LXDZ,FCLXDH,FN_YB) VALUES "
        "(201,1,5001,1,'领队','张建国',1,0,'Zhang Jianguo','城东路1号','010-12345678',100010),"
        "(201,1,5001,2,'教练','李梅',0,1,'','城东路2号','010-87654321',100011),"
        "(201,1,5002,3,'领队','王外人',1,0,'','','',0),"
        "(202,1,5001,4,'队医','赵别会',1,0,'','','',0);"
        // Results: one group of the men's 100 m, a result of category 2 that must not show.
        "INSERT INTO kvl_csjbb (FN_ID,FN_KVL_ID,FN_XMLB_ID,FC_CSJB_NAME) VALUES "
        "(8001,201,1,'甲组');"
        "INSERT INTO kvl_csbsxmb (FN_ID,FN_KVL_ID,FN_XMLB_ID,FC_CSXM_NAME,FN_CSXM_DM) VALUES "
        "(9001,201,1,'男子100米',3101);"
        "INSERT INTO kvl_csdwb (FN_ID,FN_KVL_ID,FC_CSDW_NAME,FN_CSDW_BH,FN_IF_BM) VALUES "
        "(5001,201,'东城区代表队',1,1),(5002,201,'西城区代表队',2,1);"
        "INSERT INTO kvl_bsfz (FN_ID,FN_KVL_ID,FN_XMLB_ID,FN_CSJB_ID,FN_XB_ID,FN_CSXM_ID,FN_SC,"
        "FN_ZSC,FN_BS_FZ,FN_ZLS,FN_fzzl) VALUES (7001,201,1,8001,1,3101,1,2,1,0,1);"
        "INSERT INTO kvl_bscj (FN_ID,FN_KVL_ID,FN_XMLB_ID,FN_CSFZ_ID,FN_DW_ID,FN_DW_BH,FC_DW_MC,"
        "FN_YDY_ID1,FC_YDY_BH1,FC_YDY_XM,FN_FZ_BH,FN_BSLS,FC_BS_CJ,FD_BSCJ,FN_BS_MC,FN_BS_FS,"
        "FN_BS_JF,FN_SFHS,FN_SF_DB,FC_JLMC) VALUES "
        "(6001,201,1,7001,5001,1,'东城区代表队',4001,'0105','刘翔宇',1,0,'10.85*1',10.85,1,9,9,0,0,"
        "'市纪录'),"
        "(6002,201,1,7001,5002,2,'西城区代表队',4002,'0207','陈飞',1,0,'11.02',11.02,2,7,7,0,0,''),"
        "(6003,201,2,7001,5002,2,'西城区代表队',4003,'0208','周棋手',1,0,'3',3,1,0,0,1,0,'');"
        // Tallies.
        "INSERT INTO kvl_ttzfb1 (FN_ID,FN_KVL_ID,FN_XMLB_ID,FC_dwmc,FN_pjljf,FN_BSF,FN_JJF,FN_JFHJ,"
        "FN_zfmc,FN_JF) VALUES (1,201,1,'西城区代表队',0,98,0,98,2,0),"
        "(2,201,1,'东城区代表队',3,117.5,0,120.5,1,0),(3,202,1,'别的运动会队',0,1,0,1,1,0);"
        "INSERT INTO kvl_ttzfb2 (FN_ID,FN_KVL_ID,FN_XMLB_ID,FN_tjfzbh,FC_tjzffz,FC_dwmc,FN_BSF,"
        "FN_JJF,FN_JFHJ,FN_pjljf,FN_zfmc,FN_JF) VALUES "
        "(1,201,1,2,'乙组团体','东城区代表队',40,0,40,0,1,0),"
        "(2,201,1,1,'甲组团体','西城区代表队',55,0,55,0,1,0);"
        "INSERT INTO kvl_ttzfb3 (FN_ID,FN_KVL_ID,FN_XMLB_ID,FN_tjfzbh,FC_tjzffz,FC_dwmc,FN_nxjf,"
        "FN_fxjf,FN_xmjfxj,FN_nxjlf,FN_fxjlf,FN_jljfxj,FN_JJF,FN_JFHJ,FN_zfmc,FN_JF) VALUES "
        "(1,201,1,1,'甲组团体','东城区代表队',30,25,55,3,0,3,0,58,1,0);"
        "INSERT INTO kvl_ttzfb5 (FN_ID,FN_KVL_ID,FN_XMLB_ID,FN_tjfzbh,FC_tjzffz,FN_zfmc,FC_dwmc,"
        "FN_jps,FN_yps,FN_tps,FN_jpzs,FN_bsf,FN_jjf,FN_ttzf,FN_pjls,FN_JF) VALUES "
        "(1,201,1,1,'甲组团体',1,'东城区代表队',5,3,2,10,117.5,0,120.5,1,0),"
        "(2,201,1,1,'甲组团体',2,'西城区代表队',4,6,1,11,98,0,98,0,0)"));
    m_uni = kvl::ComPtr<kvl::UniDataIF>(new kvl::TUniData);
    QVERIFY(kvl::ConnectUni(m_uni.get(), paramsOf(m_settings)));
    newComIF();
}

void TestReport::cleanupTestCase()
{
    m_com.reset();
    m_uni->UniFree();
    m_uni.reset();
}

void TestReport::newComIF(qint64 meet, std::int32_t category)
{
    m_common = new kvl::TCommonData;
    m_com = kvl::ComPtr<kvl::ComIF>(m_common);
    m_com->SetKVLID(meet);
    m_com->SetBSXMLB(category);
    m_com->SetCSDWID(5001);
    m_com->Setstring(u16(QStringLiteral("东城区代表队")), 6);
    m_com->Setstring(u16(QStringLiteral("第十届全民运动会")), 9);
    m_com->Setstring(u16(qEnvironmentVariable("KVL_APP_DIR") + QStringLiteral("/DLL/")), 5);
}

void TestReport::reportsToPdf_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QStringList>("order"); // texts that must come in this order

    QTest::newRow("staff list")
        << ReportStaffList << "会务人员名单"
        << QStringList{"张建国",  "领队", "010-12345678", "李梅", "参赛单位：东城区代表队",
                       "外文姓名"}
        << QStringList{"王外人", "赵别会"} << QStringList{"张建国", "李梅"};
    QTest::newRow("results list") << ReportResults << "比赛成绩单"
                                  << QStringList{"男子100米", "刘翔宇(0105)", "10.85",
                                                 "市纪录",    "甲组",         "陈飞(0207)"}
                                  << QStringList{"10.85*1", "周棋手"}
                                  << QStringList{"刘翔宇", "陈飞"};
    QTest::newRow("tally table 1")
        << ReportTally1 << "团体总分表一" << QStringList{"东城区代表队", "120.5", "单位名称"}
        << QStringList{"别的运动会队"} << QStringList{"东城区代表队", "西城区代表队"};
    QTest::newRow("tally table 2")
        << ReportTally2 << "团体总分表二" << QStringList{"甲组团体", "乙组团体", "55"}
        << QStringList{} << QStringList{"甲组团体", "西城区代表队", "乙组团体", "东城区代表队"};
    QTest::newRow("tally table 3")
        << ReportTally3 << "团体总分表三" << QStringList{"甲组团体", "东城区代表队", "58"}
        << QStringList{} << QStringList{};
    QTest::newRow("medal table") << ReportMedals << "奖牌榜"
                                 << QStringList{"金牌数", "东城区代表队", "西城区代表队"}
                                 << QStringList{} << QStringList{"东城区代表队", "西城区代表队"};
}

void TestReport::reportsToPdf()
{
    QFETCH(int, code);
    QFETCH(QString, title);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QFETCH(QStringList, order);

    const std::optional<ReportLayout> layout = reportLayout(code);
    QVERIFY(layout);
    const std::optional<ReportTable> table = loadReport(*layout, *m_com, *m_uni);
    QVERIFY(table);
    const QString pdf = m_out.filePath(QString::number(code) + QStringLiteral(".pdf"));
    QVERIFY(exportPdf(*table, pdf));
    const QString text = pdfText(pdf);
    QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
    QVERIFY2(text.contains(title), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("第十届全民运动会")));
    QVERIFY2(text.contains(QStringLiteral("第1页/共1页")), qPrintable(text));
    QVERIFY(text.contains(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    for (const QString &expected : std::as_const(present))
        QVERIFY2(text.contains(squeezed(expected)),
                 qPrintable(expected + QStringLiteral(" in\n") + text));
    for (const QString &unexpected : std::as_const(absent))
        QVERIFY2(!text.contains(squeezed(unexpected)), qPrintable(unexpected));
    qsizetype at = -1;
    for (const QString &next : std::as_const(order)) {
        const qsizetype found = text.indexOf(squeezed(next), at + 1);
        QVERIFY2(found > at, qPrintable(next + QStringLiteral(" out of order")));
        at = found;
    }
}

void TestReport::unknownCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("0") << 0;
    QTest::newRow("120013 between known codes") << 120013;
    QTest::newRow("120018") << 120018;
    QTest::newRow("negative") << -120001;
}

void TestReport::unknownCodes()
{
    QFETCH(int, code);
    QVERIFY(!reportLayout(code));
}

void TestReport::emptyReport()
{
    newComIF(999, 1); // a meet without rows
    const std::optional<ReportTable> table =
        loadReport(*reportLayout(ReportTally1), *m_com, *m_uni);
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 0);
    const QString pdf = m_out.filePath(QStringLiteral("empty.pdf"));
    QVERIFY(exportPdf(*table, pdf));
    const QString text = pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("团体总分表一")));
    QVERIFY(text.contains(QStringLiteral("无数据")));
    newComIF();
}

void TestReport::failedQuery()
{
    m_uni->UniFree();
    QVERIFY(!loadReport(*reportLayout(ReportStaffList), *m_com, *m_uni));
    QVERIFY(kvl::ConnectUni(m_uni.get(), paramsOf(m_settings)));
    QVERIFY(loadReport(*reportLayout(ReportStaffList), *m_com, *m_uni));
}

void TestReport::manyRowsRunOverPages()
{
    QString rows;
    for (int i = 0; i < 120; ++i)
        rows += QStringLiteral("%1(201,1,5003,%2,'领队','队员%3',1,0,'','','',0)")
                    .arg(i ? QStringLiteral(",") : QString())
                    .arg(1000 + i)
                    .arg(i, 3, 10, QLatin1Char('0'));
    m_db->exec(QStringLiteral("INSERT INTO kvl_hwryb (FN_KVL_ID,FN_XMLB_ID,FN_DW_ID,FN_ID,FC_ZM,"
                              "FC_XM,FN_XB,FN_JR,FC_WW_XM,FC_LXDZ,FCLXDH,FN_YB) VALUES ") +
               rows);
    m_com->SetCSDWID(5003);
    const std::optional<ReportTable> table =
        loadReport(*reportLayout(ReportStaffList), *m_com, *m_uni);
    m_com->SetCSDWID(5001);
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 120);
    const QString pdf = m_out.filePath(QStringLiteral("long.pdf"));
    QVERIFY(exportPdf(*table, pdf));
    const QString text = pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("队员000")));
    QVERIFY(text.contains(QStringLiteral("队员119")));
    const QRegularExpression foot(QStringLiteral("第(\\d+)页/共(\\d+)页"));
    int pages = 0;
    int total = 0;
    for (const auto &match : foot.globalMatch(text)) {
        ++pages;
        QCOMPARE(match.captured(1).toInt(), pages);
        total = match.captured(2).toInt();
    }
    QVERIFY(pages > 1);
    QCOMPARE(total, pages);
    QCOMPARE(text.count(QStringLiteral("共%1页").arg(pages)), pages);
}

void TestReport::libraryEntries()
{
    kvl::ScriptedDialogs dialogs;
    const std::uint32_t before = m_common->refCount();
    QLibrary lib(qEnvironmentVariable("KVL_APP_DIR") + QStringLiteral("/DLL/Report.so"));
    QVERIFY2(lib.load(), qPrintable(lib.errorString()));
    auto open = reinterpret_cast<TOpenDataModule>(lib.resolve(OpenDataModuleEntry));
    auto report = reinterpret_cast<TDoReport>(lib.resolve(DoReportEntry));
    auto close = reinterpret_cast<TCloseDataModule>(lib.resolve(CloseDataModuleEntry));
    QVERIFY(open && report && close);

    QCOMPARE(report(0, ReportTally1), 0); // not opened yet
    open(0, m_com.get(), nullptr, m_uni.get());
    QCOMPARE(m_common->refCount(), before + 1);

    QString shownTitle;
    closePreviewSoon(&shownTitle);
    QCOMPARE(report(0, 123456), 0);
    QCoreApplication::processEvents();
    QVERIFY(shownTitle.isEmpty()); // nothing was shown for an unknown code

    closePreviewSoon(&shownTitle);
    QCOMPARE(report(0, ReportMedals), 1);
    QCOMPARE(shownTitle, QStringLiteral("奖牌榜"));
    QVERIFY(dialogs.shown.isEmpty());

    QCOMPARE(close(), 1);
    QCOMPARE(m_common->refCount(), before);
    QCOMPARE(report(0, ReportMedals), 0);
    QVERIFY(lib.unload());
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
