// Two stations of one unit on one server, each with its own service object, connection and
// athlete form: nothing lost or doubled between them, a killed connection comes back, a
// failed offered save keeps the form, the free-number search costs the same at any size.

#include "CommonInterfaceRealization.h"
#include "F_Common.h"
#include "UniDataStatus.h"
#include "UniIterfaceRealization.h"
#include "athreg_Form.h"
#include "choicecombobox.h"
#include "dataset.h"
#include "dialogs.h"
#include "gridcolumn.h"
#include "gridmodel.h"
#include "gridview.h"
#include "lookupcombobox.h"
#include "pluginservices.h"
#include "testdb.h"
#include "unistate.h"

#include <QPushButton>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;

namespace {

constexpr qint64 Meet = 8101;
constexpr qint64 Unit = 31;

const char *const FixtureMeet = R"SQL(
DELETE FROM kvl_dict; DELETE FROM kvl_csdwb; DELETE FROM kvl_csjbb; DELETE FROM kvl_csbsxmb;
INSERT INTO kvl_dict (category, code, lemma, memo) VALUES
 ('set','102005','0',''),('set','102018','0',''),('set','102019','0',''),
 ('set','102022','0',''),('set','102023','',''),('set','102026','1',''),
 ('set','102020','1',''),('set','102006','0',''),('set','102007','3',''),
 ('set','102027','0',''),('set','102028','0',''),('set','102029','0',''),
 ('set','102033','1',''),('set','102012','4',''),
 ('kind','900','个人',''),('event','1001','100米','X900'),('event','1002','跳远','X900');
INSERT INTO kvl_csdwb (FN_ID, FN_KVL_ID, FC_CSDW_NAME, FN_CSDW_BH) VALUES (31, 8101, '一中', 3);
INSERT INTO kvl_csjbb (FN_ID, FN_KVL_ID, FN_XMLB_ID, FC_CSJB_NAME, FN_JB_DM, FN_CSJB_BH,
 FN_MDMX_RS, FN_MR_XMS) VALUES (41, 8101, 1, '甲组', 1, 1, 0, 0);
INSERT INTO kvl_csbsxmb (FN_ID, FN_KVL_ID, FN_XMLB_ID, FC_CSXM_NAME, FN_CSXM_DM, FN_CSXM_BH,
 FN_XMRS, FN_DWRS, FN_ISQNXM) VALUES
 (6001, 8101, 1, '100米', 1001, 1, 0, -1, 0), (6002, 8101, 1, '跳远', 1002, 2, 0, -1, 0)
)SQL";

// One station: its own service object (and connection) and its own form.
struct Station
{
    kvl::ComPtr<kvl::UniDataIF> uni;
    std::unique_ptr<QWidget> page;
    Tathreg_FM *form = nullptr;
};

} // namespace

class Stations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void listedAthleteInTheMakingIsKept();
    void numberTakenMeanwhileIsRefused();
    void killedConnectionComesBack();
    void transactionCutOffIsReportedAndNextSaveWorks();
    void failedOfferedSaveKeepsTheForm_data();
    void failedOfferedSaveKeepsTheForm();
    void freeNumberCostsTheSameAtAnySize_data();
    void freeNumberCostsTheSameAtAnySize();

private:
    Tathreg_FM *use(Station &s); // the station the next clicks are made on
    void confirm(Station &s);
    void addAthlete(Station &s, const QString &name);
    void nameFocused(Station &s, const QString &name);
    void addEntry(Station &s, const QString &event);
    qint64 connectionId(Station &s);
    qint64 count(const QString &where, const QString &table = QStringLiteral("kvl_ydyb"));
    qint64 selects(Station &s); // SELECTs the station's session ran so far

    kvltest::DbSettings m_settings;
    std::unique_ptr<kvltest::TestDb> m_db;
    std::unique_ptr<kvl::ScriptedDialogs> m_dialogs;
    Station m_a, m_b;
};

void Stations::initTestCase()
{
    m_settings = kvltest::TestDb::freshDatabase(QStringLiteral("kvl_athreg_stations"));
    m_db = std::make_unique<kvltest::TestDb>(m_settings.database);
    m_db->execScript(QString::fromUtf8(FixtureMeet));
    G_ComIF = kvl::ComPtr<kvl::ComIF>(new kvl::TCommonData);
    G_ComIF->SetKVLID(Meet);
    G_ComIF->SetBSXMLB(1);
    G_ComIF->SetBHSize(4);
    G_ComIF->SetCSDWID(Unit);
    G_ComIF->SetCSDWBH(3);
    G_ComIF->SetUserRole(1);
    kvl::uniState().com = G_ComIF.get();
    m_dialogs = std::make_unique<kvl::ScriptedDialogs>();
    for (Station *s : {&m_a, &m_b}) {
        s->uni = kvl::ComPtr<kvl::UniDataIF>(kvl::TUniData::withOwnConnection());
        QVERIFY(kvl::ConnectUni(s->uni.get(), kvltest::uniParams(m_settings)));
        use(*s);
        s->form = kvltest::openForm<Tathreg_FM>(s->page, {1000, 700});
    }
    QVERIFY(connectionId(m_a) != connectionId(m_b));
}

void Stations::cleanupTestCase()
{
    for (Station *s : {&m_a, &m_b}) {
        use(*s);
        s->page.reset();
        s->uni->UniFree();
        s->uni.reset();
    }
    m_dialogs.reset();
    kvl::uniState().com = nullptr;
    kvl::plugin::releaseServices();
    m_db.reset();
}

void Stations::init()
{
    m_db->execScript(QStringLiteral("DELETE FROM kvl_ydyb; DELETE FROM kvl_ydybsxmb"));
    G_ComIF->SetCSDWBHB(101);
    G_ComIF->SetCSDWBHE(199);
    for (Station *s : {&m_a, &m_b}) {
        use(*s);
        s->form->If_bc_ydy = s->form->If_bc_xm = false;
        s->form->shown();
    }
    m_dialogs->answers.clear();
    m_dialogs->clear();
}

Tathreg_FM *Stations::use(Station &s)
{
    G_UniDataIF = s.uni;
    return s.form;
}

void Stations::confirm(Station &s)
{
    Tathreg_FM *f = use(s);
    f->ydy_jb_ComboBox->setCurrentIndex(f->ydy_jb_ComboBox->findText(QStringLiteral("甲组")));
    f->ydy_xb_ComboBox->setCurrentIndex(f->ydy_xb_ComboBox->findText(QStringLiteral("男")));
    f->ydy_qd_Button->click();
}

void Stations::nameFocused(Station &s, const QString &name)
{
    Tathreg_FM *f = use(s);
    kvl::GridColumn *c = f->ydy_qk_View->column(QStringLiteral("ydy_xm_Column"));
    QVERIFY(f->ydy_qk_View->gridModel()->writeValue(f->ClientDataSet1->recNo() - 1, c, name));
}

void Stations::addAthlete(Station &s, const QString &name)
{
    Tathreg_FM *f = use(s);
    const int before = f->ClientDataSet1->recordCount();
    f->ydy_tj_Button->click();
    QCOMPARE(f->ClientDataSet1->recordCount(), before + 1);
    if (!name.isEmpty())
        nameFocused(s, name);
}

void Stations::addEntry(Station &s, const QString &event)
{
    Tathreg_FM *f = use(s);
    f->yxm_tj_Button->click();
    kvl::GridColumn *c = f->ydy_xm_View->column(QStringLiteral("ydy_bsxm_Column"));
    QVERIFY(f->ydy_xm_View->gridModel()->writeValue(f->ClientDataSet2->recNo() - 1, c, event));
}

qint64 Stations::connectionId(Station &s)
{
    kvl::DataSet ids;
    if (!s.uni->GetDATA(u"select connection_id() as id", &ids))
        return 0;
    return ids.field(QStringLiteral("id")).asInt64();
}

qint64 Stations::count(const QString &where, const QString &table)
{
    return m_db->count(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, where));
}

qint64 Stations::selects(Station &s)
{
    kvl::DataSet status;
    if (!s.uni->GetDATA(u"SHOW SESSION STATUS LIKE 'Com_select'", &status))
        return -1;
    return status.field(QStringLiteral("Value")).asInt64();
}

// A adds an athlete and saves an event for him; B lists at that moment, then adds and saves
// an athlete of its own: A's athlete, named and saved meanwhile, stays with his event.
void Stations::listedAthleteInTheMakingIsKept()
{
    confirm(m_a);
    addAthlete(m_a, {});
    addEntry(m_a, QStringLiteral("100米"));
    use(m_a)->yxm_bc_Button->click();
    QCOMPARE(count(QStringLiteral("1"), QStringLiteral("kvl_ydybsxmb")), qint64(1));
    // The athlete went in with his registration, in the same transaction.
    QCOMPARE(count(QStringLiteral("1")), qint64(1));
    confirm(m_b);
    QCOMPARE(m_b.form->ClientDataSet1->recordCount(), 1); // A's athlete, no name yet
    nameFocused(m_a, QStringLiteral("甲"));
    use(m_a)->ydy_bc_Button->click();
    addAthlete(m_b, QStringLiteral("乙"));
    use(m_b)->ydy_bc_Button->click();
    QVERIFY(m_dialogs->texts().isEmpty());
    QCOMPARE(count(QStringLiteral("FC_YDY_XM = '甲'")), qint64(1));
    QCOMPARE(count(QStringLiteral("FC_YDY_XM = '乙'")), qint64(1));
    QCOMPARE(count(QStringLiteral("1")), qint64(2));
    QCOMPARE(count(QStringLiteral("FN_YDY_ID2 IN (SELECT FN_ID FROM kvl_ydyb WHERE "
                                  "FC_YDY_XM = '甲')"),
                   QStringLiteral("kvl_ydybsxmb")),
             qint64(1));
    // Nothing of an added athlete reaches the server before a save.
    addAthlete(m_b, {});
    QCOMPARE(count(QStringLiteral("1")), qint64(2));
}

// Both stations add before either saves and so pick the same first free number: the second
// save is refused as the number check refuses, stores nothing and keeps its marks; with
// another number it goes through.
void Stations::numberTakenMeanwhileIsRefused()
{
    confirm(m_a);
    confirm(m_b);
    addAthlete(m_a, QStringLiteral("甲"));
    addAthlete(m_b, QStringLiteral("乙"));
    addEntry(m_b, QStringLiteral("跳远"));
    QCOMPARE(m_a.form->ClientDataSet1->field(QStringLiteral("FC_YDY_ID")).asString(),
             QStringLiteral("0101"));
    QCOMPARE(m_b.form->ClientDataSet1->field(QStringLiteral("FC_YDY_ID")).asString(),
             QStringLiteral("0101"));
    use(m_a)->ydy_bc_Button->click();
    QVERIFY(m_dialogs->texts().isEmpty());
    for (QPushButton *save : {m_b.form->yxm_bc_Button, m_b.form->ydy_bc_Button}) {
        m_dialogs->clear();
        use(m_b);
        save->click();
        QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("比赛号（0101）已存在!")});
    }
    QCOMPARE(count(QStringLiteral("FC_YDY_ID = '0101'")), qint64(1));
    QCOMPARE(count(QStringLiteral("FC_YDY_XM = '乙'")), qint64(0));
    QCOMPARE(count(QStringLiteral("1"), QStringLiteral("kvl_ydybsxmb")), qint64(0));
    Tathreg_FM *b = use(m_b);
    QVERIFY(b->If_bc_ydy);
    QVERIFY(b->If_bc_xm);
    QCOMPARE(b->ClientDataSet1->field(QStringLiteral("gridmark")).asInteger(), 1);
    QCOMPARE(b->ClientDataSet2->field(QStringLiteral("gridmark")).asInteger(), 1);
    kvl::GridColumn *no = b->ydy_qk_View->column(QStringLiteral("ydy_bh_Column"));
    QVERIFY(b->ydy_qk_View->gridModel()->writeValue(b->ClientDataSet1->recNo() - 1, no,
                                                    QStringLiteral("0102")));
    m_dialogs->clear();
    b->yxm_bc_Button->click();
    b->ydy_bc_Button->click();
    QVERIFY(m_dialogs->texts().isEmpty());
    QCOMPARE(count(QStringLiteral("FC_YDY_ID = '0102' AND FC_YDY_XM = '乙'")), qint64(1));
    QCOMPARE(count(QStringLiteral("FC_YDY_ID = '0102'"), QStringLiteral("kvl_ydybsxmb")),
             qint64(1));
}

// The server drops the form's connection between "添加" and "保存": nothing was stored, and
// the save reconnects and stores the athlete once.
void Stations::killedConnectionComesBack()
{
    confirm(m_a);
    addAthlete(m_a, QStringLiteral("甲"));
    const qint64 before = connectionId(m_a);
    m_db->exec(QStringLiteral("KILL CONNECTION %1").arg(before));
    QCOMPARE(count(QStringLiteral("1")), qint64(0));
    use(m_a)->ydy_bc_Button->click();
    QVERIFY(m_dialogs->texts().isEmpty());
    QCOMPARE(count(QStringLiteral("FC_YDY_XM = '甲' AND FC_YDY_ID = '0101'")), qint64(1));
    QVERIFY(connectionId(m_a) != before);
    // A read after another drop runs again on the new connection: the next number is found.
    m_db->exec(QStringLiteral("KILL CONNECTION %1").arg(connectionId(m_a)));
    addAthlete(m_a, QStringLiteral("乙"));
    QCOMPARE(m_a.form->ClientDataSet1->field(QStringLiteral("FC_YDY_ID")).asString(),
             QStringLiteral("0102"));
    QVERIFY(m_dialogs->texts().isEmpty());
}

// The connection is killed while the save waits for a row another session holds: the save is
// reported failed (the server rolled it back), nothing changed, and the next save works.
void Stations::transactionCutOffIsReportedAndNextSaveWorks()
{
    m_db->exec(QStringLiteral(
        "INSERT INTO kvl_ydyb (FN_ID, FN_KVL_ID, FN_XMLB_ID, FC_YDY_ID, FN_YDY_DWID, FN_YDY_DWH, "
        "FN_YDY_JBID, FN_YDY_JBH, FN_YDY_XBH, FC_YDY_XM) VALUES (1, 8101, 1, '0101', 31, 3, 41, "
        "1, 1, '甲')"));
    confirm(m_a);
    addAthlete(m_a, QStringLiteral("乙"));
    m_a.form->ClientDataSet1->first();
    nameFocused(m_a, QStringLiteral("甲一"));
    kvltest::TestDb holder(m_settings.database);
    holder.exec(QStringLiteral("START TRANSACTION"));
    holder.query(QStringLiteral("SELECT * FROM kvl_ydyb WHERE FN_ID = 1 FOR UPDATE"));
    const qint64 victim = connectionId(m_a);
    std::thread killer([this, victim] {
        kvltest::TestDb db(m_settings.database);
        for (int i = 0; i < 1000; ++i) {
            if (db.count(QStringLiteral("SELECT COUNT(*) FROM information_schema.innodb_trx "
                                        "WHERE trx_state = 'LOCK WAIT' AND "
                                        "trx_mysql_thread_id = %1")
                             .arg(victim)) > 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        db.exec(QStringLiteral("KILL CONNECTION %1").arg(victim));
    });
    use(m_a)->ydy_bc_Button->click();
    killer.join();
    holder.exec(QStringLiteral("COMMIT"));
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("“运动员”表保存失败，数据库中的记录未改变，请重试。")});
    QCOMPARE(count(QStringLiteral("1")), qint64(1));
    QCOMPARE(count(QStringLiteral("FN_ID = 1 AND FC_YDY_XM = '甲'")), qint64(1));
    QVERIFY(m_a.form->If_bc_ydy);
    m_dialogs->clear();
    m_a.form->ydy_bc_Button->click();
    QVERIFY(m_dialogs->texts().isEmpty());
    QCOMPARE(count(QStringLiteral("FN_ID = 1 AND FC_YDY_XM = '甲一'")), qint64(1));
    QCOMPARE(count(QStringLiteral("FC_YDY_XM = '乙'")), qint64(1));
}

void Stations::failedOfferedSaveKeepsTheForm_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("确定") << "ydy_qd_Button";
    QTest::newRow("查找") << "ydy_cz_Button";
}

// "确定" or "查找" offers to save; the save fails: the list, the typed name and the marks stay,
// and once the server takes it again the same offer saves them.
void Stations::failedOfferedSaveKeepsTheForm()
{
    QFETCH(QString, button);
    confirm(m_a);
    addAthlete(m_a, QStringLiteral("甲"));
    addEntry(m_a, QStringLiteral("100米"));
    Tathreg_FM *a = use(m_a);
    auto *press = a->findChild<QPushButton *>(button);
    QVERIFY(press);
    m_db->exec(QStringLiteral("RENAME TABLE kvl_ydybsxmb TO kvl_ydybsxmb_away"));
    m_dialogs->answers = {QMessageBox::Yes, QMessageBox::Yes};
    press->click();
    m_db->exec(QStringLiteral("RENAME TABLE kvl_ydybsxmb_away TO kvl_ydybsxmb"));
    QVERIFY(m_dialogs->texts().contains(
        QStringLiteral("“参赛项目”表保存失败，数据库中的记录未改变，请重试。")));
    QCOMPARE(a->listState(), Tathreg_FM::ListState::Editing);
    QCOMPARE(a->ClientDataSet1->recordCount(), 1);
    QCOMPARE(a->ClientDataSet1->field(QStringLiteral("FC_YDY_XM")).asString(),
             QStringLiteral("甲"));
    QCOMPARE(a->ClientDataSet2->recordCount(), 1);
    QCOMPARE(a->ClientDataSet2->field(QStringLiteral("gridmark")).asInteger(), 1);
    QVERIFY(a->If_bc_xm);
    QCOMPARE(count(QStringLiteral("1")), qint64(1)); // saved by the first offer
    m_dialogs->clear();
    m_dialogs->answers = {QMessageBox::Yes};
    press->click();
    QVERIFY(m_dialogs->texts().size() == 1); // the offer only, no failure
    QCOMPARE(count(QStringLiteral("FC_CSXM_NAME = '100米'"), QStringLiteral("kvl_ydybsxmb")),
             qint64(1));
}

void Stations::freeNumberCostsTheSameAtAnySize_data()
{
    QTest::addColumn<int>("stored"); // athletes of the unit already holding numbers from 101
    QTest::newRow("empty unit") << 0;
    QTest::newRow("60 athletes") << 60;
}

// The search reads the setting once and the range once; then the new id and the new
// athlete's (empty) registration list: four SELECTs, whatever the unit holds.
void Stations::freeNumberCostsTheSameAtAnySize()
{
    QFETCH(int, stored);
    QStringList rows;
    for (int i = 0; i < stored; ++i)
        rows << QStringLiteral("(%1, 8101, 1, '%2', 31, 3, 41, 1, 1, 'A%1')")
                    .arg(1000 + i)
                    .arg(101 + i, 4, 10, QLatin1Char('0'));
    if (!rows.isEmpty())
        m_db->exec(QStringLiteral("INSERT INTO kvl_ydyb (FN_ID, FN_KVL_ID, FN_XMLB_ID, "
                                  "FC_YDY_ID, FN_YDY_DWID, FN_YDY_DWH, FN_YDY_JBID, FN_YDY_JBH, "
                                  "FN_YDY_XBH, FC_YDY_XM) VALUES ") +
                   rows.join(QLatin1Char(',')));
    confirm(m_a);
    const qint64 before = selects(m_a);
    addAthlete(m_a, {});
    const qint64 spent = selects(m_a) - before;
    QCOMPARE(spent, qint64(4));
    QCOMPARE(m_a.form->ClientDataSet1->field(QStringLiteral("FC_YDY_ID")).asString(),
             QString::number(101 + stored).rightJustified(4, QLatin1Char('0')));
}

QTEST_MAIN(Stations)
#include "tst_stations.moc"
