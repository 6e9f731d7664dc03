// The meet staff form against a small meet on the real server: the list of the unit, adding,
// editing and the change marks, deleting, saving (and failed saves), the close question, the
// report library and the failures of the database calls.

#include "CommonInterfaceRealization.h"
#include "F_Common.h"
#include "HWRY_Form.h"
#include "StaffSql.h"
#include "UniIterfaceRealization.h"
#include "converterror.h"
#include "datagrid.h"
#include "dataset.h"
#include "dialogs.h"
#include "gridcolumn.h"
#include "gridmodel.h"
#include "gridview.h"
#include "pluginservices.h"
#include "tcprelay.h"
#include "testdb.h"
#include "unistate.h"
#include "utf16text.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using kvl::u16;
using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;

namespace {

// The meet id read back in the INSERT statements the form builds, as in the 8001 that starts the
// expected VALUES list.
constexpr qint64 Meet = 8001;
constexpr qint64 Unit = 11;
// A unit with no staff in FixtureStaff, so its list starts empty and any row counted under
// FN_DW_ID = 13 can only come from the case itself.
constexpr qint64 EmptyUnit = 13;

// The question asked when the form is left or previewed with unsaved edits. Several cases compare
// the dialog log against it word for word.
const QString SaveQuestion = QStringLiteral("“会务人员”表纪录已修改，保存吗？");
// Shown when a save is refused as a whole. valueThatIsNoNumberIsRefused checks only that its
// message ends with this text, because the text before it names the value.
const QString FailedSave = QStringLiteral("“会务人员”表保存失败，数据库中的记录未改变，请重试。");

// Posts of two event categories and a setting that is no post.
const char *const FixtureDict = R"SQL(
DELETE FROM kvl_dict;
INSERT INTO kvl_dict (category, code, lemma, memo) VALUES
 ('会务人员', '201001', '领队', '[L1],[L2]'), ('会务人员', '201002', '教练员', '[L1]'),
 ('会务人员', '201003', '裁判联络员', '[L2]'), ('系统参数', '102005', '0', '')
)SQL";

// Two staff of the unit, one of another unit, one of another meet, one of another category.
const char *const FixtureStaff = R"SQL(
DELETE FROM kvl_hwryb;
INSERT INTO kvl_hwryb (FN_KVL_ID,FN_XMLB_ID,FN_DW_ID,FN_ID,FC_ZM,FC_XM,FN_XB,FN_JR,FC_WW_XM,
 FC_LXDZ,FCLXDH,FN_YB) VALUES
 (8001, 1, 11, 101, '领队', '周建国', 1, 0, '', '解放路18号', '027-88861234', 430010),
 (8001, 1, 11, 102, '教练员', '李慧敏', 0, 1, 'Li Huimin', '解放路18号', '13907170001', 430010),
 (8001, 1, 12, 201, '领队', '王志刚', 1, 0, '', '中山大道', '027-1', 430022),
 (8002, 1, 11, 301, '领队', '别的运动会', 1, 0, '', '', '', 0),
 (8001, 2, 11, 401, '裁判联络员', '球类', 0, 0, '', '', '', 0)
)SQL";

// One expected grid column: its object name, the header caption, the dataset field it is bound to,
// and the kind of cell editor.
struct ColumnSpec
{
    const char *name;
    const char *caption;
    const char *field;
    kvl::GridColumn::Editor editor;
};

// The order here is the grid's order. columnsAsDeclared compares them index by index and checks
// the count, so adding, dropping or reordering a column in the form means changing this table too.
const ColumnSpec Columns[] = {
    {"hwry_ZM_Column", "职名", "FC_ZM", kvl::GridColumn::Editor::ComboList},
    {"hwry_XM_Column", "姓名", "FC_XM", kvl::GridColumn::Editor::Text},
    {"hwry_WWXM_Column", "外文姓名", "FC_WW_XM", kvl::GridColumn::Editor::Text},
    {"hwry_XB_Column", "性别", "FN_XB", kvl::GridColumn::Editor::Choice},
    {"hwry_JRF_Column", "是否兼任", "FN_JR", kvl::GridColumn::Editor::Choice},
    {"hwry_LXDZ_Column", "联系地址", "FC_LXDZ", kvl::GridColumn::Editor::Text},
    {"hwry_LXDH_Column", "联系电话", "FCLXDH", kvl::GridColumn::Editor::Text},
    {"hwry_YB_Column", "邮编", "FN_YB", kvl::GridColumn::Editor::Mask},
};

// Returns one entry per line of the report log. A file that was never written gives an empty list,
// which is exactly what the cases without a bound library expect.
QStringList readLog(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // SkipEmptyParts drops the empty piece after the final newline, so the list holds only real
    // calls.
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Types as a user does, one key event per character (Chinese included).
void typeInto(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        // The key code is 0 and the character travels as the event text, so the editor inserts it
        // as typed text without needing an input method. No release event is sent.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// Enter in an editor; a cell editor commits from the event loop, after the key.
void pressEnter(QWidget *w)
{
    QTest::keyClick(w, Qt::Key_Return);
    // Without this step, the caller would read the dataset before the editor's commit had reached
    // it.
    QCoreApplication::processEvents();
}

} // namespace

// init reloads the staff rows and clears the dialog log before every case, and cleanup drops the
// page, so no edit, delete or answer carries over between cases. The dictionary is loaded only
// once, since no case changes it.
class StaffregForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void formShowsTheUnitsStaff_data();
    void formShowsTheUnitsStaff();
    void columnsAsDeclared();
    void insertStatement_data();
    void insertStatement();
    void listStatement();
    void addEditSaveStoresTheRow_data();
    void addEditSaveStoresTheRow();
    void addedRowNeverEditedIsNotWritten();
    void postcodeTakesWhatItsColumnHolds();
    void enteringAValueMarksOnlyAChange_data();
    void enteringAValueMarksOnlyAChange();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deletingTheOnlyChangedRowThenClosing();
    void closingWithChanges_data();
    void closingWithChanges();
    void failedSaveAtCloseKeepsTheForm();
    void editAfterSaveMarksAgain();
    void rejectedInsertLeavesTheDatabase_data();
    void rejectedInsertLeavesTheDatabase();
    void valueThatIsNoNumberIsRefused_data();
    void valueThatIsNoNumberIsRefused();
    void nothingToDeleteAsksNothing_data();
    void nothingToDeleteAsksNothing();
    void failedDeleteKeepsTheRow();
    void noNewIdAddsNothing();
    void failedLoadWarns();
    void printing_data();
    void printing();
    void previewOffersToSaveFirst_data();
    void previewOffersToSaveFirst();
    void textCellsTakeTheirColumnsLength_data();
    void textCellsTakeTheirColumnsLength();

private:
    // The defaults open the unit with two staff, in category 1.
    void openForm(qint64 unit = Unit, int category = 1);
    // Goes through the grid model's writeValue, the same path as a cell edit. It returns false
    // when the column name is unknown or when writeValue refuses the value.
    bool write(int row, const char *column, const QVariant &value);
    // Reads the stored value over the test's own connection, not the form's. An empty result shows
    // as "<null>", so a deleted row compares unequal to any real value.
    QString stored(qint64 id, const QString &column);
    qint64 count(const QString &where);
    void reconnect();

    kvltest::DbSettings m_settings;
    std::unique_ptr<kvltest::TestDb> m_db;
    std::unique_ptr<kvltest::PluginServices> m_services;
    std::unique_ptr<QWidget> m_page;
    THWRY_FM *m_form = nullptr;
    std::unique_ptr<kvl::ScriptedDialogs> m_dialogs;
    QTemporaryDir m_tmp;
};

// Runs once. The meet id is set before the services connect, and the skin settings are in place
// before any case opens a form.
void StaffregForm::initTestCase()
{
    m_settings = kvltest::TestDb::freshDatabase(QStringLiteral("kvl_staffreg_form"));
    m_db = std::make_unique<kvltest::TestDb>(m_settings.database);
    m_db->execScript(QString::fromUtf8(FixtureDict));
    // PluginServices is created before G_ComIF is used in the next lines.
    m_services = std::make_unique<kvltest::PluginServices>();
    G_ComIF->SetKVLID(Meet);
    reconnect();
    // The program's own skin package, so a form opens without a box.
    G_ComIF->Setstring(u16(qEnvironmentVariable("KVL_APP_DIR") + QStringLiteral("/Skin/")), 17);
    G_ComIF->Setstring(u"Blue", 8);
    m_dialogs = std::make_unique<kvl::ScriptedDialogs>();
    // m_tmp holds the report logs, one file per data tag.
    QVERIFY(m_tmp.isValid());
}

void StaffregForm::cleanupTestCase()
{
    m_dialogs.reset();
    m_services.reset();
    m_db.reset();
}

void StaffregForm::init()
{
    // The staff fixture also deletes the table's rows first, so each case starts from the same
    // five rows: two of unit 11 in meet 8001, category 1, and one row each of another unit,
    // another meet and another category.
    m_db->execScript(QString::fromUtf8(FixtureStaff));
    m_dialogs->clear();
    // Scripted answers are used in order. Clearing them keeps a leftover answer from one case from
    // answering a question in the next.
    m_dialogs->answers.clear();
    // No report library unless a case points the DLL folder at one.
    G_ComIF->Setstring(u"/nonexistent/DLL/", 5);
}

void StaffregForm::cleanup()
{
    // The page goes without the close question.
    if (m_form)
        m_form->if_data_change = false;
    // m_form is set back to null as well, so a second run of cleanup finds nothing to touch.
    // addedRowNeverEditedIsNotWritten calls cleanup itself before the framework does.
    m_page.reset();
    m_form = nullptr;
}

void StaffregForm::reconnect()
{
    QVERIFY(kvltest::PluginServices::reconnect(m_settings));
}

void StaffregForm::openForm(qint64 unit, int category)
{
    // Unit and category are set before the form opens. formShowsTheUnitsStaff shows that these
    // values decide which rows the opened form lists.
    G_ComIF->SetCSDWID(unit);
    G_ComIF->SetBSXMLB(category);
    G_ComIF->Setstring(u"江城一中", 6);
    // The page gets a fixed 1000×600 size.
    m_form = kvltest::openForm<THWRY_FM>(m_page, {1000, 600});
}

bool StaffregForm::write(int row, const char *column, const QVariant &value)
{
    kvl::GridColumn *c = m_form->hwry_TableView->column(QLatin1String(column));
    return c && m_form->hwry_TableView->gridModel()->writeValue(row, c, value);
}

QString StaffregForm::stored(qint64 id, const QString &column)
{
    return m_db
        ->scalar(QStringLiteral("SELECT %1 FROM kvl_hwryb WHERE FN_ID = %2").arg(column).arg(id))
        .value_or(QStringLiteral("<null>"));
}

qint64 StaffregForm::count(const QString &where)
{
    return m_db->count(QStringLiteral("SELECT COUNT(*) FROM kvl_hwryb WHERE ") + where);
}

void StaffregForm::formShowsTheUnitsStaff_data()
{
    // Category 1 lists 101 and 102 and offers the [L1] posts, 领队 and 教练员. Category 2 lists only
    // 401 and offers the [L2] posts, 领队 and 裁判联络员. The 系统参数 entry is offered in neither.
    QTest::addColumn<int>("category");
    QTest::addColumn<QList<qint64>>("ids");
    QTest::addColumn<QStringList>("posts");
    QTest::newRow("category 1") << 1 << QList<qint64>{101, 102}
                                << QStringList{QStringLiteral("领队"), QStringLiteral("教练员")};
    QTest::newRow("category 2") << 2 << QList<qint64>{401}
                                << QStringList{QStringLiteral("领队"),
                                               QStringLiteral("裁判联络员")};
}

void StaffregForm::formShowsTheUnitsStaff()
{
    QFETCH(int, category);
    QFETCH(QList<qint64>, ids);
    QFETCH(QStringList, posts);
    openForm(Unit, category);
    QCOMPARE(m_form->objectName(), QStringLiteral("HWRY_FM"));
    QCOMPARE(m_form->cxLabel_dw->text(), QStringLiteral("江城一中"));
    QCOMPARE(m_form->I_DWID, Unit);
    QList<qint64> listed;
    kvl::DataSet *ds = m_form->CS_tDataSet;
    // Walks every row of the dataset. The ids are sorted before comparing because the order of the
    // list is not checked.
    for (ds->first(); !ds->eof(); ds->next())
        listed << ds->field(QStringLiteral("FN_ID")).asInt64();
    std::sort(listed.begin(), listed.end());
    QCOMPARE(listed, ids);
    // Every column of the table, the mark included.
    QVERIFY(ds->hasField(QStringLiteral("gridmark")));
    QVERIFY(ds->hasField(QStringLiteral("FN_KVL_ID")));
    QCOMPARE(m_form->hwry_ZM_Column->items(), posts);
    QVERIFY(!m_form->if_data_change);
    // The progress bar is hidden again once loading ends.
    QVERIFY(m_form->PBar->isHidden());
    QVERIFY(m_dialogs->shown.isEmpty());
}

// Every column must be centred and carry a validator. The choice columns show 1 and 0 with their
// own captions, and the postcode takes digits only.
void StaffregForm::columnsAsDeclared()
{
    openForm();
    const QList<kvl::GridColumn *> cols = m_form->hwry_TableView->columns();
    QCOMPARE(cols.size(), int(std::size(Columns)));
    for (int i = 0; i < cols.size(); ++i) {
        QCOMPARE(cols[i]->name(), QLatin1String(Columns[i].name));
        QCOMPARE(cols[i]->caption(), QString::fromUtf8(Columns[i].caption));
        QCOMPARE(cols[i]->fieldName(), QLatin1String(Columns[i].field));
        QVERIFY(cols[i]->editor() == Columns[i].editor);
        QCOMPARE(cols[i]->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QVERIFY(cols[i]->validator());
    }
    QVERIFY(m_form->hwry_TableView->columnsFillWidth());
    QCOMPARE(m_form->hwry_XB_Column->captionOf(1), QStringLiteral("男"));
    QCOMPARE(m_form->hwry_XB_Column->captionOf(0), QStringLiteral("女"));
    QCOMPARE(m_form->hwry_JRF_Column->captionOf(1), QStringLiteral("是"));
    QCOMPARE(m_form->hwry_JRF_Column->captionOf(0), QStringLiteral("否"));
    QCOMPARE(m_form->hwry_YB_Column->mask(), QStringLiteral("\\d+"));
    const QStringList captions = {QStringLiteral("添加"), QStringLiteral("删除"),
                                  QStringLiteral("保存"), QStringLiteral("预览")};
    const QList<QPushButton *> buttons = {m_form->hw_tj_cxButton, m_form->hw_sc_cxButton,
                                          m_form->hw_bc_cxButton, m_form->hw_yl_cxButton};
    for (int i = 0; i < buttons.size(); ++i)
        QCOMPARE(buttons[i]->text(), captions[i]);
}

// Each row gives the eight values in the order of the comment and the expected end of the
// statement after the fixed prefix.
void StaffregForm::insertStatement_data()
{
    QTest::addColumn<QVariantList>(
        "values"); // FC_ZM FC_XM FN_XB FN_JR FC_WW_XM FC_LXDZ FCLXDH FN_YB
    QTest::addColumn<QString>("tail");
    QTest::newRow("every value") << QVariantList{QStringLiteral("领队"),
                                                 QStringLiteral("张三"),
                                                 1,
                                                 0,
                                                 QStringLiteral("Zhang San"),
                                                 QStringLiteral("路1号"),
                                                 QStringLiteral("027-1"),
                                                 430010}
                                 << QStringLiteral(
                                        "'领队','张三',1,0,'Zhang San','路1号','027-1',430010)");
    QTest::newRow("texts trimmed") << QVariantList{QStringLiteral(" 领队 "),
                                                   QStringLiteral("  张三  "),
                                                   0,
                                                   1,
                                                   QStringLiteral(" Z "),
                                                   QStringLiteral(" 路 "),
                                                   QStringLiteral(" 1 "),
                                                   1}
                                   << QStringLiteral("'领队','张三',0,1,'Z','路','1',1)");
    // Blank text fields become '' and blank number fields become 0, so a row that has only a name
    // still gives a complete statement.
    QTest::newRow("blank numbers are 0") << QVariantList{QVariant(), QStringLiteral("张三"),
                                                         QVariant(), QVariant(),
                                                         QVariant(), QVariant(),
                                                         QVariant(), QVariant()}
                                         << QStringLiteral("'','张三',0,0,'','','',0)");
    // The quote doubled and the backslash escaped, as the server's default sql_mode reads
    // them; that the name is stored exactly is checked by the save cases.
    QTest::newRow("quote and backslash escaped")
        << QVariantList{QStringLiteral("领队"),
                        QStringLiteral("O'Brien \\ 张"),
                        1,
                        0,
                        QVariant(),
                        QVariant(),
                        QVariant(),
                        0}
        << QStringLiteral("'领队','O''Brien \\\\ 张',1,0,'','','',0)");
}

// Builds the row by hand on the dataset, without the grid, so GetStaffInsertSql is tested by
// itself. EmptyUnit keeps this row the only one in the list.
void StaffregForm::insertStatement()
{
    QFETCH(QVariantList, values);
    QFETCH(QString, tail);
    openForm(EmptyUnit);
    kvl::DataSet &ds = *m_form->CS_tDataSet;
    ds.append();
    ds.field(QStringLiteral("FN_DW_ID")).setValue(EmptyUnit);
    // This id is above the 32-bit range, so the expected text only matches if the id is written in
    // full.
    ds.field(QStringLiteral("FN_ID")).setValue(qint64(90000000001));
    const char *fields[] = {"FC_ZM",    "FC_XM",   "FN_XB",  "FN_JR",
                            "FC_WW_XM", "FC_LXDZ", "FCLXDH", "FN_YB"};
    for (int i = 0; i < 8; ++i)
        ds.field(QLatin1String(fields[i])).setValue(values[i]);
    ds.post();
    // The prefix takes the meet (8001) and the category (1, set by openForm) from the global
    // settings, and the unit (13) and id from the row. The second argument 1 gives the statement.
    QCOMPARE(
        staffreg::GetStaffInsertSql(ds, 1),
        QStringLiteral("INSERT INTO kvl_hwryb (FN_KVL_ID,FN_XMLB_ID,FN_DW_ID,FN_ID,FC_ZM,FC_XM,"
                       "FN_XB,FN_JR,FC_WW_XM,FC_LXDZ,FCLXDH,FN_YB) VALUES(8001,1,13,"
                       "90000000001,") +
            tail);
    // With 0 or 2 as the second argument, the function gives no statement.
    QVERIFY(staffreg::GetStaffInsertSql(ds, 0).isEmpty());
    QVERIFY(staffreg::GetStaffInsertSql(ds, 2).isEmpty());
}

void StaffregForm::listStatement()
{
    // The category is changed without opening a form, and the statement shows FN_XMLB_ID = 2. So
    // GetStaffSql reads the category when it is called.
    G_ComIF->SetBSXMLB(2);
    QCOMPARE(
        staffreg::GetStaffSql(1, QStringLiteral("11")),
        QStringLiteral(
            "SELECT * FROM kvl_hwryb WHERE FN_KVL_ID = 8001 AND FN_XMLB_ID = 2 and FN_DW_ID = 11"));
    QVERIFY(staffreg::GetStaffSql(0, QStringLiteral("11")).isEmpty());
    QVERIFY(staffreg::GetStaffSql(2, QStringLiteral("11")).isEmpty());
    // A unit id that is no number never reaches the statement.
    QVERIFY_THROWS_EXCEPTION(kvl::ConvertError,
                             staffreg::GetStaffSql(1, QStringLiteral("11 OR 1=1")));
}

void StaffregForm::addEditSaveStoresTheRow_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    QTest::newRow("name only") << "hwry_XM_Column" << QVariant(QStringLiteral("张三")) << "FC_XM"
                               << QStringLiteral("张三");
    QTest::newRow("name trimmed") << "hwry_XM_Column" << QVariant(QStringLiteral("  李四  "))
                                  << "FC_XM" << QStringLiteral("李四");
    QTest::newRow("quote and backslash")
        << "hwry_XM_Column" << QVariant(QStringLiteral("O'Brien \\ 张")) << "FC_XM"
        << QStringLiteral("O'Brien \\ 张");
    QTest::newRow("post") << "hwry_ZM_Column" << QVariant(QStringLiteral("领队")) << "FC_ZM"
                          << QStringLiteral("领队");
    QTest::newRow("sex 男") << "hwry_XB_Column" << QVariant(1) << "FN_XB" << QStringLiteral("1");
    QTest::newRow("concurrent post 是")
        << "hwry_JRF_Column" << QVariant(1) << "FN_JR" << QStringLiteral("1");
    QTest::newRow("postcode") << "hwry_YB_Column" << QVariant(QStringLiteral("430010")) << "FN_YB"
                              << QStringLiteral("430010");
    QTest::newRow("telephone trimmed") << "hwry_LXDH_Column" << QVariant(QStringLiteral(" 027-1 "))
                                       << "FCLXDH" << QStringLiteral("027-1");
}

// Starts from the empty unit, so the count under unit 13 can go from 0 to 1 only through this row.
void StaffregForm::addEditSaveStoresTheRow()
{
    QFETCH(QString, column);
    QFETCH(QVariant, typed);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    openForm(EmptyUnit);
    QCOMPARE(m_form->CS_tDataSet->recordCount(), 0);
    m_form->hw_tj_cxButton->click();
    QCOMPARE(m_form->CS_tDataSet->recordCount(), 1);
    const qint64 id = m_form->CS_tDataSet->field(QStringLiteral("FN_ID")).asInt64();
    QVERIFY(id != 0);
    // Adding a row does not set the change flag. Only the write on the next line does.
    QVERIFY(!m_form->if_data_change);
    QVERIFY(write(0, column.toLatin1().constData(), typed));
    QVERIFY(m_form->if_data_change);
    QCOMPARE(count(QStringLiteral("FN_DW_ID = 13")), qint64(0)); // nothing before "保存"
    m_form->hw_bc_cxButton->click();
    QVERIFY(m_dialogs->shown.isEmpty());
    QVERIFY(!m_form->if_data_change);
    QVERIFY(m_form->PBar->isHidden());
    QCOMPARE(m_form->CS_tDataSet->field(QStringLiteral("gridmark")).asInteger(), 0);
    // The mark is 0 after the save, and the row is stored exactly once.
    QCOMPARE(count(QStringLiteral("FN_DW_ID = 13")), qint64(1));
    QCOMPARE(stored(id, QStringLiteral("FN_KVL_ID")), QStringLiteral("8001"));
    QCOMPARE(stored(id, QStringLiteral("FN_XMLB_ID")), QStringLiteral("1"));
    QCOMPARE(stored(id, QStringLiteral("FN_DW_ID")), QStringLiteral("13"));
    QCOMPARE(stored(id, field), expected);
    // Blank numbers are stored as 0.
    for (const QString &number :
         {QStringLiteral("FN_XB"), QStringLiteral("FN_JR"), QStringLiteral("FN_YB")})
        if (number != field)
            QCOMPARE(stored(id, number), QStringLiteral("0"));
}

// The postcode is a BIGINT column: a longer number is refused at once, naming the field, and
// neither reaches the row nor marks it.
void StaffregForm::postcodeTakesWhatItsColumnHolds()
{
    // The input has 20 digits, more than the 19-digit BIGINT maximum shown in the message. write
    // returns false, and neither the field nor the change flag is touched.
    openForm(EmptyUnit);
    m_form->hw_tj_cxButton->click();
    QVERIFY(!write(0, "hwry_YB_Column", QStringLiteral("12345678901234567890")));
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("“12345678901234567890”超出了“邮编”能存的范围"
                                        "（-9223372036854775808 到 9223372036854775807）。")});
    QVERIFY(!m_form->if_data_change);
    QVERIFY(m_form->CS_tDataSet->field(QStringLiteral("FN_YB")).isNull());
}

// An added row that was never edited is not stored by the save, raises no question when the form
// closes, and is gone when the form is opened again.
void StaffregForm::addedRowNeverEditedIsNotWritten()
{
    openForm(EmptyUnit);
    m_form->hw_tj_cxButton->click();
    QCOMPARE(m_form->CS_tDataSet->recordCount(), 1);
    QCOMPARE(m_form->CS_tDataSet->field(QStringLiteral("FN_DW_ID")).asInt64(), EmptyUnit);
    m_form->hw_bc_cxButton->click();
    QCOMPARE(count(QStringLiteral("FN_DW_ID = 13")), qint64(0));
    m_form->close();
    QVERIFY(m_dialogs->shown.isEmpty()); // nothing changed: no question at close
    // The page is dropped by hand before reopening. The framework's own cleanup later finds m_form
    // null and does nothing.
    cleanup();
    openForm(EmptyUnit);
    QCOMPARE(m_form->CS_tDataSet->recordCount(), 0);
}

// Each pair writes the stored value and then a different one. Only a different value may mark the
// row. Writing an empty string into the empty foreign name counts as no change.
void StaffregForm::enteringAValueMarksOnlyAChange_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<bool>("marks");
    QTest::newRow("same name") << "hwry_XM_Column" << QVariant(QStringLiteral("周建国")) << false;
    QTest::newRow("other name") << "hwry_XM_Column" << QVariant(QStringLiteral("周建华")) << true;
    QTest::newRow("same post") << "hwry_ZM_Column" << QVariant(QStringLiteral("领队")) << false;
    QTest::newRow("other post") << "hwry_ZM_Column" << QVariant(QStringLiteral("教练员")) << true;
    QTest::newRow("same sex") << "hwry_XB_Column" << QVariant(1) << false;
    QTest::newRow("other sex") << "hwry_XB_Column" << QVariant(0) << true;
    QTest::newRow("same postcode")
        << "hwry_YB_Column" << QVariant(QStringLiteral("430010")) << false;
    QTest::newRow("other postcode")
        << "hwry_YB_Column" << QVariant(QStringLiteral("430011")) << true;
    QTest::newRow("empty foreign name left empty")
        << "hwry_WWXM_Column" << QVariant(QString()) << false;
}

void StaffregForm::enteringAValueMarksOnlyAChange()
{
    QFETCH(QString, column);
    QFETCH(QVariant, typed);
    QFETCH(bool, marks);
    openForm();
    QVERIFY(m_form->CS_tDataSet->locate(QStringLiteral("FN_ID"), 101));
    const int row = m_form->CS_tDataSet->recNo() - 1;
    QVERIFY(write(row, column.toLatin1().constData(), typed));
    QCOMPARE(m_form->if_data_change, marks);
    // field() reads the current record, so the edited row is made current again before its mark is
    // read.
    m_form->CS_tDataSet->setRecNo(row + 1);
    QCOMPARE(m_form->CS_tDataSet->field(QStringLiteral("gridmark")).asInteger(), marks ? 1 : 0);
    // The other row is left alone.
    QVERIFY(m_form->CS_tDataSet->locate(QStringLiteral("FN_ID"), 102));
    QCOMPARE(m_form->CS_tDataSet->field(QStringLiteral("gridmark")).asInteger(), 0);
}

// listed is the number of rows left in the form, and storedOfUnit the unit's rows left in the
// table, after the answer.
void StaffregForm::deleteAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("listed");
    QTest::addColumn<qint64>("storedOfUnit");
    QTest::newRow("Cancel keeps it") << int(QMessageBox::Cancel) << 2 << qint64(2);
    QTest::newRow("OK removes it") << int(QMessageBox::Ok) << 1 << qint64(1);
}

// On OK the delete goes to the database at once, without waiting for 保存. The change flag stays
// false either way.
void StaffregForm::deleteAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(int, listed);
    QFETCH(qint64, storedOfUnit);
    openForm();
    QVERIFY(m_form->CS_tDataSet->locate(QStringLiteral("FN_ID"), 101));
    m_dialogs->answers = {QMessageBox::StandardButton(answer)};
    m_form->hw_sc_cxButton->click();
    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(m_dialogs->shown[0].kind, QStringLiteral("ask"));
    QCOMPARE(m_dialogs->shown[0].caption, QStringLiteral("提示"));
    QCOMPARE(m_dialogs->shown[0].text, QStringLiteral("确定要删除选择的记录吗?"));
    QCOMPARE(m_form->CS_tDataSet->recordCount(), listed);
    QCOMPARE(m_form->CS_tDataSet->locate(QStringLiteral("FN_ID"), 101), listed == 2);
    QCOMPARE(count(QStringLiteral("FN_KVL_ID = 8001 AND FN_XMLB_ID = 1 AND FN_DW_ID = 11")),
             storedOfUnit);
    QCOMPARE(count(QStringLiteral("FN_ID = 102")), qint64(1));
    // Rows of other units, meets and categories are never touched.
    QCOMPARE(count(QStringLiteral("FN_ID IN (201, 301, 401)")), qint64(3));
    QVERIFY(!m_form->if_data_change);
}

// The row is edited and then deleted. The save at close must not bring it back: four of the
// fixture's five rows remain, and 102 is untouched.
void StaffregForm::deletingTheOnlyChangedRowThenClosing()
{
    openForm();
    QVERIFY(m_form->CS_tDataSet->locate(QStringLiteral("FN_ID"), 101));
    QVERIFY(write(m_form->CS_tDataSet->recNo() - 1, "hwry_XM_Column", QStringLiteral("改名")));
    QVERIFY(m_form->CS_tDataSet->locate(QStringLiteral("FN_ID"), 101));
    // The answers are used in order: OK for the delete question, then Yes for the save question at
    // close.
    m_dialogs->answers = {QMessageBox::Ok, QMessageBox::Yes};
    m_form->hw_sc_cxButton->click();
    QVERIFY(m_form->if_data_change); // the flag is not the delete's business
    m_form->close();
    QCOMPARE(m_dialogs->texts(),
             (QStringList{QStringLiteral("确定要删除选择的记录吗?"), SaveQuestion}));
    QCOMPARE(count(QStringLiteral("FN_ID = 101")), qint64(0));
    QCOMPARE(stored(102, QStringLiteral("FC_XM")), QStringLiteral("李慧敏"));
    QCOMPARE(count(QStringLiteral("1")), qint64(4));
}

void StaffregForm::closingWithChanges_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("stays");
    QTest::newRow("Yes saves") << int(QMessageBox::Yes) << QStringLiteral("周建华") << false;
    // Yes stores the edited name and No leaves the stored one. In both cases the form closes.
    QTest::newRow("No writes nothing") << int(QMessageBox::No) << QStringLiteral("周建国") << false;
    // Esc and the close box: the form and its edit stay, as if it had not been left.
    QTest::newRow("Esc stays") << int(QMessageBox::Cancel) << QStringLiteral("周建国") << true;
}

// close() returns false only when the form stays.
void StaffregForm::closingWithChanges()
{
    QFETCH(int, answer);
    QFETCH(QString, name);
    QFETCH(bool, stays);
    openForm();
    QVERIFY(m_form->CS_tDataSet->locate(QStringLiteral("FN_ID"), 101));
    QVERIFY(write(m_form->CS_tDataSet->recNo() - 1, "hwry_XM_Column", QStringLiteral("周建华")));
    m_dialogs->answers = {QMessageBox::StandardButton(answer)};
    QCOMPARE(m_form->close(), !stays);
    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(m_dialogs->shown[0].text, SaveQuestion);
    QCOMPARE(m_dialogs->shown[0].caption, QStringLiteral("提示"));
    QVERIFY(m_dialogs->shown[0].icon == kvl::Dialogs::Icon::Warning);
    QCOMPARE(m_dialogs->shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(m_dialogs->shown[0].labels, (QStringList{QStringLiteral("是"), QStringLiteral("否")}));
    // Esc is mapped to Cancel, which is neither of the two buttons. That gives the question a
    // third outcome: staying.
    QCOMPARE(m_dialogs->shown[0].escapeButton, QMessageBox::Cancel);
    QCOMPARE(stored(101, QStringLiteral("FC_XM")), name);
    QCOMPARE(m_form->if_data_change, stays);
    QCOMPARE(m_form->isVisible(), stays);
    if (stays) {
        QVERIFY(m_form->CS_tDataSet->locate(QStringLiteral("FN_ID"), 101));
        QCOMPARE(m_form->CS_tDataSet->field(QStringLiteral("FC_XM")).asString(),
                 QStringLiteral("周建华"));
        // Left again, the question comes again; "是" now stores the edit.
        m_dialogs->answers = {QMessageBox::Yes};
        QVERIFY(m_form->close());
        QCOMPARE(m_dialogs->shown.size(), 2);
        QCOMPARE(stored(101, QStringLiteral("FC_XM")), QStringLiteral("周建华"));
        return;
    }
    // Answered once: nothing is asked again.
    QVERIFY(m_form->SaveIfChanged(true));
    QCOMPARE(m_dialogs->shown.size(), 1);
}

// The server refuses a row the save at close writes: the form stays open with the edit and
// its mark; mended, the next close saves.
void StaffregForm::failedSaveAtCloseKeepsTheForm()
{
    openForm();
    // The trigger is BEFORE INSERT, yet it catches an edit of an existing row. That only works
    // because the save writes edited rows with INSERT.
    m_db->exec(QStringLiteral("CREATE TRIGGER refuse_staff BEFORE INSERT ON kvl_hwryb FOR EACH ROW "
                              "IF NEW.FC_XM = '拒收' THEN SIGNAL SQLSTATE '45000' SET "
                              "MESSAGE_TEXT = 'refused'; END IF"));
    // The scope guard drops the trigger even when a check fails and leaves the case early, so
    // later cases can still store 拒收.
    const auto dropTrigger =
        qScopeGuard([this] { m_db->exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse_staff")); });
    kvl::DataSet *ds = m_form->CS_tDataSet;
    QVERIFY(ds->locate(QStringLiteral("FN_ID"), 101));
    QVERIFY(write(ds->recNo() - 1, "hwry_XM_Column", QStringLiteral("拒收")));
    m_dialogs->answers = {QMessageBox::Yes};
    // The failed save keeps the form open, so close() returns false. The message follows the
    // question.
    QVERIFY(!m_form->close());
    QCOMPARE(m_dialogs->texts(), (QStringList{SaveQuestion, FailedSave}));
    QVERIFY(m_form->isVisible());
    QVERIFY(m_form->if_data_change);
    QVERIFY(ds->locate(QStringLiteral("FN_ID"), 101));
    QCOMPARE(ds->field(QStringLiteral("FC_XM")).asString(), QStringLiteral("拒收"));
    QCOMPARE(ds->field(QStringLiteral("gridmark")).asInteger(), 1);
    QCOMPARE(stored(101, QStringLiteral("FC_XM")), QStringLiteral("周建国"));
    QVERIFY(write(ds->recNo() - 1, "hwry_XM_Column", QStringLiteral("周建华")));
    m_dialogs->clear();
    m_dialogs->answers = {QMessageBox::Yes};
    QVERIFY(m_form->close());
    QCOMPARE(m_dialogs->texts(), QStringList{SaveQuestion});
    QCOMPARE(stored(101, QStringLiteral("FC_XM")), QStringLiteral("周建华"));
}

// After a save the mark is cleared. A second edit of the same row marks it again, and the second
// save replaces the value without adding a row.
void StaffregForm::editAfterSaveMarksAgain()
{
    openForm();
    QVERIFY(m_form->CS_tDataSet->locate(QStringLiteral("FN_ID"), 102));
    const int row = m_form->CS_tDataSet->recNo() - 1;
    QVERIFY(write(row, "hwry_LXDZ_Column", QStringLiteral("新地址一")));
    m_form->hw_bc_cxButton->click();
    QCOMPARE(stored(102, QStringLiteral("FC_LXDZ")), QStringLiteral("新地址一"));
    QVERIFY(!m_form->if_data_change);
    m_form->CS_tDataSet->setRecNo(row + 1);
    QCOMPARE(m_form->CS_tDataSet->field(QStringLiteral("gridmark")).asInteger(), 0);
    QVERIFY(write(row, "hwry_LXDZ_Column", QStringLiteral("新地址二")));
    QVERIFY(m_form->if_data_change);
    QCOMPARE(m_form->CS_tDataSet->field(QStringLiteral("gridmark")).asInteger(), 1);
    m_form->hw_bc_cxButton->click();
    QCOMPARE(stored(102, QStringLiteral("FC_LXDZ")), QStringLiteral("新地址二"));
    QCOMPARE(count(QStringLiteral("FN_ID = 102")), qint64(1));
    // The table has its own gridmark column, and the stored row holds 0 there, so the save does
    // not store the row as marked.
    QCOMPARE(stored(102, QStringLiteral("gridmark")), QStringLiteral("0"));
    QVERIFY(m_dialogs->shown.isEmpty());
}

void StaffregForm::rejectedInsertLeavesTheDatabase_data()
{
    // The refused row is placed last in one case and first in the other, so the save is checked to
    // undo the other row's changes whichever comes first.
    QTest::addColumn<qint64>("badId");
    QTest::addColumn<qint64>("goodId");
    QTest::newRow("the last row rejected") << qint64(102) << qint64(101);
    QTest::newRow("the first row rejected") << qint64(101) << qint64(102);
}

void StaffregForm::rejectedInsertLeavesTheDatabase()
{
    QFETCH(qint64, badId);
    QFETCH(qint64, goodId);
    openForm();
    kvl::DataSet *ds = m_form->CS_tDataSet;
    QVERIFY(ds->locate(QStringLiteral("FN_ID"), goodId));
    QVERIFY(write(ds->recNo() - 1, "hwry_XM_Column", QStringLiteral("新名字")));
    QVERIFY(ds->locate(QStringLiteral("FN_ID"), badId));
    const QString oldBad = stored(badId, QStringLiteral("FC_XM"));
    const QString oldGood = stored(goodId, QStringLiteral("FC_XM"));
    // Longer than the column: the server refuses the row's INSERT after its DELETE ran.
    const QString tooLong(300, QChar(u'长'));
    QVERIFY(write(ds->recNo() - 1, "hwry_XM_Column", tooLong));
    // recNo counts from 1, the same row number the message gives after 第.
    const int badRow = ds->recNo();
    m_form->hw_bc_cxButton->click();
    // The server names the column: the box names the row and the field.
    const QStringList told{QStringLiteral("“会务人员”表第%1行（%2）的“姓名”内容太长，保存失败，"
                                          "数据库中的记录未改变。请修改后再保存。")
                               .arg(badRow)
                               .arg(tooLong)};
    QCOMPARE(m_dialogs->texts(), told);
    QCOMPARE(stored(badId, QStringLiteral("FC_XM")), oldBad);
    QCOMPARE(stored(goodId, QStringLiteral("FC_XM")), oldGood);
    // All five fixture rows are still there, so neither the DELETE of the refused row nor the
    // other row's changes were kept.
    QCOMPARE(count(QStringLiteral("1")), qint64(5));
    QVERIFY(m_form->if_data_change);
    for (qint64 id : {badId, goodId}) {
        QVERIFY(ds->locate(QStringLiteral("FN_ID"), id));
        QCOMPARE(ds->field(QStringLiteral("gridmark")).asInteger(), 1);
    }
    QVERIFY(m_form->PBar->isHidden());
    // Mended, the next save writes both.
    QVERIFY(ds->locate(QStringLiteral("FN_ID"), badId));
    QVERIFY(write(ds->recNo() - 1, "hwry_XM_Column", QStringLiteral("短名")));
    m_form->hw_bc_cxButton->click();
    // The log still holds only the first message, so the second save showed nothing.
    QCOMPARE(m_dialogs->texts(), told); // nothing more
    QCOMPARE(stored(badId, QStringLiteral("FC_XM")), QStringLiteral("短名"));
    QCOMPARE(stored(goodId, QStringLiteral("FC_XM")), QStringLiteral("新名字"));
    QVERIFY(!m_form->if_data_change);
}

// Each value contains more than a number, such as 43 OR 1=1.
void StaffregForm::valueThatIsNoNumberIsRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("postcode") << QStringLiteral("FN_YB") << QStringLiteral("43 OR 1=1");
    QTest::newRow("sex") << QStringLiteral("FN_XB") << QStringLiteral("1)");
    QTest::newRow("unit") << QStringLiteral("FN_DW_ID") << QStringLiteral("11,0");
}

// A list whose number columns arrive as texts (another server's column types): a text that is
// no number stops the whole save with a message and is never pasted into a statement.
void StaffregForm::valueThatIsNoNumberIsRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    openForm(EmptyUnit);
    kvl::DataSet *ds = m_form->CS_tDataSet;
    QList<kvl::FieldDef> defs;
    for (const char *name : {"FN_DW_ID", "FN_ID", "FC_ZM", "FC_XM", "FN_XB", "FN_JR", "FC_WW_XM",
                             "FC_LXDZ", "FCLXDH", "FN_YB", "gridmark"})
        defs.append({QLatin1String(name), kvl::FieldType::Text});
    // setFields replaces the loaded fields with text ones, so the numbers arrive as strings. Both
    // rows are then appended with mark "1".
    ds->setFields(defs);
    for (const qint64 id : {qint64(901), qint64(902)}) {
        ds->append();
        ds->field(QStringLiteral("FN_DW_ID")).setValue(QStringLiteral("13"));
        ds->field(QStringLiteral("FN_ID")).setValue(QString::number(id));
        ds->field(QStringLiteral("FC_XM")).setValue(QStringLiteral("张三"));
        ds->field(QStringLiteral("gridmark")).setValue(QStringLiteral("1"));
        ds->post();
    }
    ds->edit(); // the last row, after a good one
    ds->field(field).setValue(value);
    ds->post();
    // The rows were appended directly and not through the grid, so the flag is set by hand to make
    // the save run.
    m_form->if_data_change = true;
    m_form->hw_bc_cxButton->click();
    QCOMPARE(m_dialogs->shown.size(), 1);
    QVERIFY(m_dialogs->shown[0].text.endsWith(FailedSave));
    QVERIFY(m_dialogs->shown[0].text.contains(value));
    QVERIFY(m_form->if_data_change);
    // The good first row is not stored either, which shows the whole save stops. The table still
    // holds its five rows.
    QCOMPARE(count(QStringLiteral("FN_ID IN (901, 902)")), qint64(0));
    QCOMPARE(count(QStringLiteral("1")), qint64(5));
    for (ds->first(); !ds->eof(); ds->next())
        QCOMPARE(ds->field(QStringLiteral("gridmark")).asString(), QStringLiteral("1"));
}

void StaffregForm::nothingToDeleteAsksNothing_data()
{
    QTest::addColumn<bool>("rowWithoutId");
    QTest::newRow("empty list") << false;
    QTest::newRow("a row without an id") << true;
}

// Neither an empty list nor a row without FN_ID gives anything to delete. No question is asked,
// the list keeps its rows, and the table keeps its five.
void StaffregForm::nothingToDeleteAsksNothing()
{
    QFETCH(bool, rowWithoutId);
    openForm(EmptyUnit);
    if (rowWithoutId) {
        m_form->CS_tDataSet->append();
        m_form->CS_tDataSet->field(QStringLiteral("FC_XM")).setValue(QStringLiteral("无编号"));
        m_form->CS_tDataSet->post();
    }
    m_dialogs->answers = {QMessageBox::Ok};
    m_form->hw_sc_cxButton->click();
    QVERIFY(m_dialogs->shown.isEmpty());
    QCOMPARE(m_form->CS_tDataSet->recordCount(), rowWithoutId ? 1 : 0);
    QCOMPARE(count(QStringLiteral("1")), qint64(5));
}

void StaffregForm::failedDeleteKeepsTheRow()
{
    openForm();
    QVERIFY(m_form->CS_tDataSet->locate(QStringLiteral("FN_ID"), 101));
    // Renaming the table makes the DELETE fail. The guard renames it back even if a check ends the
    // case early.
    m_db->exec(QStringLiteral("RENAME TABLE kvl_hwryb TO kvl_hwryb_away"));
    const auto restore = qScopeGuard(
        [this] { m_db->exec(QStringLiteral("RENAME TABLE kvl_hwryb_away TO kvl_hwryb")); });
    m_dialogs->answers = {QMessageBox::Ok};
    m_form->hw_sc_cxButton->click();
    // The question comes first, then the failure message, and the row stays in the list.
    QCOMPARE(m_dialogs->texts(), (QStringList{QStringLiteral("确定要删除选择的记录吗?"),
                                              QStringLiteral("删除失败，会务人员记录未删除。")}));
    QCOMPARE(m_form->CS_tDataSet->recordCount(), 2);
    QVERIFY(m_form->CS_tDataSet->locate(QStringLiteral("FN_ID"), 101));
}

void StaffregForm::noNewIdAddsNothing()
{
    // The server out of reach (the service reconnects after a mere drop): through a relay
    // that then stops, so the connection goes and a new one is refused.
    kvltest::TcpRelay relay(m_settings.port);
    // Port 0 would mean the relay is not listening.
    QVERIFY(relay.port() > 0);
    QVERIFY(kvltest::PluginServices::reconnect(m_settings, relay.port()));
    // The guard connects the services straight to the server again after the case, so later cases
    // do not go through the stopped relay.
    const auto again = qScopeGuard([this] { reconnect(); });
    openForm(EmptyUnit);
    // The relay is stopped only after the form has opened, so the list was read and the failure
    // hits only the request for a new id.
    relay.stop();
    m_form->hw_tj_cxButton->click();
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("无法取得新的记录编号，会务人员未添加。")});
    QCOMPARE(m_form->CS_tDataSet->recordCount(), 0);
    QVERIFY(!m_form->if_data_change);
}

void StaffregForm::failedLoadWarns()
{
    m_db->exec(QStringLiteral("RENAME TABLE kvl_hwryb TO kvl_hwryb_away"));
    // This guard is not const, so it can be dismissed later once the case renames the table back
    // itself.
    auto restore = qScopeGuard(
        [this] { m_db->exec(QStringLiteral("RENAME TABLE kvl_hwryb_away TO kvl_hwryb")); });
    openForm();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("会务人员查询失败，请重试。")});
    QCOMPARE(m_form->CS_tDataSet->recordCount(), 0);
    // Nothing can be added to a list that was never read: "添加" reads it again and tells
    // that it still fails; nothing is saved or deleted.
    m_form->hw_tj_cxButton->click();
    m_form->hw_bc_cxButton->click();
    m_form->hw_sc_cxButton->click();
    // Two messages in all: one from opening the form and one from 添加. 保存 and 删除 add none.
    QCOMPARE(m_dialogs->texts(), QStringList(2, QStringLiteral("会务人员查询失败，请重试。")));
    QCOMPARE(m_form->CS_tDataSet->recordCount(), 0);
    // Readable again (the server back): "添加" reads the list and adds to it, without
    // reopening the form.
    restore.dismiss();
    m_db->exec(QStringLiteral("RENAME TABLE kvl_hwryb_away TO kvl_hwryb"));
    m_dialogs->clear();
    m_form->hw_tj_cxButton->click();
    QVERIFY(m_dialogs->shown.isEmpty());
    QCOMPARE(m_form->CS_tDataSet->recordCount(), 3); // the unit's two and the new one
    QVERIFY(m_form->CS_tDataSet->locate(QStringLiteral("FN_ID"), 101));
}

void StaffregForm::printing_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("category");
    QTest::addColumn<bool>("bound");
    QTest::addColumn<QStringList>("calls");
    // The folder of the library that records its calls comes from the environment. Both categories
    // expect the same three calls.
    const QString recording = qEnvironmentVariable("KVL_RECORDING_REPORT_DIR");
    const QStringList full = {QStringLiteral("OpenDataModule 1 1"),
                              QStringLiteral("DoReport 0 120001"),
                              QStringLiteral("CloseDataModule")};
    QTest::newRow("report library, category 1") << recording << 1 << true << full;
    QTest::newRow("report library, category 2") << recording << 2 << true << full;
    QTest::newRow("no report library")
        << QStringLiteral("/nonexistent/DLL/") << 1 << false << QStringList{};
    // The case for a library missing one of its three entries is added only when the environment
    // names such a library.
    const QString partial = qEnvironmentVariable("KVL_PARTIAL_REPORT_DIR");
    if (!partial.isEmpty())
        QTest::newRow("a library without all three entries")
            << partial << 1 << false << QStringList{};
}

void StaffregForm::printing()
{
    QFETCH(QString, folder);
    QFETCH(int, category);
    QFETCH(bool, bound);
    QFETCH(QStringList, calls);
    // Each data row gets its own log file, so a case never reads calls left by another. The path
    // is set before the form opens.
    const QString log =
        m_tmp.filePath(QStringLiteral("report-%1.log").arg(QTest::currentDataTag()));
    qputenv("KVL_REPORT_LOG", log.toUtf8());
    G_ComIF->Setstring(u16(folder), 5);
    // The role is set to 0 here and checked again at the end, to show it was left as it was.
    G_ComIF->SetUserRole(0);
    openForm(Unit, category);
    QCOMPARE(m_form->printingBound(), bound);
    m_form->hw_yl_cxButton->click();
    m_form->close();
    // Closing the form releases the library in every case.
    QVERIFY(!m_form->printingBound());
    QCOMPARE(readLog(log), calls);
    // A library lacking an entry is never opened.
    QCOMPARE(G_ComIF->GetUserRole(), 0);
    QVERIFY(m_dialogs->shown.isEmpty());
}

void StaffregForm::previewOffersToSaveFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saveFails"); // the edited name is more than the column holds
    QTest::addColumn<bool>("printed");
    QTest::newRow("yes: saved, then printed") << int(QMessageBox::Yes) << false << true;
    QTest::newRow("no: printed as stored") << int(QMessageBox::No) << false << true;
    // The edited name is 300 characters, too long for the column, so the save is refused and the
    // preview prints nothing.
    QTest::newRow("the save fails: no print") << int(QMessageBox::Yes) << true << false;
}

// The report reads the database, so an editing form asks the save question before it prints,
// as it does when the operator leaves it.
void StaffregForm::previewOffersToSaveFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, saveFails);
    QFETCH(bool, printed);
    const QString log =
        m_tmp.filePath(QStringLiteral("preview-%1.log").arg(QTest::currentDataTag()));
    qputenv("KVL_REPORT_LOG", log.toUtf8());
    G_ComIF->Setstring(u16(qEnvironmentVariable("KVL_RECORDING_REPORT_DIR")), 5);
    openForm();
    QVERIFY(m_form->printingBound());
    kvl::DataSet *ds = m_form->CS_tDataSet;
    QVERIFY(ds->locate(QStringLiteral("FN_ID"), qint64(101)));
    const QString name = saveFails ? QString(300, QChar(u'长')) : QStringLiteral("周建华");
    QVERIFY(write(ds->recNo() - 1, "hwry_XM_Column", name));
    m_dialogs->answers = {QMessageBox::StandardButton(answer)};
    m_form->hw_yl_cxButton->click();
    QCOMPARE(m_dialogs->texts().value(0), SaveQuestion);
    // The row is stored only when the answer is Yes and the save succeeds. The stored name is
    // checked against this.
    const bool saved = answer == QMessageBox::Yes && !saveFails;
    QCOMPARE(stored(101, QStringLiteral("FC_XM")),
             saved ? QStringLiteral("周建华") : QStringLiteral("周建国"));
    QCOMPARE(readLog(log).contains(QStringLiteral("DoReport 0 120001")), printed);
    if (saveFails) {
        // Told, and everything typed stays, marked for the next save.
        QCOMPARE(m_dialogs->texts().size(), 2);
        QVERIFY(m_form->if_data_change);
        QVERIFY(ds->locate(QStringLiteral("FN_ID"), qint64(101)));
        QCOMPARE(ds->field(QStringLiteral("FC_XM")).asString(), name);
        QCOMPARE(ds->field(QStringLiteral("gridmark")).asInteger(), 1);
    } else {
        QCOMPARE(m_dialogs->texts().size(), 1);
        // Declined, the edit is still offered on leaving; saved, nothing is left to offer.
        QCOMPARE(m_form->if_data_change, !saved);
    }
}

void StaffregForm::textCellsTakeTheirColumnsLength_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("length");
    // Each row gives the column, its field, and the most characters its cell editor takes.
    QTest::newRow("name") << "hwry_XM_Column"
                          << "FC_XM" << 100;
    QTest::newRow("foreign name") << "hwry_WWXM_Column"
                                  << "FC_WW_XM" << 100;
    QTest::newRow("address") << "hwry_LXDZ_Column"
                             << "FC_LXDZ" << 255;
    QTest::newRow("telephone") << "hwry_LXDH_Column"
                               << "FCLXDH" << 50;
    QTest::newRow("post, typed") << "hwry_ZM_Column"
                                 << "FC_ZM" << 50;
}

// Typed key by key into the real cell editors: each takes no more than its column holds, and
// the save writes what was taken.
void StaffregForm::textCellsTakeTheirColumnsLength()
{
    QFETCH(QString, column);
    QFETCH(QString, field);
    QFETCH(int, length);
    openForm();
    // The keys are sent straight to the editor, but the page is made active first, and the case
    // waits for that before editing.
    m_page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
    kvl::GridView *view = m_form->hwry_TableView;
    kvl::DataSet *ds = m_form->CS_tDataSet;
    QVERIFY(ds->locate(QStringLiteral("FN_ID"), qint64(101)));
    const QModelIndex idx = view->model()->index(
        ds->recNo() - 1, view->gridModel()->modelColumnOf(view->column(column)));
    view->setCurrentIndex(idx);
    view->edit(idx);
    QWidget *editor = view->indexWidget(idx);
    auto *line = qobject_cast<QLineEdit *>(editor);
    // The post column edits through a combo box, so the text goes into its line edit.
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        line = combo->lineEdit();
    QVERIFY(line);
    line->selectAll();
    // Typing five more characters than the limit shows the editor keeps exactly the first length
    // of them.
    const QString typed(length + 5, QChar(u'字'));
    typeInto(line, typed);
    QCOMPARE(line->text(), typed.left(length));
    pressEnter(line);
    QVERIFY(ds->locate(QStringLiteral("FN_ID"), qint64(101)));
    QCOMPARE(ds->field(field).asString(), typed.left(length));
    // After the save, the database holds exactly what the editor took, with no error message.
    m_form->hw_bc_cxButton->click();
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(stored(101, field), typed.left(length));
}

QTEST_MAIN(StaffregForm)
#include "tst_staffreg_form.moc"
