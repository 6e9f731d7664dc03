/*
 * Builds a fresh database from the demo script, connects the data and common interfaces to it, and
 * checks each report in the data table by printing it to PDF. For each report the test loads the
 * layout for its code, adds tally columns, loads the data, exports a PDF and searches the text
 * pdftotext extracts. initTestCase stores the first meet and its first staff unit in m_com, and
 * demoReports_data reads them back to build its statements. All text comparisons use
 * whitespace-free copies, so line breaks and spacing in the extracted text don't matter.
 */
#include "CommonInterfaceRealization.h"
#include "ReportCatalog.h"
#include "ReportDocument.h"
#include "ReportQuery.h"
#include "TallyColumns.h"
#include "UniIterfaceRealization.h"
#include "reportentry.h"
#include "testdb.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace kvl::report;

namespace {

// Drops every whitespace run, so "Tally table 1" becomes "Tallytable1".
QString squeezed(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s+")));
    return text;
}

QString pdfText(const QString &file)
{
    QProcess tool;
    // The output name "-" makes pdftotext write the text to standard output.
    tool.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    // A timeout of 30 seconds, a failed start or a nonzero exit all give the empty string.
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return {};
    return squeezed(QString::fromUtf8(tool.readAllStandardOutput()));
}

} // namespace

// Every report of the demo meet, printed to PDF: its title and the row the demo data puts
// first appear in it.
class TestReportDemo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void demoReports_data();
    void demoReports();

private:
    kvltest::DbSettings m_settings;
    std::unique_ptr<kvltest::TestDb> m_db;
    kvl::ComPtr<kvl::UniDataIF> m_uni;
    kvl::ComPtr<kvl::ComIF> m_com;
    QTemporaryDir m_out;
    // Starts with a space so it can be appended straight after a table name.
    QString m_where; // the demo meet and athletics
};

void TestReportDemo::initTestCase()
{
    m_settings = kvltest::TestDb::freshDatabase(QStringLiteral("kvl_report_demo"),
                                                {QStringLiteral("db/demo.sql")});
    m_db = std::make_unique<kvltest::TestDb>(m_settings.database);
    // count is used here to fetch an id: the meet of the lowest-FN_ID row of kvl_dqkvl.
    const qint64 meet =
        m_db->count(QStringLiteral("SELECT FN_KVL_ID FROM kvl_dqkvl ORDER BY FN_ID LIMIT 1"));
    // The unit of the meet's first staff row; the staff list case filters on it through GetCSDWID.
    const qint64 unit = m_db->count(
        QStringLiteral("SELECT FN_DW_ID FROM kvl_hwryb WHERE FN_KVL_ID = %1 LIMIT 1").arg(meet));
    m_where = QStringLiteral(" WHERE FN_KVL_ID = %1 AND FN_XMLB_ID = 1").arg(meet);
    m_uni = kvl::ComPtr<kvl::UniDataIF>(new kvl::TUniData);
    QVERIFY(kvl::ConnectUni(m_uni.get(), {m_settings.host, m_settings.user, m_settings.password,
                                          m_settings.database, QString::number(m_settings.port)}));
    m_com = kvl::ComPtr<kvl::ComIF>(new kvl::TCommonData);
    m_com->SetKVLID(meet);
    m_com->SetBSXMLB(1);
    m_com->SetCSDWID(unit);
    const QString meetName = m_db->scalar(QStringLiteral("SELECT FC_KVL_MC FROM kvl_dqkvl "
                                                         "ORDER BY FN_ID LIMIT 1"))
                                 .value_or(QString());
    // The meet name is passed as UTF-16 code units; with no row it falls back to the empty string.
    m_com->Setstring(reinterpret_cast<const char16_t *>(meetName.utf16()), 9);
}

void TestReportDemo::cleanupTestCase()
{
    m_com.reset();
    // UniFree is called while m_uni still holds the object, before the pointer is dropped.
    m_uni->UniFree();
    m_uni.reset();
}

void TestReportDemo::demoReports_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("firstRow"); // a statement giving the text of the first row

    // Only the staff list case is limited to this unit.
    const QString unit = QStringLiteral(" AND FN_DW_ID = %1").arg(m_com->GetCSDWID());
    QTest::newRow("staff list") << ReportStaffList
                                << "SELECT FC_XM FROM kvl_hwryb" + m_where + unit +
                                       " ORDER BY FN_ID LIMIT 1";
    // The expected text takes the trimmed name(number) form; rows without an athlete are skipped.
    QTest::newRow("results list")
        << ReportResults
        << "SELECT CONCAT(TRIM(FC_YDY_XM),'(',TRIM(FC_YDY_BH1),')') FROM kvl_bscj" + m_where +
               " AND FN_YDY_ID1 != 0 ORDER BY FN_ID LIMIT 1";
    // Each ORDER BY picks the row the report is expected to list first, e.g. the highest total,
    // then the highest points.
    QTest::newRow("tally table 1")
        << ReportTally1
        << "SELECT FC_dwmc FROM kvl_ttzfb1" + m_where + " ORDER BY FN_JFHJ DESC,FN_JF DESC LIMIT 1";
    QTest::newRow("tally table 2")
        << ReportTally2
        << "SELECT FC_tjzffz FROM kvl_ttzfb2" + m_where + " ORDER BY FN_tjfzbh LIMIT 1";
    QTest::newRow("tally table 3")
        << ReportTally3
        << "SELECT FC_dwmc FROM kvl_ttzfb3" + m_where + " ORDER BY FN_tjfzbh,FN_JFHJ DESC LIMIT 1";
    QTest::newRow("medal table") << ReportMedals
                                 << "SELECT FC_dwmc FROM kvl_ttzfb5" + m_where +
                                        " ORDER BY FN_tjfzbh DESC,FN_ttzf DESC LIMIT 1";
}

void TestReportDemo::demoReports()
{
    QFETCH(int, code);
    QFETCH(QString, firstRow);

    const QString expected = m_db->scalar(firstRow).value_or(QString());
    // An empty expected text would make the later contains check pass trivially, so it fails here
    // instead.
    QVERIFY2(!expected.isEmpty(), "the demo data has rows for every report");
    std::optional<ReportLayout> layout = reportLayout(code);
    QVERIFY(layout);
    // The tally columns go into the layout before loadReport reads it.
    addTallyColumns(*layout, *m_com, *m_uni);
    std::unique_ptr<ReportData> data;
    QCOMPARE(loadReport(*layout, *m_com, *m_uni, data), LoadOutcome::Loaded);
    QVERIFY(data->mainLineCount() > 0);
    // Each report gets its own file, named by its code, inside the temporary directory.
    const QString pdf = m_out.filePath(QString::number(code) + QStringLiteral(".pdf"));
    QVERIFY(exportPdf(*data, pdf));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(squeezed(layout->title)), qPrintable(text));
    QVERIFY2(text.contains(squeezed(expected)), qPrintable(expected + QLatin1Char('\n') + text));
    // Every report must carry the page 1 of N footer.
    QVERIFY(text.contains(QStringLiteral("第1页/共")));
}

QTEST_MAIN(TestReportDemo)
#include "tst_report_demo.moc"
