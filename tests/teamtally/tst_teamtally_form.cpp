// The tally form against a small meet on the real server: the columns the settings and the
// tally groups shape, each table's order, the one bound view, the detail beside table 3, the
// warnings of failed reads and of a bad setting, and the preview through a recording report
// library.

#include "CommonInterfaceRealization.h"
#include "F_Common.h"
#include "UniIterfaceRealization.h"
#include "datagrid.h"
#include "dataset.h"
#include "datasource.h"
#include "dialogs.h"
#include "gridcolumn.h"
#include "gridmodel.h"
#include "gridview.h"
#include "pluginservices.h"
#include "tcprelay.h"
#include "teamtally_Form.h"
#include "testdb.h"
#include "unistate.h"
#include "utf16text.h"

#include <QButtonGroup>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;

namespace {

// The meet id made current through SetKVLID. Fixture rows of meet 9002 must never appear.
constexpr qint64 Meet = 9001;

// One meet in category 1, with rows of the same tables in category 2 and in another meet that
// must never show. Totals tie on purpose so every ordering key is needed, and the tally
// groups' names sort otherwise than their numbers (高中组 1, 初中组 2, 小学组 3).
const char *const FixtureTables = R"SQL(
DELETE FROM kvl_ttzfb1; DELETE FROM kvl_ttzfb2; DELETE FROM kvl_ttzfb3; DELETE FROM kvl_ttzfb4;
DELETE FROM kvl_ttzfb5;
INSERT INTO kvl_ttzfb1 (FN_ID, FN_KVL_ID, FN_XMLB_ID, FC_dwmc, FN_BSF, FN_JJF, FN_JFHJ, FN_zfmc,
 FN_JF, FN_pjljf, FN_d1ms, FN_d3ms, FN_zf1, FN_zf10) VALUES
 (101, 9001, 1, '甲校', 90, 0, 100, 2, 5, 10, 1, 3, 40, 1),
 (102, 9001, 1, '乙校', 120, 0, 120, 1, 1, 0, 2, 0, 70, 2),
 (103, 9001, 1, '丙校', 100, 0, 100, 3, 9, 0, 0, 1, 50, 3),
 (104, 9001, 1, '丁校', 80, 0, 80, 4, 0, 0, 0, 0, 20, 4),
 (105, 9001, 2, '球类校', 999, 0, 999, 1, 0, 0, 0, 0, 0, 0),
 (106, 9002, 1, '别会校', 999, 0, 999, 1, 0, 0, 0, 0, 0, 0);
INSERT INTO kvl_ttzfb2 (FN_ID, FN_KVL_ID, FN_XMLB_ID, FN_tjfzbh, FC_tjzffz, FC_dwmc, FN_JFHJ,
 FN_JF) VALUES
 (201, 9001, 1, 2, '初中组', '甲校', 50, 0), (202, 9001, 1, 1, '高中组', '乙校', 30, 0),
 (203, 9001, 1, 1, '高中组', '丙校', 30, 5), (204, 9001, 1, 2, '初中组', '丁校', 60, 0),
 (205, 9001, 2, 1, '高中组', '球类校', 99, 0);
INSERT INTO kvl_ttzfb3 (FN_ID, FN_KVL_ID, FN_XMLB_ID, FN_tjfzbh, FC_tjzffz, FC_dwmc, FN_JFHJ,
 FN_JF) VALUES
 (301, 9001, 1, 2, '初中组', '甲校', 50, 0), (302, 9001, 1, 1, '高中组', '乙校', 30, 0),
 (303, 9001, 1, 1, '高中组', '丙校', 30, 5), (304, 9001, 1, 2, '初中组', '丁校', 60, 0),
 (305, 9001, 2, 1, '高中组', '球类校', 99, 0);
INSERT INTO kvl_ttzfb4 (FN_ID, FN_KVL_ID, FN_XMLB_ID, FN_ttzfb_id, FC_xm_mc, FN_xmmjf) VALUES
 (401, 9001, 1, 301, '甲校100米', 8), (402, 9001, 1, 302, '乙校100米', 7),
 (403, 9001, 1, 303, '丙校100米', 6), (404, 9001, 1, 303, '丙校跳远', 5),
 (405, 9001, 1, 304, '丁校100米', 4), (406, 9001, 2, 303, '球类项目', 1),
 (407, 9002, 1, 303, '别会项目', 1);
INSERT INTO kvl_ttzfb5 (FN_ID, FN_KVL_ID, FN_XMLB_ID, FN_tjfzbh, FC_tjzffz, FC_dwmc, FN_ttzf,
 FN_JF, FN_jps, FN_yps) VALUES
 (501, 9001, 1, 1, '高中组', '甲校', 70, 0, 1, 0), (502, 9001, 1, 2, '初中组', '乙校', 50, 1, 1, 0),
 (503, 9001, 1, 2, '初中组', '丙校', 50, 1, 2, 0), (504, 9001, 1, 2, '初中组', '丁校', 50, 1, 2, 3),
 (505, 9001, 1, 2, '初中组', '戊校', 50, 2, 0, 0), (506, 9001, 1, 1, '高中组', '己校', 80, 0, 0, 0),
 (507, 9001, 2, 9, '球组', '球类校', 99, 0, 9, 9), (508, 9001, 1, 3, '小学组', '庚校', 10, 0, 0, 0)
)SQL";

// Builds a script that replaces every tally-group name. It inserts count names 分组1…分组count in
// category 1, each with FN_ID and FN_tjfzbh equal to its number, plus one category 2 name with id
// 99. With count 0 only the category 2 row is left, and ids stay clear of 99 for any count up to
// 98.
QString groupNames(int count)
{
    QString sql = QStringLiteral("DELETE FROM kvl_ttzfxm;");
    for (int i = 1; i <= count; ++i)
        sql += QStringLiteral("INSERT INTO kvl_ttzfxm (FN_ID, FN_KVL_ID, FN_XMLB_ID, FN_tjfzbh, "
                              "FC_fzm) VALUES (%1, 9001, 1, %1, '分组%1');")
                   .arg(i);
    // A name of another category never becomes a column.
    sql += QStringLiteral("INSERT INTO kvl_ttzfxm (FN_ID, FN_KVL_ID, FN_XMLB_ID, FN_tjfzbh, "
                          "FC_fzm) VALUES (99, 9001, 2, 1, '球类分组')");
    return sql;
}

// Unit names of the data set in record order, which is the statement's order; grouping in the view
// does not change it.
QStringList units(kvl::DataSet *ds)
{
    QStringList names;
    const int f = ds->fieldIndex(QStringLiteral("FC_dwmc"));
    for (int r = 0; r < ds->recordCount(); ++r)
        names << ds->visibleValue(r, f).toString();
    return names;
}

// The rows a view shows, group rows as "[group]".
QStringList shownRows(kvl::GridView *view)
{
    // Walks the display rows of the view's model, so group rows appear where the grid puts them.
    QStringList rows;
    kvl::GridModel *m = view->gridModel();
    kvl::GridColumn *unit = view->columnOfField(QStringLiteral("FC_dwmc"));
    for (int r = 0; r < m->rowCount(); ++r) {
        if (m->isGroupRow(r)) {
            // Keeps the text after the first " : " up to the next space. For a caption like "a : b
            // c" this gives "b".
            rows << QStringLiteral("[%1]").arg(m->data(m->index(r, 0))
                                                   .toString()
                                                   .section(QStringLiteral(" : "), 1, 1)
                                                   .section(QLatin1Char(' '), 0, 0));
            continue;
        }
        // A unit row gives the name stored in the record behind it, not the cell's display text.
        rows << m->storedValue(m->recordOfRow(r), unit).toString();
    }
    return rows;
}

// The calls the recording report library logged since the last take: each DoReport code,
// the opening and closing of its data module as -1 and -2.
class ReportCalls
{
public:
    // m_dir is declared before m_log, so it exists when m_log is built from it; swapping the two
    // fields would build the path from an unmade directory. KVL_REPORT_LOG then points at that
    // file. initTestCase makes this object before the form opens.
    ReportCalls() : m_log(m_dir.filePath(QStringLiteral("report.log")))
    {
        qputenv("KVL_REPORT_LOG", QFile::encodeName(m_log));
    }
    // False when the temporary directory could not be made; then no calls can be logged.
    bool ready() const { return m_dir.isValid(); }
    // Maps each logged line to a number: OpenDataModule to -1, CloseDataModule to -2, and
    // "DoReport 0 120016" to 120016. A DoReport whose first argument is not "0" becomes -3, and
    // other lines are skipped. A blank line still splits into one empty word, so first() is never
    // called on an empty list.
    QList<int> take()
    {
        QFile file(m_log);
        QList<int> calls;
        // Nothing logged yet means no file, which gives an empty list.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return calls;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> words = line.trimmed().split(' ');
            if (words.first() == "OpenDataModule")
                calls << -1;
            else if (words.first() == "CloseDataModule")
                calls << -2;
            else if (words.first() == "DoReport" && words.size() == 3)
                calls << (words.at(1) == "0" ? words.at(2).toInt() : -3);
        }
        file.close();
        // The log is removed so the next take sees only calls made after this one.
        file.remove();
        return calls;
    }

private:
    QTemporaryDir m_dir;
    QString m_log;
};

} // namespace

// One form, opened in initTestCase, serves every case. init puts the fixture, the group names, the
// place setting and category 1 back and shows the form again before each case. Slots run in
// declaration order, and closeClosesTheLibrary, the last, leaves a newly opened form for cleanup.
class TeamtallyForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void placeAndGroupColumns_data();
    void placeAndGroupColumns();
    void badSettingIsShownAndTableOneStillOpens_data();
    void badSettingIsShownAndTableOneStillOpens();
    void eachTableInItsOrder_data();
    void eachTableInItsOrder();
    void groupedViewsKeepTheOrderWithinGroups_data();
    void groupedViewsKeepTheOrderWithinGroups();
    void tiesComeById_data();
    void tiesComeById();
    void detailFollowsTheFocusedUnit();
    void emptyTableThreeShowsNoDetail();
    void groupRowShowsNoDetail();
    void failedDetailIsReadAgainOnRefocus();
    void goneServerIsToldOnceAndNamed();
    void failedReadsWarn_data();
    void failedReadsWarn();
    void previewAsksForTheReport_data();
    void previewAsksForTheReport();
    void previewOnlyInAthletics();
    void previewWithoutTheLibraryDoesNothing();
    void closeClosesTheLibrary();

private:
    void openForm();
    void setPlaces(const QString &lemma);
    void reshow();

    kvltest::DbSettings m_settings;
    std::unique_ptr<kvltest::TestDb> m_db;
    std::unique_ptr<kvltest::PluginServices> m_services;
    std::unique_ptr<QWidget> m_page;
    // Valid only while m_page holds the page that openForm filled; resetting m_page frees the form
    // with it.
    Tteamtally_FM *m_form = nullptr;
    std::unique_ptr<kvl::ScriptedDialogs> m_dialogs;
    std::unique_ptr<ReportCalls> m_reports;
};

// The current meet, category 1, string slot 5 and the report log are all set before the services
// connect and the form opens. Slot 5 is the folder the form loads its report library from, as
// previewWithoutTheLibraryDoesNothing shows.
void TeamtallyForm::initTestCase()
{
    m_settings = kvltest::TestDb::freshDatabase(QStringLiteral("kvl_teamtally_form"));
    m_db = std::make_unique<kvltest::TestDb>(m_settings.database);
    m_db->execScript(QString::fromUtf8(FixtureTables));
    m_db->execScript(groupNames(3));
    // The dictionary is emptied so its only row is the place setting 102011, set to 3.
    m_db->exec(QStringLiteral("DELETE FROM kvl_dict"));
    m_db->exec(QStringLiteral("INSERT INTO kvl_dict (category, code, lemma, memo) VALUES "
                              "('set', '102011', '3', '')"));
    const QString folder = qEnvironmentVariable("KVL_RECORDING_REPORT_DIR");
    m_reports = std::make_unique<ReportCalls>();
    QVERIFY(m_reports->ready());
    m_services = std::make_unique<kvltest::PluginServices>();
    G_ComIF->SetKVLID(Meet);
    G_ComIF->SetBSXMLB(1);
    G_ComIF->Setstring(kvl::u16(folder), 5);
    QVERIFY(kvltest::PluginServices::connect(m_settings));
    m_dialogs = std::make_unique<kvl::ScriptedDialogs>();
    openForm();
    QVERIFY(m_form->reportBound());
    // Creating the form logs exactly one open of the data module and no report.
    QCOMPARE(m_reports->take(), QList<int>({-1})); // opened once at creation
}

void TeamtallyForm::openForm()
{
    m_form = kvltest::openForm<Tteamtally_FM>(m_page, {1200, 700});
}

// The page, and the form with it, goes before the services and database it uses. The report log's
// directory goes last.
void TeamtallyForm::cleanupTestCase()
{
    m_page.reset();
    m_dialogs.reset();
    m_services.reset();
    m_db.reset();
    m_reports.reset();
}

// take() at the end throws away whatever the fresh show logged, so a case's take sees only its own
// calls.
void TeamtallyForm::init()
{
    m_db->execScript(QString::fromUtf8(FixtureTables));
    m_db->execScript(groupNames(3));
    setPlaces(QStringLiteral("3"));
    G_ComIF->SetBSXMLB(1);
    reshow();
    m_reports->take();
}

// The lemma is pasted into the statement inside quotes, so it must not hold a single quote; every
// value used here is digits, blanks or letters.
void TeamtallyForm::setPlaces(const QString &lemma)
{
    m_db->exec(QStringLiteral("UPDATE kvl_dict SET lemma = '%1' WHERE code = '102011'").arg(lemma));
}

// Calling shown() reads the setting and the group names again. The dialogs it raised and any
// answers queued before it are then dropped, so a case sees only its own dialogs.
void TeamtallyForm::reshow()
{
    m_form->shown();
    m_dialogs->answers.clear();
    m_dialogs->clear();
}

// Both counts stop at ten, so 12 gives 10 and 10. A negative setting gives no place columns but
// still three group columns. Blanks around a number are ignored, so " 5 " gives 5. The number of
// group columns follows the names, not the places.
void TeamtallyForm::placeAndGroupColumns_data()
{
    QTest::addColumn<QString>("lemma");
    QTest::addColumn<int>("names");
    QTest::addColumn<int>("places");
    QTest::addColumn<int>("groups");
    QTest::newRow("12 places, 12 names: ten of each") << "12" << 12 << 10 << 10;
    QTest::newRow("3 places, 3 names") << "3" << 3 << 3 << 3;
    QTest::newRow("0 places, no names") << "0" << 0 << 0 << 0;
    QTest::newRow("negative places") << "-1" << 3 << 0 << 3;
    QTest::newRow("blanks around the number") << " 5 " << 1 << 5 << 1;
    QTest::newRow("exactly ten") << "10" << 10 << 10 << 10;
}

void TeamtallyForm::placeAndGroupColumns()
{
    QFETCH(QString, lemma);
    QFETCH(int, names);
    QFETCH(int, places);
    QFETCH(int, groups);
    setPlaces(lemma);
    m_db->execScript(groupNames(names));
    reshow();
    // None of these settings, the negative one included, raises a dialog.
    QVERIFY2(m_dialogs->shown.isEmpty(), qPrintable(m_dialogs->texts().join(u'|')));
    QCOMPARE(m_form->int_bl1, places);
    QCOMPARE(m_form->int_bl2, groups);
    const QStringList ordinals = {"第一名", "第二名", "第三名", "第四名", "第五名",
                                  "第六名", "第七名", "第八名", "第九名", "第十名"};
    // Each of the ten place columns keeps its ordinal caption in tables 1 and 2 whether it is
    // shown or not. A group column shows its group's name only when shown and is blank otherwise.
    for (int i = 1; i <= 10; ++i) {
        const QString place = QStringLiteral("FN_d%1ms").arg(i);
        for (kvl::GridView *v : {m_form->TZFB1_View, m_form->TZFB2_View}) {
            kvl::GridColumn *c = v->columnOfField(place);
            QCOMPARE(c->isVisible(), i <= places);
            QCOMPARE(c->caption(), ordinals.at(i - 1));
        }
        kvl::GridColumn *g = m_form->TZFB1_View->columnOfField(QStringLiteral("FN_zf%1").arg(i));
        QCOMPARE(g->isVisible(), i <= groups);
        QCOMPARE(g->caption(), i <= groups ? QStringLiteral("分组%1").arg(i) : QString());
    }
    // SS_fzmc holds every category 1 name, even beyond ten: 12 names give 12 entries but only ten
    // columns.
    QCOMPARE(m_form->SS_fzmc.size(), names);
    // Table 1's statement selects exactly the shown columns, and its rows carry them.
    for (int i = 1; i <= 11; ++i) {
        QCOMPARE(m_form->S_SQL.contains(QStringLiteral(",FN_d%1ms").arg(i)), i <= places);
        QCOMPARE(m_form->S_SQL.contains(QStringLiteral(",FN_zf%1 ").arg(i)) ||
                     m_form->S_SQL.contains(QStringLiteral(",FN_zf%1,").arg(i)),
                 i <= groups);
    }
    QCOMPARE(m_form->ZF_DATA->hasField(QStringLiteral("FN_d1ms")), places > 0);
    QCOMPARE(m_form->ZF_DATA->hasField(QStringLiteral("FN_zf10")), groups == 10);
}

// A null lemma deletes the setting row, while the empty and all-blank lemmas keep a row. All three
// give the same "missing" text, and a non-integer gives a text that quotes the value.
void TeamtallyForm::badSettingIsShownAndTableOneStillOpens_data()
{
    QTest::addColumn<QString>("lemma"); // a null text: no setting row at all
    QTest::addColumn<QString>("text");
    const QString missing = QStringLiteral("字典中没有设置102011（名次列数），名次列不显示。");
    QTest::newRow("missing") << QString() << missing;
    QTest::newRow("empty") << "" << missing;
    QTest::newRow("blanks") << "   " << missing;
    QTest::newRow("not a number") << "八"
                                  << "字典设置102011（名次列数）“八”不是整数，名次列不显示。";
    QTest::newRow("latin letters") << "abc"
                                   << "字典设置102011（名次列数）“abc”不是整数，名次列不显示。";
    QTest::newRow("decimal") << "3.5"
                             << "字典设置102011（名次列数）“3.5”不是整数，名次列不显示。";
}

void TeamtallyForm::badSettingIsShownAndTableOneStillOpens()
{
    QFETCH(QString, lemma);
    QFETCH(QString, text);
    // Place columns were shown (init), so the bad setting must hide them again.
    QVERIFY(m_form->TZFB1_View->columnOfField(QStringLiteral("FN_d1ms"))->isVisible());
    if (lemma.isNull())
        m_db->exec(QStringLiteral("DELETE FROM kvl_dict WHERE code = '102011'"));
    else
        setPlaces(lemma);
    // The guard puts the setting row back even when a check fails and returns early, so later
    // cases find it again.
    const auto restore = qScopeGuard([this] {
        m_db->exec(QStringLiteral("DELETE FROM kvl_dict WHERE code = '102011'"));
        m_db->exec(QStringLiteral("INSERT INTO kvl_dict (category, code, lemma, memo) VALUES "
                                  "('set', '102011', '3', '')"));
    });
    // The form is shown without reshow, so the dialog it raises stays recorded for the checks
    // below.
    m_form->shown();
    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(m_dialogs->shown.first().icon, kvl::Dialogs::Icon::Critical);
    QCOMPARE(m_dialogs->shown.first().text, text);
    QCOMPARE(m_form->int_bl1, 0);
    for (int i = 1; i <= 10; ++i)
        QVERIFY(!m_form->TZFB1_View->columnOfField(QStringLiteral("FN_d%1ms").arg(i))->isVisible());
    // The rest of the set-up ran: the group columns and table 1, bound and filled.
    QCOMPARE(m_form->int_bl2, 3);
    QVERIFY(m_form->TZFB1_View->columnOfField(QStringLiteral("FN_zf3"))->isVisible());
    QCOMPARE(m_form->tableChoice(), 0);
    QCOMPARE(m_form->TTZF_Grid->activeView(), m_form->TZFB1_View);
    QCOMPARE(m_form->TZFB1_View->dataSource(), m_form->ZF_DS);
    // Only rows 101 to 104 count: 105 is category 2 and 106 belongs to meet 9002.
    QCOMPARE(m_form->ZF_DATA->recordCount(), 4);
}

// Traced on the fixture. Table 1 has totals 120, 100, 100, 80, and FN_JF 9 puts 丙校 before 甲校.
// Tables 2 and 3 put group 1 first, where 丙校 and 乙校 tie at 30 and 丙校's FN_JF 5 wins. The medal
// table puts group 3 first. In group 2 all totals are 50 and 戊校 has FN_JF 2. Among the FN_JF 1
// rows, 丙校 and 丁校 have two golds each, 丁校's three silvers win, and 乙校 comes last.
void TeamtallyForm::eachTableInItsOrder_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("表一: total, then FN_JF, descending")
        << 0 << "TZFB1_View" << QStringList{"乙校", "丙校", "甲校", "丁校"};
    QTest::newRow("表二: group up, then total and FN_JF down")
        << 1 << "TZFB2_View" << QStringList{"丙校", "乙校", "丁校", "甲校"};
    QTest::newRow("表三: as table 2")
        << 2 << "TZFB3_View" << QStringList{"丙校", "乙校", "丁校", "甲校"};
    QTest::newRow("表四: group, total, FN_JF, gold, silver, all down")
        << 3 << "TZFB4_View" << QStringList{"庚校", "戊校", "丁校", "丙校", "乙校", "己校", "甲校"};
}

void TeamtallyForm::eachTableInItsOrder()
{
    QFETCH(int, item);
    QFETCH(QString, view);
    QFETCH(QStringList, order);
    // From another table, so the choice really switches.
    m_form->chooseTable(item == 3 ? 0 : 3);
    m_form->chooseTable(item);
    QCOMPARE(m_form->tableChoice(), item);
    QCOMPARE(units(m_form->ZF_DATA), order);
    QCOMPARE(m_form->TTZF_Grid->activeView()->objectName(), view);
    // Exactly the chosen view is bound to the table's source.
    for (kvl::GridView *v : m_form->TTZF_Grid->views())
        QCOMPARE(v->dataSource() == m_form->ZF_DS, v->objectName() == view);
    for (kvl::GridView *v : m_form->TTZF_Grid->views())
        QCOMPARE(v->dataSource() == nullptr, v->objectName() != view);
    QVERIFY(m_dialogs->shown.isEmpty());
}

// Table 3's display rows, used by the detail cases below: 0 [高中组], 1 丙校, 2 乙校, 3 [初中组], 4 丁校, 5
// 甲校.
void TeamtallyForm::groupedViewsKeepTheOrderWithinGroups_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QStringList>("rows");
    // The statement's order: by group number, the medal table's descending; not by name.
    QTest::newRow("表二") << 1
                          << QStringList{"[高中组]", "丙校", "乙校", "[初中组]", "丁校", "甲校"};
    QTest::newRow("表三") << 2
                          << QStringList{"[高中组]", "丙校", "乙校", "[初中组]", "丁校", "甲校"};
    QTest::newRow("表四") << 3 << QStringList{"[小学组]", "庚校", "[初中组]", "戊校", "丁校",
                                              "丙校",     "乙校", "[高中组]", "己校", "甲校"};
}

void TeamtallyForm::groupedViewsKeepTheOrderWithinGroups()
{
    QFETCH(int, item);
    QFETCH(QStringList, rows);
    m_form->chooseTable(item);
    kvl::GridView *v = m_form->TTZF_Grid->activeView();
    // Rows are grouped on the one hidden FC_tjzffz column, so the group name shows only in the
    // group rows.
    QCOMPARE(v->groupingColumns().size(), 1);
    QCOMPARE(v->groupingColumns().first()->fieldName(), QStringLiteral("FC_tjzffz"));
    QVERIFY(!v->groupingColumns().first()->isVisible());
    QCOMPARE(shownRows(v), rows);
    // The focused first row sits at the top, under its group's row.
    QCOMPARE(m_form->ZF_DATA->recNo(), 1);
    QCOMPARE(v->currentIndex().row(), 1);
}

// Every inserted row has the same total and group, so only the id can order them. Group 9 sorts
// after groups 1 and 2 in the ascending tables, group 0 comes last in the descending medal table,
// and total -1 comes last in table 1. CONCAT gives each row its own unit name.
void TeamtallyForm::tiesComeById_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("insert");
    // Rows alike in every ordering column, sorting after the fixture's.
    QTest::newRow("表一") << 0
                          << "INSERT INTO kvl_ttzfb1 (FN_ID, FN_KVL_ID, FN_XMLB_ID, FC_dwmc, "
                             "FN_JFHJ, FN_JF) SELECT %1, 9001, 1, CONCAT('并列', seq), -1, 0";
    QTest::newRow("表二") << 1
                          << "INSERT INTO kvl_ttzfb2 (FN_ID, FN_KVL_ID, FN_XMLB_ID, FN_tjfzbh, "
                             "FC_tjzffz, FC_dwmc, FN_JFHJ, FN_JF) SELECT %1, 9001, 1, 9, '并列组', "
                             "CONCAT('并列', seq), 1, 0";
    QTest::newRow("表三") << 2
                          << "INSERT INTO kvl_ttzfb3 (FN_ID, FN_KVL_ID, FN_XMLB_ID, FN_tjfzbh, "
                             "FC_tjzffz, FC_dwmc, FN_JFHJ, FN_JF) SELECT %1, 9001, 1, 9, '并列组', "
                             "CONCAT('并列', seq), 1, 0";
    QTest::newRow("表四") << 3
                          << "INSERT INTO kvl_ttzfb5 (FN_ID, FN_KVL_ID, FN_XMLB_ID, FN_tjfzbh, "
                             "FC_tjzffz, FC_dwmc, FN_ttzf, FN_JF, FN_jps, FN_yps) SELECT %1, "
                             "9001, 1, 0, '并列组', CONCAT('并列', seq), 1, 0, 0, 0";
}

// Rows tied on every ordering column come by id, as the report prints them, not in whatever
// order the server's sort leaves them.
void TeamtallyForm::tiesComeById()
{
    QFETCH(int, item);
    QFETCH(QString, insert);
    constexpr int Tied = 400;
    // Ids in another order than the rows' own, spread over the table.
    m_db->exec(insert.arg(QStringLiteral("20000 + (seq * 7919) MOD %1")).arg(Tied) +
               QStringLiteral(" FROM seq_0_to_%1").arg(Tied - 1));
    m_form->chooseTable(item == 3 ? 0 : 3);
    m_form->chooseTable(item);
    kvl::DataSet *ds = m_form->ZF_DATA;
    const int id = ds->fieldIndex(QStringLiteral("FN_ID"));
    QList<qint64> tied;
    for (int r = 0; r < ds->recordCount(); ++r)
        if (const qint64 value = ds->visibleValue(r, id).toLongLong(); value >= 20000)
            tied << value;
    QCOMPARE(tied.size(), Tied);
    QList<qint64> byId = tied;
    std::sort(byId.begin(), byId.end());
    QCOMPARE(tied, byId);
}

// Panel1 and zf_Splitter show only with table 3.
void TeamtallyForm::detailFollowsTheFocusedUnit()
{
    QVERIFY(m_form->Panel1->isHidden());
    QVERIFY(m_form->zf_Splitter->isHidden());
    int reloads = 0;
    QObject counting; // the count lives as long as this case
    // Using counting as the context object disconnects the lambda when the case ends, so later
    // resets never touch the dead local reloads.
    connect(m_form->ClientDataSet6, &kvl::DataSet::reset, &counting, [&reloads] { ++reloads; });
    m_form->chooseTable(2);
    QVERIFY(!m_form->Panel1->isHidden());
    QVERIFY(!m_form->zf_Splitter->isHidden());
    QCOMPARE(m_form->Panel1->width(), 454);
    QCOMPARE(m_form->gxmjf_View1->dataSource()->dataSet(), m_form->ClientDataSet6);
    // The first unit's detail, loaded once.
    QCOMPARE(m_form->I_ID, qint64(303));
    auto events = [this] {
        QStringList names;
        const int f = m_form->ClientDataSet6->fieldIndex(QStringLiteral("FC_xm_mc"));
        for (int r = 0; r < m_form->ClientDataSet6->recordCount(); ++r)
            names << m_form->ClientDataSet6->visibleValue(r, f).toString();
        return names;
    };
    QCOMPARE(events(), QStringList({"丙校100米", "丙校跳远"}));
    const int afterChoice = reloads;
    QVERIFY(afterChoice >= 1);

    // Another unit: its detail.
    m_form->ZF_DATA->setRecNo(3);
    QCOMPARE(m_form->I_ID, qint64(304));
    QCOMPARE(events(), QStringList({"丁校100米"}));
    QVERIFY(reloads > afterChoice);

    // The same unit again, or another cell of it: nothing is reloaded.
    const int settled = reloads;
    // Calling the focus handler directly, focusing another field of the same row, or setting the
    // same record again must not reset the detail.
    m_form->TZFB3_ViewFocusedRecordChanged();
    m_form->TZFB3_View->focusField(QStringLiteral("FN_JFHJ"));
    m_form->ZF_DATA->setRecNo(3);
    QCOMPARE(reloads, settled);
    QCOMPARE(events(), QStringList({"丁校100米"}));

    // Leaving table 3 hides the panel and the splitter.
    for (int item : {0, 1, 3}) {
        m_form->chooseTable(2);
        QVERIFY(!m_form->Panel1->isHidden());
        m_form->chooseTable(item);
        QVERIFY(m_form->Panel1->isHidden());
        QVERIFY(m_form->zf_Splitter->isHidden());
    }
    QVERIFY(m_dialogs->shown.isEmpty());
}

void TeamtallyForm::emptyTableThreeShowsNoDetail()
{
    m_form->chooseTable(2);
    QVERIFY(m_form->ClientDataSet6->recordCount() > 0);
    m_form->chooseTable(0);
    // The rows are deleted while another table is shown, so choosing table 3 reads the now-empty
    // table afresh.
    m_db->exec(QStringLiteral("DELETE FROM kvl_ttzfb3 WHERE FN_XMLB_ID = 1"));
    m_form->chooseTable(2);
    QCOMPARE(m_form->ZF_DATA->recordCount(), 0);
    // A failed read leaves no fields, so a field count above zero marks an empty result rather
    // than a failure.
    QVERIFY(m_form->ZF_DATA->fieldCount() > 0); // an empty table, not a failed one
    QCOMPARE(m_form->ClientDataSet6->recordCount(), 0);
    // With no unit focused, I_ID is 0 and the detail is empty.
    QCOMPARE(m_form->I_ID, qint64(0));
    QVERIFY(m_dialogs->shown.isEmpty());
}

namespace {

QStringList detailEvents(kvl::DataSet *ds)
{
    QStringList names;
    const int f = ds->fieldIndex(QStringLiteral("FC_xm_mc"));
    // A data set without FC_xm_mc gives index -1, which ends the loop at once and yields an empty
    // list.
    for (int r = 0; f >= 0 && r < ds->recordCount(); ++r)
        names << ds->visibleValue(r, f).toString();
    return names;
}

// Focus on a display row of a view, as a click on it gives.
void focusRow(kvl::GridView *view, int row)
{
    // The current index is set on column 1 of the given display row.
    view->setCurrentIndex(view->model()->index(row, 1));
}

} // namespace

// Table 3 shows [高中组] 丙校 乙校 [初中组] 丁校 甲校: a group row is no unit, so nothing of the
// unit focused before stays beside it, and coming back to that unit shows its detail again.
void TeamtallyForm::groupRowShowsNoDetail()
{
    m_form->chooseTable(2);
    kvl::GridView *v = m_form->TZFB3_View;
    QCOMPARE(detailEvents(m_form->ClientDataSet6), QStringList({"丙校100米", "丙校跳远"}));
    // Display row 4 is 丁校, so its one event replaces 丙校's.
    focusRow(v, 4);
    QCOMPARE(detailEvents(m_form->ClientDataSet6), QStringList({"丁校100米"}));
    // Row 3 is 初中组's group row, which empties the detail.
    focusRow(v, 3);
    QVERIFY(v->isGroupRow(3));
    QCOMPARE(m_form->ClientDataSet6->recordCount(), 0);
    focusRow(v, 4);
    QCOMPARE(detailEvents(m_form->ClientDataSet6), QStringList({"丁校100米"}));
    QCOMPARE(m_form->I_ID, qint64(304));
    focusRow(v, 0);
    QCOMPARE(m_form->ClientDataSet6->recordCount(), 0);
    // Processing pending events checks that no queued load fills the detail again after the group
    // row is focused.
    QCoreApplication::processEvents();
    QCOMPARE(m_form->ClientDataSet6->recordCount(), 0);
    QVERIFY(m_dialogs->shown.isEmpty());
}

// A detail that could not be read is told, and the unit counts as not shown: focusing it again
// reads it.
void TeamtallyForm::failedDetailIsReadAgainOnRefocus()
{
    // Renaming kvl_ttzfb4 makes the detail read fail while every other table still reads.
    m_db->exec(QStringLiteral("RENAME TABLE kvl_ttzfb4 TO kvl_ttzfb4_away"));
    auto restore = qScopeGuard(
        [this] { m_db->exec(QStringLiteral("RENAME TABLE kvl_ttzfb4_away TO kvl_ttzfb4")); });
    m_form->chooseTable(2);
    QCOMPARE(m_dialogs->texts(), QStringList{"单位项目积分查询失败，请重试。"});
    QCOMPARE(m_form->I_ID, qint64(0));
    // The guard is dismissed and the table renamed back by hand, so it is in place before the
    // refocus below.
    restore.dismiss();
    m_db->exec(QStringLiteral("RENAME TABLE kvl_ttzfb4_away TO kvl_ttzfb4"));
    // Away to its group's row and back to the same unit.
    kvl::GridView *v = m_form->TZFB3_View;
    // Row 0 is 高中组's group row and row 1 is 丙校, id 303, which is read again because its failed
    // read counted as not shown.
    focusRow(v, 0);
    focusRow(v, 1);
    QCOMPARE(m_form->I_ID, qint64(303));
    QCOMPARE(detailEvents(m_form->ClientDataSet6), QStringList({"丙校100米", "丙校跳远"}));
    // Another unit fails once, told once; away to a unit and back reads it.
    m_db->exec(QStringLiteral("RENAME TABLE kvl_ttzfb4 TO kvl_ttzfb4_away"));
    // 丁校's read fails and adds the second dialog. The table is restored at once, so moving to 甲校
    // and back reads 丁校 with no new dialog.
    focusRow(v, 4);
    m_db->exec(QStringLiteral("RENAME TABLE kvl_ttzfb4_away TO kvl_ttzfb4"));
    QCOMPARE(m_dialogs->texts().size(), 2);
    QCOMPARE(m_form->I_ID, qint64(0));
    focusRow(v, 5);
    focusRow(v, 4);
    QCOMPARE(m_form->I_ID, qint64(304));
    QCOMPARE(detailEvents(m_form->ClientDataSet6), QStringList({"丁校100米"}));
    QCOMPARE(m_dialogs->texts().size(), 2);
}

// The server gone while table 3 is shown: moving across the units tells it once, not once a
// unit, and choosing a table tells it again; showing the form says the setting could not be
// read rather than calling it missing; once the server is back the focused unit's detail shows.
void TeamtallyForm::goneServerIsToldOnceAndNamed()
{
    // The form reaches the server through the relay, so stopping the relay cuts the connection
    // while the server stays up. The guard connects directly again when the case ends.
    kvltest::TcpRelay relay(m_settings.port);
    QVERIFY(relay.port() > 0);
    const auto back = qScopeGuard([this] { kvltest::PluginServices::reconnect(m_settings); });
    QVERIFY(kvltest::PluginServices::reconnect(m_settings, relay.port()));
    m_form->chooseTable(2);
    QVERIFY(m_dialogs->shown.isEmpty());
    relay.stop();
    kvl::GridView *v = m_form->TZFB3_View;
    // Six focus moves over units, some visited twice, must give only one warning.
    for (int row : {2, 4, 5, 1, 4, 2})
        focusRow(v, row);
    const QString detail = QStringLiteral("单位项目积分查询失败，请重试。");
    QCOMPARE(m_dialogs->texts(), QStringList{detail});
    QCOMPARE(m_form->I_ID, qint64(0));
    m_dialogs->clear();
    m_form->chooseTable(0);
    m_form->chooseTable(2);
    // Choosing a table after the warning warns again, once for each table read.
    QCOMPARE(m_dialogs->texts(),
             QStringList({"团体总分表一查询失败，请重试。", "团体总分表三查询失败，请重试。"}));
    m_dialogs->clear();
    m_form->shown();
    // Only the first text is checked, since other warnings may follow it.
    QCOMPARE(m_dialogs->texts().value(0),
             QStringLiteral("字典设置102011读取失败，请检查与数据库服务器的连接后重试。"));
    QVERIFY(kvltest::PluginServices::reconnect(m_settings));
    m_dialogs->clear();
    m_form->chooseTable(2);
    focusRow(v, 4);
    QCOMPARE(m_form->I_ID, qint64(304));
    QCOMPARE(detailEvents(m_form->ClientDataSet6), QStringList({"丁校100米"}));
    QVERIFY(m_dialogs->shown.isEmpty());
}

void TeamtallyForm::failedReadsWarn_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("warning");
    QTest::newRow("table 1") << "kvl_ttzfb1" << 0 << "团体总分表一查询失败，请重试。";
    QTest::newRow("table 2") << "kvl_ttzfb2" << 1 << "团体总分表二查询失败，请重试。";
    QTest::newRow("table 3") << "kvl_ttzfb3" << 2 << "团体总分表三查询失败，请重试。";
    QTest::newRow("detail") << "kvl_ttzfb4" << 2 << "单位项目积分查询失败，请重试。";
    QTest::newRow("medal table") << "kvl_ttzfb5" << 3 << "奖牌统计表查询失败，请重试。";
    // Item -1 means the failure comes while showing the form, when the group names are read.
    QTest::newRow("group names at show") << "kvl_ttzfxm" << -1 << "统计分组查询失败，请重试。";
}

void TeamtallyForm::failedReadsWarn()
{
    QFETCH(QString, table);
    QFETCH(int, item);
    QFETCH(QString, warning);
    // The form starts on another table, so chooseTable(item) really reads the chosen one. The
    // detail row passes item 2, where table 3 reads and only its detail fails.
    m_form->chooseTable(item == 3 ? 0 : 3);
    m_db->exec(QStringLiteral("RENAME TABLE %1 TO %1_away").arg(table));
    const auto restore =
        qScopeGuard([&] { m_db->exec(QStringLiteral("RENAME TABLE %1_away TO %1").arg(table)); });
    if (item < 0)
        m_form->shown();
    else
        m_form->chooseTable(item);
    QCOMPARE(m_dialogs->texts(), QStringList{warning});
    QCOMPARE(m_dialogs->shown.first().caption, QStringLiteral("提示"));
}

// The button pressed picks the report: Yes, No, Ok and Cancel give 120014 to 120017. Answer -1
// queues no answer, and the row expects the default button Ok, which is table 3's 120016.
void TeamtallyForm::previewAsksForTheReport_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("code");
    QTest::newRow("表一") << int(QMessageBox::Yes) << 120014;
    QTest::newRow("表二") << int(QMessageBox::No) << 120015;
    QTest::newRow("表三") << int(QMessageBox::Ok) << 120016;
    QTest::newRow("表四") << int(QMessageBox::Cancel) << 120017;
    QTest::newRow("Enter: the default, 表三") << -1 << 120016;
}

void TeamtallyForm::previewAsksForTheReport()
{
    QFETCH(int, answer);
    QFETCH(int, code);
    if (answer >= 0)
        m_dialogs->answers << QMessageBox::StandardButton(answer);
    // The choice does not depend on the table shown.
    m_form->chooseTable(1);
    m_form->YL_Button->click();
    // A preview logs just the one report call, with no opening or closing of the data module.
    QCOMPARE(m_reports->take(), QList<int>{code});
    QCOMPARE(m_dialogs->shown.size(), 1);
    const auto &box = m_dialogs->shown.first();
    QCOMPARE(box.caption, QStringLiteral("选择打印报表"));
    QCOMPARE(box.text, QStringLiteral("请选择要打印的报表："));
    QCOMPARE(box.icon, kvl::Dialogs::Icon::None);
    QCOMPARE(box.labels, QStringList({"表一", "表二", "表三", "表四"}));
    QCOMPARE(box.buttons,
             QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.defaultButton, QMessageBox::Ok);
    QCOMPARE(box.escapeButton, QMessageBox::Cancel);
}

// In categories 2, 3 and 4 the preview button raises no dialog and calls no report.
void TeamtallyForm::previewOnlyInAthletics()
{
    for (int category : {2, 3, 4}) {
        G_ComIF->SetBSXMLB(category);
        m_form->YL_Button->click();
        QVERIFY(m_dialogs->shown.isEmpty());
        QCOMPARE(m_reports->take(), QList<int>());
    }
    // Nothing of athletics shows in another category either.
    G_ComIF->SetBSXMLB(2);
    // Category 2 shows only its own rows: 球类校 in tables 1, 3 and 4, and only its own group name.
    // Its table 3 row 305 has no detail, because the fixture's category 2 detail row belongs to
    // row 303.
    reshow();
    QCOMPARE(units(m_form->ZF_DATA), QStringList{"球类校"});
    QCOMPARE(m_form->SS_fzmc, QStringList{"球类分组"});
    m_form->chooseTable(3);
    QCOMPARE(units(m_form->ZF_DATA), QStringList{"球类校"});
    m_form->chooseTable(2);
    QCOMPARE(units(m_form->ZF_DATA), QStringList{"球类校"});
    QCOMPARE(m_form->ClientDataSet6->recordCount(), 0);
}

void TeamtallyForm::previewWithoutTheLibraryDoesNothing()
{
    // The second form is made while slot 5 names a missing folder. The slot is restored straight
    // after shown(), so the shared form and later cases use the recording library again.
    G_ComIF->Setstring(u"/nonexistent/DLL/", 5);
    QWidget page;
    // The form's parent is the local page, so it is freed when the case returns.
    auto *form = new Tteamtally_FM(&page);
    form->create();
    form->shown();
    G_ComIF->Setstring(kvl::u16(qEnvironmentVariable("KVL_RECORDING_REPORT_DIR")), 5);
    QVERIFY(!form->reportBound());
    m_dialogs->clear();
    form->YL_Button->click();
    QVERIFY(m_dialogs->shown.isEmpty());
    // The form that failed to bind the library logs nothing when its button is clicked.
    QCOMPARE(m_reports->take(), QList<int>());
}

void TeamtallyForm::closeClosesTheLibrary()
{
    // One form at a time holds the library, as in the program: unloading it in one would take
    // it from the other.
    m_form->close();
    // Closing logs exactly one close of the data module and leaves the form unbound.
    QCOMPARE(m_reports->take(), QList<int>{-2});
    QVERIFY(!m_form->reportBound());
    m_page.reset();
    QCOMPARE(m_reports->take(), QList<int>()); // freeing a closed form closes nothing again
    // The new form opens the library again, and cleanupTestCase frees this one.
    openForm();
    QCOMPARE(m_reports->take(), QList<int>{-1});
    QVERIFY(m_form->reportBound());
}

// QTEST_MAIN supplies main, and the moc include is needed because the Q_OBJECT class is declared
// in this file.
QTEST_MAIN(TeamtallyForm)
#include "tst_teamtally_form.moc"
