/*
 * Runs the report library against a database filled in initTestCase, through one shared UniDataIF
 * connection and a ComIF that selects the meet, category and unit. Most tests follow the same
 * path: take a layout by report code, add its tally columns, load the rows, then either export a
 * PDF and read it back with poppler's pdftotext and pdfinfo, or open the preview through
 * ReportModule. newComIF replaces the shared ComIF to switch meets, and tests switch back to meet
 * 201 right after loading so later tests see the default. doReport only returns once its preview
 * is closed, so the poll timer that closes the preview is started before the call.
 */
#include "CommonInterfaceRealization.h"
#include "ReportCatalog.h"
#include "ReportDocument.h"
#include "ReportModule.h"
#include "ReportPages.h"
#include "ReportPreview.h"
#include "ReportQuery.h"
#include "TallyColumns.h"
#include "UniIterfaceRealization.h"
#include "dataset.h"
#include "dialogs.h"
#include "processmemory.h"
#include "reportentry.h"
#include "testdb.h"

#include <QLabel>
#include <QLibrary>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace kvl::report;

namespace {

// The pointer points into s's own buffer, so it is only good while s lives and is not changed.
const char16_t *u16(const QString &s)
{
    return reinterpret_cast<const char16_t *>(s.utf16());
}

// MySqlParams takes the port as text, after host, user, password and database.
kvl::MySqlParams paramsOf(const kvltest::DbSettings &s)
{
    return {s.host, s.user, s.password, s.database, QString::number(s.port)};
}

// Expected texts go through this too, so "第1页 / 共1页" and "第1页/共1页" compare equal whatever spacing
// pdftotext chose.
QString squeezed(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s+")));
    return text;
}

// The text of a PDF as poppler's pdftotext reads it, in reading order, without any white
// space (the tool spaces a layout out as it sees fit).
// Pages are parted by form feeds.
QString rawPdfText(const QString &file)
{
    // The trailing "-" sends the text to standard output. A timeout, with two minutes allowed for
    // the big reports, or a non-zero exit gives an empty string, which callers check for.
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!tool.waitForFinished(120000) || tool.exitCode() != 0)
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput());
}

QString pdfText(const QString &file)
{
    return squeezed(rawPdfText(file));
}

// The text of each page.
QStringList pdfPages(const QString &file)
{
    // pdftotext ends each page with a form feed, which leaves a blank piece after the last one;
    // dropping it makes an n-page PDF give n entries, the same as pdfPageCount.
    QStringList pages = rawPdfText(file).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && squeezed(pages.last()).isEmpty())
        pages.removeLast();
    for (QString &page : pages)
        page = squeezed(page);
    return pages;
}

// -1 when pdfinfo fails or times out; 0 when no "Pages:" line is found, because toInt of an empty
// capture is 0.
int pdfPageCount(const QString &file)
{
    QProcess tool;
    tool.start(QStringLiteral("pdfinfo"), {file});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return -1;
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(QString::fromUtf8(tool.readAllStandardOutput())).captured(1).toInt();
}

// Found by name: the library's own copy of the preview class is not the test's.
QDialog *shownPreview()
{
    // Only a visible top-level dialog with that object name counts, so one that is hidden or
    // already rejected is passed over; the first match is returned.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *preview = qobject_cast<QDialog *>(w);
            preview && w->isVisible() && w->objectName() == QStringLiteral("ReportPreview"))
            return preview;
    return nullptr;
}

// Runs `check` on the print preview as soon as it is shown, then closes it.
void onPreview(std::function<void(QDialog *)> check)
{
    // The timer belongs to qApp so it outlives the caller and keeps firing every 10 ms inside the
    // preview's own event loop. A timer whose preview never shows keeps polling and takes the next
    // preview that does.
    auto *poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, check] {
        if (QDialog *preview = shownPreview()) {
            // Stopped before check runs: check may spin the event loop with qWait, and a running
            // timer would fire again on the same preview.
            poll->deleteLater();
            poll->stop();
            check(preview);
            // Rejecting the dialog ends its event loop, which lets the doReport call that opened
            // it return.
            preview->reject();
        }
    });
    poll->start();
}

// Closes the print preview as soon as it is shown; remembers its title.
void closePreviewSoon(QString *title)
{
    // If no preview shows, title is left as it was, which callers test with isEmpty.
    onPreview([title](QDialog *preview) { *title = preview->windowTitle(); });
}

// The script in initTestCase gives this meet one event with BigRows results, built from
// seq_1_to_24000; the two constants must agree with that table.
constexpr int BigMeet = 301;
constexpr int BigRows = 24000;

} // namespace

// QtTest runs the private slots in the order they are declared. The database rows added by one
// test stay for the tests after it, and so does the shared m_com.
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
    void eventCodeOfAnotherCategory();
    void resultsInTheMeetsOrder();
    void continuedUnitAtTheTopOfAPage();
    void tallyColumnsOfTheTables_data();
    void tallyColumnsOfTheTables();
    void failedGroupsReadFailsTheReport_data();
    void failedGroupsReadFailsTheReport();
    void bigReportPages();
    void bigReportPreview();
    void cancelledBuildShowsNothing();
    void printToFile_data();
    void printToFile();
    void printThatCannotStart();
    void libraryEntries();

private:
    // The defaults are the meet and category that most of the fixture rows use.
    void newComIF(qint64 meet = 201, std::int32_t category = 1);
    // Returns null for an unknown code, a failed tally-column read, or any outcome other than
    // Loaded, so callers only need QVERIFY(data).
    std::unique_ptr<ReportData> load(int code, qsizetype partRows = PartRows);

    kvltest::DbSettings m_settings;
    std::unique_ptr<kvltest::TestDb> m_db;
    kvl::ComPtr<kvl::UniDataIF> m_uni;
    kvl::ComPtr<kvl::ComIF> m_com;
    // Points at the object m_com holds; newComIF replaces both together.
    kvl::TCommonData *m_common = nullptr;
    // QTemporaryDir removes its folder when the test object is destroyed.
    QTemporaryDir m_out;
};

void TestReport::initTestCase()
{
    QVERIFY(m_out.isValid());
    m_settings = kvltest::TestDb::freshDatabase(QStringLiteral("kvl_report_test"));
    m_db = std::make_unique<kvltest::TestDb>(m_settings.database);
    // Meet 201 holds the staff, results and tallies the tests expect. Rows of meet 202, of unit
    // 5002 and of category 2 sit next to them so the reports can be shown to leave them out. Meet
    // 301 holds the 24000 results of the big-report tests.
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
        "(9001,201,1,'男子100米',3101),(9000,201,2,'中国象棋',3101);"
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
        "INSERT INTO kvl_dict (category,code,lemma,memo) VALUES ('set','102011','3','');"
        "INSERT INTO kvl_ttzfxm (FN_ID,FN_KVL_ID,FN_XMLB_ID,FN_tjfzbh,FC_fzm) VALUES "
        "(1,201,1,1,'甲组团体'),(2,201,1,2,'乙组团体'),(3,202,1,1,'别会分组');"
        "INSERT INTO kvl_ttzfb1 (FN_ID,FN_KVL_ID,FN_XMLB_ID,FC_dwmc,FN_pjljf,FN_BSF,FN_JJF,FN_JFHJ,"
        "FN_zfmc,FN_JF,FN_d1ms,FN_d2ms,FN_d3ms,FN_d4ms,FN_zf1,FN_zf2,FN_zf3) VALUES "
        "(1,201,1,'西城区代表队',0,98,0,98,2,0,4,5,6,7,61.5,36.5,0),"
        "(2,201,1,'东城区代表队',3,117.5,0,120.5,1,0,8,9,3,2,70.25,50.25,0),"
        "(3,202,1,'别的运动会队',0,1,0,1,1,0,0,0,0,0,0,0,0);"
        "INSERT INTO kvl_ttzfb2 (FN_ID,FN_KVL_ID,FN_XMLB_ID,FN_tjfzbh,FC_tjzffz,FC_dwmc,FN_BSF,"
        "FN_JJF,FN_JFHJ,FN_pjljf,FN_zfmc,FN_JF) VALUES "
        "(1,201,1,2,'乙组团体','东城区代表队',40,0,40,0,1,0),"
        "(2,201,1,1,'甲组团体','西城区代表队',55,0,55,0,1,0);"
        "INSERT INTO kvl_ttzfb3 (FN_ID,FN_KVL_ID,FN_XMLB_ID,FN_tjfzbh,FC_tjzffz,FC_dwmc,FN_nxjf,"
        "FN_fxjf,FN_xmjfxj,FN_nxjlf,FN_fxjlf,FN_jljfxj,FN_JJF,FN_JFHJ,FN_zfmc,FN_JF) VALUES "
        "(1,201,1,1,'甲组团体','东城区代表队',30,25,55,3,0,3,0,58,1,0),"
        "(2,201,1,1,'甲组团体','西城区代表队',20,21,41,0,2,2,0,43,2,0);"
        "INSERT INTO kvl_ttzfb4 (FN_ID,FN_KVL_ID,FN_XMLB_ID,FN_ttzfb_id,FC_xm_mc,FN_xmmjf,FN_xmfjf,"
        "FN_xmjfxj,FN_jlmjf,FN_jlfjf,FN_jljfxj,FN_jfhj) VALUES "
        "(1,201,1,1,'男子跳高',17,0,17,3,0,3,20),(2,201,1,1,'女子铅球',13,25,38,0,0,0,38),"
        "(3,201,1,2,'男子跳远',20,21,41,0,2,2,43),(4,202,1,1,'别会项目',1,1,2,0,0,0,2);"
        "INSERT INTO kvl_ttzfb5 (FN_ID,FN_KVL_ID,FN_XMLB_ID,FN_tjfzbh,FC_tjzffz,FN_zfmc,FC_dwmc,"
        "FN_jps,FN_yps,FN_tps,FN_jpzs,FN_bsf,FN_jjf,FN_ttzf,FN_pjls,FN_JF) VALUES "
        "(1,201,1,1,'甲组团体',1,'东城区代表队',5,3,2,10,117.5,0,120.5,1,0),"
        "(2,201,1,1,'甲组团体',2,'西城区代表队',4,6,1,11,98,0,98,0,0);"
        // A big meet: one event, its results placed 1 on.
        "INSERT INTO kvl_csjbb (FN_ID,FN_KVL_ID,FN_XMLB_ID,FC_CSJB_NAME) VALUES "
        "(8301,301,1,'乙组');"
        "INSERT INTO kvl_csbsxmb (FN_ID,FN_KVL_ID,FN_XMLB_ID,FC_CSXM_NAME,FN_CSXM_DM) VALUES "
        "(9301,301,1,'男子跳远',3201);"
        "INSERT INTO kvl_bsfz (FN_ID,FN_KVL_ID,FN_XMLB_ID,FN_CSJB_ID,FN_XB_ID,FN_CSXM_ID,FN_SC,"
        "FN_ZSC,FN_BS_FZ,FN_ZLS,FN_fzzl) VALUES (7301,301,1,8301,1,3201,1,1,1,0,1);"
        "INSERT INTO kvl_bscj (FN_ID,FN_KVL_ID,FN_XMLB_ID,FN_CSFZ_ID,FN_DW_ID,FN_DW_BH,FC_DW_MC,"
        "FN_YDY_ID1,FC_YDY_BH1,FC_YDY_XM,FN_FZ_BH,FN_BSLS,FC_BS_CJ,FD_BSCJ,FN_BS_MC,FN_BS_FS,"
        "FN_BS_JF,FN_SFHS,FN_SF_DB,FC_JLMC) SELECT 100000 + seq,301,1,7301,5001,1,'东城区代表队',"
        "seq,LPAD(seq,5,'0'),CONCAT('选手',LPAD(seq,5,'0')),1,0,'5.20',5.2,seq,1,1,0,0,'' "
        "FROM seq_1_to_24000"));
    // This one connection is used by every test; failedQuery drops it and connects again.
    m_uni = kvl::ComPtr<kvl::UniDataIF>(new kvl::TUniData);
    QVERIFY(kvl::ConnectUni(m_uni.get(), paramsOf(m_settings)));
    newComIF();
}

// The ComIF is released first; the connection is freed before the test's reference to the uni
// object is dropped.
void TestReport::cleanupTestCase()
{
    m_com.reset();
    m_uni->UniFree();
    m_uni.reset();
}

// Unit 5001 is set on every call, so tests that need another unit set it themselves and set it
// back. The DLL folder comes from KVL_APP_DIR, which must be set in the environment.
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

std::unique_ptr<ReportData> TestReport::load(int code, qsizetype partRows)
{
    // Follows the same order a report uses: the layout by code, then its tally columns, then the
    // rows read in parts of partRows.
    std::optional<ReportLayout> layout = reportLayout(code);
    if (!layout)
        return nullptr;
    if (!addTallyColumns(*layout, *m_com, *m_uni))
        return nullptr;
    std::unique_ptr<ReportData> data;
    if (loadReport(*layout, *m_com, *m_uni, data, {}, partRows) != LoadOutcome::Loaded)
        return nullptr;
    return data;
}

void TestReport::reportsToPdf_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QStringList>("order"); // texts that must come in this order

    // Absent rows come from unit 5002 and from meet 202; the order row checks that the two staff
    // of unit 5001 keep their order.
    QTest::newRow("staff list")
        << ReportStaffList << "会务人员名单"
        << QStringList{"张建国",  "领队", "010-12345678", "李梅", "参赛单位：东城区代表队",
                       "外文姓名"}
        << QStringList{"王外人", "赵别会"} << QStringList{"张建国", "李梅"};
    // The stored result text carries a "*1" suffix, which must print as the bare time; the
    // category-2 result must not show.
    QTest::newRow("results list") << ReportResults << "比赛成绩单（本届运动会全部成绩）"
                                  << QStringList{"男子100米", "刘翔宇(0105)", "10.85",
                                                 "市纪录",    "甲组",         "陈飞(0207)"}
                                  << QStringList{"10.85*1", "周棋手"}
                                  << QStringList{"刘翔宇", "陈飞"};
    // The meet-202 tally row must not leak into meet 201's table.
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

    // Parts of one row: the parts join up in report order.
    const std::unique_ptr<ReportData> data = load(code, 1);
    QVERIFY(data);
    const QString pdf = m_out.filePath(QString::number(code) + QStringLiteral(".pdf"));
    QVERIFY(exportPdf(*data, pdf));
    const QString text = pdfText(pdf);
    QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
    QVERIFY2(text.contains(title), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("第十届全民运动会")));
    // Every report here fits on one page, so the footer reads page 1 of 1.
    QVERIFY2(text.contains(QStringLiteral("第1页/共1页")), qPrintable(text));
    // The print date is today's, in yyyy-MM-dd form.
    QVERIFY(text.contains(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    for (const QString &expected : std::as_const(present))
        QVERIFY2(text.contains(squeezed(expected)),
                 qPrintable(expected + QStringLiteral(" in\n") + text));
    for (const QString &unexpected : std::as_const(absent))
        QVERIFY2(!text.contains(squeezed(unexpected)), qPrintable(unexpected));
    // at starts at -1 so the first text may sit at index 0. Each next text is searched after the
    // previous hit, and a miss gives -1, which fails found > at.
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
    // The row name says this code lies between codes reportLayout knows; it still must give no
    // layout.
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
    // Meet 999 has no rows in any table.
    newComIF(999, 1); // a meet without rows
    const std::unique_ptr<ReportData> data = load(ReportTally1);
    QVERIFY(data);
    // A report with no rows still loads; it is not a failure.
    QCOMPARE(data->mainLineCount(), 0);
    const QString pdf = m_out.filePath(QStringLiteral("empty.pdf"));
    QVERIFY(exportPdf(*data, pdf));
    const QString text = pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("团体总分表一")));
    // The empty table still prints its title and the no-data text.
    QVERIFY(text.contains(QStringLiteral("无数据")));
    // Back to meet 201 for the tests after this one.
    newComIF();
}

void TestReport::failedQuery()
{
    std::unique_ptr<ReportData> data;
    // With the connection freed, the staff query must report Failed and leave data null.
    m_uni->UniFree();
    QCOMPARE(loadReport(*reportLayout(ReportStaffList), *m_com, *m_uni, data), LoadOutcome::Failed);
    QVERIFY(!data);
    // Connecting again restores the connection the later tests use, and the same call then loads.
    QVERIFY(kvl::ConnectUni(m_uni.get(), paramsOf(m_settings)));
    QCOMPARE(loadReport(*reportLayout(ReportStaffList), *m_com, *m_uni, data), LoadOutcome::Loaded);
    QVERIFY(data);
}

void TestReport::manyRowsRunOverPages()
{
    QString rows;
    // Unit 5003 gets 120 staff. arg(i, 3, 10, '0') pads the number to three digits, so i = 7 gives
    // 队员007. Only the first value has no leading comma.
    for (int i = 0; i < 120; ++i)
        rows += QStringLiteral("%1(201,1,5003,%2,'领队','队员%3',1,0,'','','',0)")
                    .arg(i ? QStringLiteral(",") : QString())
                    .arg(1000 + i)
                    .arg(i, 3, 10, QLatin1Char('0'));
    m_db->exec(QStringLiteral("INSERT INTO kvl_hwryb (FN_KVL_ID,FN_XMLB_ID,FN_DW_ID,FN_ID,FC_ZM,"
                              "FC_XM,FN_XB,FN_JR,FC_WW_XM,FC_LXDZ,FCLXDH,FN_YB) VALUES ") +
               rows);
    // The unit is set back straight after load, before any QVERIFY can end the test early and
    // leave it changed.
    m_com->SetCSDWID(5003);
    const std::unique_ptr<ReportData> data = load(ReportStaffList);
    m_com->SetCSDWID(5001);
    QVERIFY(data);
    QCOMPARE(data->mainLineCount(), 120);
    const QString pdf = m_out.filePath(QStringLiteral("long.pdf"));
    QVERIFY(exportPdf(*data, pdf));
    const QString text = pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("队员000")));
    QVERIFY(text.contains(QStringLiteral("队员119")));
    // On every page the first number must count 1, 2, 3… and the second must equal the final page
    // count.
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
    // The total appears once on each page, never on a page that shows another total.
    QCOMPARE(text.count(QStringLiteral("共%1页").arg(pages)), pages);
}

void TestReport::eventCodeOfAnotherCategory()
{
    // Category 2 uses the code of 男子100米 for another event: every result stays one line
    // with its own category's event name.
    const std::unique_ptr<ReportData> data = load(ReportResults);
    QVERIFY(data);
    QCOMPARE(data->mainLineCount(), 2);
    // Each line's first cell is the category-1 event name, never the category-2 event that shares
    // its code.
    for (const ReportData::Line &line : data->lines())
        QCOMPARE(data->cell(line, 0), QStringLiteral("男子100米"));
    const QString pdf = m_out.filePath(QStringLiteral("reused-code.pdf"));
    QVERIFY(exportPdf(*data, pdf));
    const QString text = pdfText(pdf);
    QVERIFY2(!text.contains(QStringLiteral("中国象棋")), qPrintable(text));
    // Each result appears once: a shared code must not duplicate a line.
    QCOMPARE(text.count(QStringLiteral("刘翔宇(0105)")), 1);
    QCOMPARE(text.count(QStringLiteral("陈飞(0207)")), 1);
}

void TestReport::resultsInTheMeetsOrder()
{
    // Events numbered as the meet runs them, their names sorting otherwise as text; levels
    // without numbers or codes, named with numbers: one result of each event at each level.
    m_db->execScript(QStringLiteral(
        "INSERT INTO kvl_csbsxmb (FN_ID,FN_KVL_ID,FN_XMLB_ID,FC_CSXM_NAME,FN_CSXM_DM,FN_CSXM_BH) "
        "VALUES (9501,203,1,'1500米',4103,3),(9502,203,1,'200米',4102,2),"
        "(9503,203,1,'100米',4101,1);"
        "INSERT INTO kvl_csjbb (FN_ID,FN_KVL_ID,FN_XMLB_ID,FC_CSJB_NAME) VALUES "
        "(8501,203,1,'甲10组'),(8502,203,1,'甲2组'),(8503,203,1,'甲1组');"
        "INSERT INTO kvl_bsfz (FN_ID,FN_KVL_ID,FN_XMLB_ID,FN_CSJB_ID,FN_XB_ID,FN_CSXM_ID,FN_SC,"
        "FN_ZSC,FN_BS_FZ,FN_ZLS,FN_fzzl) SELECT 7500 + L.seq * 10 + E.seq,203,1,8500 + L.seq,1,"
        "4100 + E.seq,1,1,1,0,1 FROM seq_1_to_3 L JOIN seq_1_to_3 E;"
        "INSERT INTO kvl_bscj (FN_ID,FN_KVL_ID,FN_XMLB_ID,FN_CSFZ_ID,FN_DW_ID,FC_YDY_XM,FC_YDY_BH1,"
        "FN_FZ_BH,FC_BS_CJ,FD_BSCJ,FN_BS_MC) SELECT 6500 + seq,203,1,seq,5001,'选手','01',1,'1',"
        "1,1 FROM seq_7511_to_7533 WHERE seq MOD 10 BETWEEN 1 AND 3"));
    newComIF(203);
    const std::unique_ptr<ReportData> data = load(ReportResults);
    newComIF();
    QVERIFY(data);
    QStringList order;
    for (const ReportData::Line &line : data->lines())
        if (line.kind == ReportData::LineKind::Main)
            order << data->cell(line, 0) + QLatin1Char('/') + data->cell(line, 2);
    QStringList expected;
    // Events come in numbered order 1, 2, 3, where plain text would put 1500米 before 200米. Levels
    // come as 1, 2, 10, where plain text would put 甲10组 first.
    for (const char *event : {"100米", "200米", "1500米"})
        for (const char *level : {"甲1组", "甲2组", "甲10组"})
            expected << QString::fromUtf8(event) + QLatin1Char('/') + QString::fromUtf8(level);
    QCOMPARE(order, expected);
}

// Table 3 with units of many event lines: a page that starts inside a unit's event lines
// repeats its tally group and the unit's line above them, marked as continued; other pages
// repeat nothing, and every event line is printed once.
void TestReport::continuedUnitAtTheTopOfAPage()
{
    // Units 11 and 12 get 80 event lines each and unit 13 gets five, 165 in all, so a unit's lines
    // run past page breaks.
    m_db->execScript(QStringLiteral(
        "INSERT INTO kvl_ttzfb3 (FN_ID,FN_KVL_ID,FN_XMLB_ID,FN_tjfzbh,FC_tjzffz,FC_dwmc,FN_JFHJ,"
        "FN_zfmc,FN_JF) VALUES (11,204,1,1,'甲组团体','东城区代表队',90,1,0),"
        "(12,204,1,1,'甲组团体','西城区代表队',80,2,0),(13,204,1,2,'乙组团体','南城区代表队',70,1,"
        "0);"
        "INSERT INTO kvl_ttzfb4 (FN_ID,FN_KVL_ID,FN_XMLB_ID,FN_ttzfb_id,FC_xm_mc,FN_xmmjf) "
        "SELECT 1000 + seq,204,1,IF(seq <= 80,11,IF(seq <= 160,12,13)),"
        "CONCAT('项目',LPAD(seq,3,'0')),1 FROM seq_1_to_165"));
    newComIF(204);
    const std::unique_ptr<ReportData> data = load(ReportTally3);
    newComIF();
    QVERIFY(data);
    // Built from the same page layout the export uses, so its page split can be compared with the
    // PDF page by page.
    const ReportPages pages(*data, reportPageLayout(*data));
    QVERIFY(pages.pageCount() > 3);
    const QString pdf = m_out.filePath(QStringLiteral("continued.pdf"));
    QVERIFY(exportPdf(*data, pdf));
    const QStringList text = pdfPages(pdf);
    QCOMPARE(text.size(), pages.pageCount());
    const auto &lines = data->lines();
    int continued = 0;
    for (int p = 0; p < pages.pageCount(); ++p) {
        const auto [first, last] = pages.pageLines(p);
        const auto [heading, main] = pages.continuedLines(p);
        const QString &page = text.at(p);
        // A page that begins on a Detail line starts inside a unit; any other page must carry no
        // continued mark.
        if (lines[first].kind != ReportData::LineKind::Detail) {
            QVERIFY2(!page.contains(ContinuedMark), qPrintable(page));
            continue;
        }
        ++continued;
        // continuedLines gives the index of the group heading and of the unit's main line to
        // repeat; NoLine means none.
        QVERIFY(heading != ReportPages::NoLine && main != ReportPages::NoLine);
        const QString group = data->heading(lines[heading]) + ContinuedMark;
        const QString unit = data->cell(lines[main], 0) + ContinuedMark;
        const QString event = data->cell(lines[first], 0);
        // On the page the group comes first, then the unit, then the first event line.
        QVERIFY2(page.indexOf(group) >= 0 && page.indexOf(group) < page.indexOf(unit) &&
                     page.indexOf(unit) < page.indexOf(event),
                 qPrintable(group + QLatin1Char(' ') + unit + QStringLiteral(" in\n") + page));
    }
    // At least two pages must start inside a unit.
    QVERIFY(continued >= 2);
    const QString all = text.join(QString());
    // Only the heading and unit lines are repeated: every event line is printed exactly once
    // across all pages.
    for (int e = 1; e <= 165; ++e)
        QCOMPARE(all.count(QStringLiteral("项目%1").arg(e, 3, 10, QLatin1Char('0'))), 1);
}

void TestReport::tallyColumnsOfTheTables_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("order"); // texts that must come in this order
    QTest::addColumn<QStringList>("absent");

    // Table 1: the group score columns captioned with the tally groups of the meet, then the
    // three place columns setting 102011 asks for; rows as the table orders them.
    QTest::newRow("table 1") << ReportTally1 << QStringList{"纪录分",
                                                            "甲组团体",
                                                            "乙组团体",
                                                            "第一名",
                                                            "第二名",
                                                            "第三名",
                                                            "东城区代表队",
                                                            "120.5",
                                                            "70.25",
                                                            "50.25",
                                                            "8",
                                                            "9",
                                                            "3",
                                                            "西城区代表队",
                                                            "61.5",
                                                            "36.5",
                                                            "4",
                                                            "5",
                                                            "6"}
                             << QStringList{"第四名", "别会分组", "别的运动会队"};
    QTest::newRow("table 2") << ReportTally2
                             << QStringList{"第一名", "第二名", "第三名", "甲组团体",
                                            "西城区代表队"}
                             << QStringList{"第四名"};
    // Table 3: each unit followed by its events, with the bands of the table.
    QTest::newRow("table 3")
        << ReportTally3
        << QStringList{"比赛项目分",   "其中破纪录分", "甲组团体", "东城区代表队", "55", "58",
                       "男子跳高",     "17",           "女子铅球", "13",           "25", "38",
                       "西城区代表队", "男子跳远",     "20",       "21",           "41"}
        << QStringList{"别会项目"};
}

// The expected texts are not squeezed here; none of them contains white space.
void TestReport::tallyColumnsOfTheTables()
{
    QFETCH(int, code);
    QFETCH(QStringList, order);
    QFETCH(QStringList, absent);

    const std::unique_ptr<ReportData> data = load(code);
    QVERIFY(data);
    const QString pdf = m_out.filePath(QStringLiteral("tally-%1.pdf").arg(code));
    QVERIFY(exportPdf(*data, pdf));
    const QString text = pdfText(pdf);
    qsizetype at = -1;
    for (const QString &next : std::as_const(order)) {
        const qsizetype found = text.indexOf(next, at + 1);
        QVERIFY2(found > at, qPrintable(next + QStringLiteral(" out of order in\n") + text));
        at = found;
    }
    for (const QString &unexpected : std::as_const(absent))
        QVERIFY2(!text.contains(unexpected), qPrintable(unexpected));
}

// A report of many pages: as many pages as the feet say, every row once, in order, the first
// rows on the first page and the last on the last; the memory beyond the rows stays small.
// Table 1 without its groups' columns would print as if the meet had no groups: a groups' read
// that failed, also one the server broke off after its columns, fails the report.
void TestReport::failedGroupsReadFailsTheReport_data()
{
    QTest::addColumn<bool>("afterColumns"); // false: the table gone, the query fails at once
    QTest::newRow("the query fails") << false;
    QTest::newRow("the server breaks the groups off after their columns") << true;
}

void TestReport::failedGroupsReadFailsTheReport()
{
    QFETCH(bool, afterColumns);
    kvl::ScriptedDialogs dialogs;
    ReportModule module(0, m_com.get(), nullptr, m_uni.get());
    // The guard puts the table back even when a failed check ends the test early, so the later
    // tests find it.
    m_db->exec(QStringLiteral("RENAME TABLE kvl_ttzfxm TO kvl_ttzfxm_away"));
    const auto putBack = [this] {
        m_db->exec(QStringLiteral("DROP VIEW IF EXISTS kvl_ttzfxm"));
        m_db->exec(QStringLiteral("RENAME TABLE kvl_ttzfxm_away TO kvl_ttzfxm"));
    };
    auto restore = qScopeGuard(putBack);
    if (afterColumns) {
        // Each row's value raises an error: the columns are sent, the rows never come.
        m_db->exec(QStringLiteral("CREATE OR REPLACE FUNCTION kvl_broken() RETURNS INT NOT "
                                  "DETERMINISTIC "
                                  "BEGIN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'broken'; "
                                  "RETURN 0; END"));
        // The view keeps the table's name and columns, so the query gets its columns and then
        // fails on the first row.
        m_db->exec(QStringLiteral("CREATE VIEW kvl_ttzfxm AS SELECT FN_ID,FN_KVL_ID,FN_XMLB_ID,"
                                  "FN_tjfzbh,CONCAT(FC_fzm,kvl_broken()) AS FC_fzm "
                                  "FROM kvl_ttzfxm_away"));
    }
    kvl::DataSet probe; // the break is where it is meant to be
    QVERIFY(!m_uni->GetDATA(u"select DISTINCT FC_fzm from kvl_ttzfxm", &probe));
    // Columns arrive only when the view exists; with the table gone, the query fails before any
    // columns.
    QCOMPARE(probe.fieldCount() > 0, afterColumns);
    std::optional<ReportLayout> layout = reportLayout(ReportTally1);
    QVERIFY(!addTallyColumns(*layout, *m_com, *m_uni));
    QString shownTitle;
    closePreviewSoon(&shownTitle); // taken by the good report below
    // doReport returns 0 and shows the read-failure message, and no preview opens.
    QCOMPARE(module.doReport(0, ReportTally1), 0);
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("报表数据读取失败！")});
    QVERIFY(shownTitle.isEmpty());

    // Dismissed and run by hand so the table is back before the good report, and the guard does
    // not run a second time.
    restore.dismiss();
    putBack();
    // The poll timer started above is still waiting and closes this preview.
    QCOMPARE(module.doReport(0, ReportTally1), 1);
    QCOMPARE(shownTitle, QStringLiteral("团体总分表一"));
    // The good report adds no message.
    QCOMPARE(dialogs.texts().size(), 1);
}

void TestReport::bigReportPages()
{
    newComIF(BigMeet);
    // The VmRSS reading before the load and the peak reset beforehand make the VmHWM reading after
    // the export measure only the growth during load and export.
    const qint64 before = kvltest::statusBytes("VmRSS:");
    kvltest::resetPeakMemory();
    const std::unique_ptr<ReportData> data = load(ReportResults);
    QVERIFY(data);
    QCOMPARE(data->mainLineCount(), BigRows);
    const QString pdf = m_out.filePath(QStringLiteral("big.pdf"));
    QVERIFY(exportPdf(*data, pdf));
    const qint64 peak = kvltest::statusBytes("VmHWM:") - before;
    const size_t rows = data->rowMemory();
    newComIF();

    const QStringList pages = pdfPages(pdf);
    const int count = pdfPageCount(pdf);
    QVERIFY(count > 100);
    QCOMPARE(pages.size(), count);
    // The page split worked out in memory matches the pages the PDF holds.
    QCOMPARE(ReportPages(*data, reportPageLayout(*data)).pageCount(), count);
    // The trailing "(" stops the number in brackets after the name from counting as a second
    // athlete.
    const QRegularExpression athlete(QStringLiteral("选手(\\d{5})\\("));
    int next = 1;
    // Rows must run 1, 2, 3… across pages with none skipped or repeated. Each page but the last
    // holds more than 20 rows, and the last needs at least one.
    for (int p = 0; p < count; ++p) {
        const QString &page = pages.at(p);
        QVERIFY2(page.contains(QStringLiteral("第%1页/共%2页").arg(p + 1).arg(count)),
                 qPrintable(page.right(200)));
        int onPage = 0;
        for (const auto &match : athlete.globalMatch(page)) {
            QCOMPARE(match.captured(1).toInt(), next);
            ++next;
            ++onPage;
        }
        QVERIFY2(onPage > (p + 1 < count ? 20 : 0),
                 qPrintable(QStringLiteral("page %1").arg(p + 1)));
    }
    QCOMPARE(next - 1, BigRows);
    QVERIFY(pages.first().contains(QStringLiteral("比赛成绩单（本届运动会全部成绩）")));
    // LPAD gives five-digit numbers, both in the name and in brackets.
    QVERIFY(pages.first().contains(QStringLiteral("选手00001(00001)")));
    QVERIFY(pages.last().contains(QStringLiteral("选手%1(%1)").arg(BigRows)));
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizer's own bookkeeping and quarantine would be counted too.
    QVERIFY2(peak < qint64(3 * rows) + 48 * 1024 * 1024,
             qPrintable(
                 QStringLiteral("peak %1 MB over %2 MB of rows").arg(peak >> 20).arg(rows >> 20)));
#else
    Q_UNUSED(peak);
    Q_UNUSED(rows);
#endif
}

// The library's preview of the big report: read under a progress box while the event loop
// runs, opened large and fitted to the page width, drawing only the pages shown.
void TestReport::bigReportPreview()
{
    newComIF(BigMeet);
    ReportModule module(0, m_com.get(), nullptr, m_uni.get());
    int ticks = 0;
    // An interval of 0 fires on each pass of the event loop, so ticks counts how often the loop
    // ran.
    QTimer clock;
    clock.setInterval(0);
    // Counted while the rows are read only: once the preview shows, its own loop would count.
    connect(&clock, &QTimer::timeout, this, [&ticks] {
        if (!shownPreview())
            ++ticks;
    });
    clock.start();
    int ticksAtPreview = -1;
    int pages = 0;
    int paintedFirst = -1;
    int paintedAfterLast = -1;
    QSize size;
    QRect screenArea;
    int viewWidth = 0;
    int pageWidth = 0;
    QString pageCount;
    // Runs inside the preview's loop; the values are only read after doReport returns.
    onPreview([&](QDialog *dialog) {
        ticksAtPreview = ticks;
        auto *preview = qobject_cast<ReportPreview *>(dialog);
        QVERIFY(preview);
        // Gives the preview time to lay out and paint before the counts are read.
        QTest::qWait(100);
        pages = preview->pages().pageCount();
        paintedFirst = preview->pages().pagesPainted();
        size = preview->size();
        screenArea = preview->screen()->availableGeometry();
        auto *scroll = preview->findChild<QScrollArea *>(QStringLiteral("ReportScroll"));
        viewWidth = scroll->viewport()->width();
        pageWidth = preview->findChild<QWidget *>(QStringLiteral("ReportPage"))->width();
        pageCount = preview->findChild<QLabel *>(QStringLiteral("PageCount"))->text();
        // Jumping to the last page must paint only a few more pages, not the ones between.
        preview->showPage(pages - 1);
        QTest::qWait(100);
        paintedAfterLast = preview->pages().pagesPainted();
    });
    QCOMPARE(module.doReport(0, ReportResults), 1);
    newComIF();
    QVERIFY(pages > 100);
    QCOMPARE(pageCount, QStringLiteral("/ %1").arg(pages));
    // Five parts of rows were read, the event loop running between them.
    QVERIFY2(ticksAtPreview >= 5, qPrintable(QString::number(ticksAtPreview)));
    // Only the pages in view are painted at first: one to three.
    QVERIFY2(paintedFirst >= 1 && paintedFirst <= 3, qPrintable(QString::number(paintedFirst)));
    QVERIFY2(paintedAfterLast > paintedFirst && paintedAfterLast <= paintedFirst + 3,
             qPrintable(QString::number(paintedAfterLast)));
    // Most of the screen: Qt's own preview opened at 698x515 whatever the screen.
    QVERIFY2(size.width() >= screenArea.width() * 88 / 100 &&
                 size.height() >= screenArea.height() * 88 / 100,
             qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
    // The page is fitted to the viewport, no wider and at most 40 px narrower.
    QVERIFY2(pageWidth <= viewWidth && pageWidth >= viewWidth - 40,
             qPrintable(QStringLiteral("page %1 in %2").arg(pageWidth).arg(viewWidth)));
}

// "取消" on the progress box while the rows are read: nothing is shown, no message either.
void TestReport::cancelledBuildShowsNothing()
{
    kvl::ScriptedDialogs dialogs;
    newComIF(BigMeet);
    ReportModule module(0, m_com.get(), nullptr, m_uni.get());
    int ticks = 0;
    bool previewShown = false;
    QTimer clock;
    clock.setInterval(0);
    connect(&clock, &QTimer::timeout, this, [&] {
        previewShown = previewShown || shownPreview() != nullptr;
        // On the second tick the progress box, found by its object name, is cancelled while the
        // rows are still being read.
        if (++ticks != 2)
            return;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QProgressDialog *>(w);
                box && box->objectName() == QStringLiteral("ReportProgress"))
                box->cancel();
    });
    clock.start();
    // A cancelled build returns 0.
    QCOMPARE(module.doReport(0, ReportResults), 0);
    // Stopped before newComIF so the lambda cannot run on a finished test.
    clock.stop();
    newComIF();
    QVERIFY(ticks >= 2);
    QVERIFY(!previewShown);
    QVERIFY(!shownPreview());
    // Cancelling shows no message.
    QVERIFY(dialogs.shown.isEmpty());
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QProgressDialog *>(w)); // the box went with the build
}

void TestReport::printToFile_data()
{
    QTest::addColumn<int>("stopAt"); // the page before which the operator cancels; -1 never
    QTest::addColumn<bool>("fileLeft");
    QTest::addColumn<QString>("notice");
    QTest::newRow("printed whole") << -1 << true << "";
    QTest::newRow("cancelled on the first page") << 0 << false << "打印已取消，未完成的文件已删除";
    QTest::newRow("cancelled part-way") << 5 << false << "打印已取消，未完成的文件已删除";
}

// Printing to a PDF file through the printer: a print cancelled part-way leaves no file whose
// feet count pages it does not hold, and the operator is told.
void TestReport::printToFile()
{
    QFETCH(int, stopAt);
    QFETCH(bool, fileLeft);
    QFETCH(QString, notice);
    newComIF(BigMeet);
    const std::unique_ptr<ReportData> data = load(ReportResults);
    newComIF();
    QVERIFY(data);
    const int pages = ReportPages(*data, reportPageLayout(*data)).pageCount();
    QVERIFY(pages > 10);
    const QString pdf = m_out.filePath(QStringLiteral("printed-%1.pdf").arg(stopAt));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageLayout(reportPageLayout(*data));
    int asked = 0;
    // Called once per page, and returning false stops the print before that page. stopAt 0 stops
    // before the first page; -1 never matches, so the print runs to the end.
    const QString told = printReport(*data, printer, [&](int page, int) {
        ++asked;
        return page != stopAt;
    });
    QVERIFY(asked > 0);
    // A cancelled print leaves no file at all.
    QCOMPARE(QFile::exists(pdf), fileLeft);
    if (notice.isEmpty())
        QVERIFY2(told.isEmpty(), qPrintable(told));
    else
        QVERIFY2(told.startsWith(notice) && told.contains(pdf), qPrintable(told));
    if (fileLeft)
        QCOMPARE(pdfPageCount(pdf), pages);
}

// A printer that cannot be written to prints nothing and says so.
void TestReport::printThatCannotStart()
{
    const std::unique_ptr<ReportData> data = load(ReportStaffList);
    QVERIFY(data);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The folder does not exist, so the printer cannot open its output file.
    const QString pdf = m_out.filePath(QStringLiteral("no-such-folder/staff.pdf"));
    printer.setOutputFileName(pdf);
    const QString told = printReport(*data, printer, [](int, int) { return true; });
    QVERIFY2(told.contains(QStringLiteral("无法打印")), qPrintable(told));
    QVERIFY(!QFile::exists(pdf));
}

void TestReport::libraryEntries()
{
    kvl::ScriptedDialogs dialogs;
    // The ComIF's reference count before the library takes its own reference.
    const std::uint32_t before = m_common->refCount();
    QLibrary lib(qEnvironmentVariable("KVL_APP_DIR") + QStringLiteral("/DLL/Report.so"));
    QVERIFY2(lib.load(), qPrintable(lib.errorString()));
    // The entries are found by the names the header exports; all three must resolve.
    auto open = reinterpret_cast<TOpenDataModule>(lib.resolve(OpenDataModuleEntry));
    auto report = reinterpret_cast<TDoReport>(lib.resolve(DoReportEntry));
    auto close = reinterpret_cast<TCloseDataModule>(lib.resolve(CloseDataModuleEntry));
    QVERIFY(open && report && close);

    // Until the module is opened, report returns 0.
    QCOMPARE(report(0, ReportTally1), 0); // not opened yet
    open(0, m_com.get(), nullptr, m_uni.get());
    // Opening takes one reference to the ComIF.
    QCOMPARE(m_common->refCount(), before + 1);

    QString shownTitle;
    closePreviewSoon(&shownTitle);
    QCOMPARE(report(0, 123456), 0);
    // Lets the poll timer run so that a preview shown by mistake would set the title.
    QCoreApplication::processEvents();
    QVERIFY(shownTitle.isEmpty()); // nothing was shown for an unknown code

    // The timer left from the unknown code is still polling too; both write the same title.
    closePreviewSoon(&shownTitle);
    QCOMPARE(report(0, ReportMedals), 1);
    QCOMPARE(shownTitle, QStringLiteral("奖牌榜"));
    QVERIFY(dialogs.shown.isEmpty());

    // Closing gives the reference back, and a report after closing returns 0 again.
    QCOMPARE(close(), 1);
    QCOMPARE(m_common->refCount(), before);
    QCOMPARE(report(0, ReportMedals), 0);
    QVERIFY(lib.unload());
}

// QTEST_MAIN provides the QApplication that the preview and progress dialogs need.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
