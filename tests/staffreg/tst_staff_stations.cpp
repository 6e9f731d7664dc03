// Two stations of one unit on one server, each with its own service object, connection and
// staff form: a row deleted at one is not brought back by the other's save, new rows are only
// inserted, a connection lost inside a save never leaves it reported done with nothing stored,
// and a value the server refuses is named by its row and field. A save whose COMMIT loses its
// answer is reported done when it was stored, and never leaves a row "new" that is stored;
// the save after an uncertain one settles on the server which of its rows are there, and names
// one that is not before adding it again. A save of a row another station changed since the
// list was read is refused, naming the field, and the list read again keeps the other edits; a
// delete whose answer was lost is told by what the server holds; the grid shows what a save
// stored.

#include "CommonInterfaceRealization.h"
#include "F_Common.h"
#include "HWRY_Form.h"
#include "UniIterfaceRealization.h"
#include "dataset.h"
#include "dialogs.h"
#include "gridcolumn.h"
#include "gridmodel.h"
#include "gridview.h"
#include "killwhenwaiting.h"
#include "pluginservices.h"
#include "relayedservice.h"
#include "serverwait.h"
#include "stationsession.h"
#include "tcprelay.h"
#include "testdb.h"
#include "unistate.h"
#include "utf16text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

#include <memory>

using kvl::u16;
using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;

namespace {

constexpr qint64 Meet = 8001;
constexpr qint64 Unit = 11;

const char *const Fixture = R"SQL(
DELETE FROM kvl_dict;
INSERT INTO kvl_dict (category, code, lemma, memo) VALUES
 ('会务人员', '201001', '领队', '[L1]'), ('会务人员', '201002', '教练员', '[L1]');
DELETE FROM kvl_hwryb;
INSERT INTO kvl_hwryb (FN_KVL_ID,FN_XMLB_ID,FN_DW_ID,FN_ID,FC_ZM,FC_XM,FN_XB,FN_JR,FC_WW_XM,
 FC_LXDZ,FCLXDH,FN_YB) VALUES
 (8001, 1, 11, 101, '领队', '周建国', 1, 0, '', '', '', 0),
 (8001, 1, 11, 102, '教练员', '李慧敏', 0, 1, '', '', '', 0)
)SQL";

// Closes the form when it is closed, as the main window closes the open plug-in, and stays
// open when the form does.
class HostWindow final : public QWidget
{
public:
    explicit HostWindow(QWidget *form) : m_form(form) {}
    int closes = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closes;
        if (!m_form->close())
            event->ignore();
    }

private:
    QWidget *m_form;
};

struct Station
{
    kvl::ComPtr<kvl::UniDataIF> uni;
    std::unique_ptr<QWidget> page;
    THWRY_FM *form = nullptr;
};

} // namespace

class StaffStations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void rowDeletedElsewhereIsNotBroughtBack();
    void newRowIsOnlyInserted();
    void lostConnectionRunsTheSaveAgain();
    void refusedTextNamesTheRowAndTheField();
    void lostCommitAnswer_data();
    void lostCommitAnswer();
    void rowChangedElsewhereIsRefused_data();
    void rowChangedElsewhereIsRefused();
    void rowsInDoubtAreSettledOnTheServer_data();
    void rowsInDoubtAreSettledOnTheServer();
    void deleteWithLostAnswer_data();
    void deleteWithLostAnswer();
    void gridShowsWhatWasStored();
    void givenUpSave_data();
    void givenUpSave();

private:
    THWRY_FM *use(Station &s);
    QString shown(Station &s, qint64 id, const char *column);
    void write(Station &s, qint64 id, const char *column, const QVariant &value);
    qint64 count(const QString &where)
    {
        return m_db->count(QStringLiteral("SELECT COUNT(*) FROM kvl_hwryb WHERE ") + where);
    }

    kvltest::DbSettings m_settings;
    std::unique_ptr<kvltest::TestDb> m_db;
    std::unique_ptr<kvl::ScriptedDialogs> m_dialogs;
    Station m_a, m_b;
};

void StaffStations::initTestCase()
{
    m_settings = kvltest::TestDb::freshDatabase(QStringLiteral("kvl_staff_stations"));
    m_db = std::make_unique<kvltest::TestDb>(m_settings.database);
    m_db->execScript(QString::fromUtf8(Fixture));
    G_ComIF = kvl::ComPtr<kvl::ComIF>(new kvl::TCommonData);
    G_ComIF->SetKVLID(Meet);
    G_ComIF->SetCSDWID(Unit);
    G_ComIF->SetBSXMLB(1);
    G_ComIF->Setstring(u"江城一中", 6);
    G_ComIF->Setstring(u16(qEnvironmentVariable("KVL_APP_DIR") + QStringLiteral("/Skin/")), 17);
    G_ComIF->Setstring(u"Blue", 8);
    G_ComIF->Setstring(u"/nonexistent/DLL/", 5);
    kvl::uniState().com = G_ComIF.get();
    m_dialogs = std::make_unique<kvl::ScriptedDialogs>();
    for (Station *s : {&m_a, &m_b}) {
        s->uni = kvl::ComPtr<kvl::UniDataIF>(kvl::TUniData::withOwnConnection());
        QVERIFY(kvl::ConnectUni(s->uni.get(), kvltest::uniParams(m_settings)));
        use(*s);
        s->form = kvltest::openForm<THWRY_FM>(s->page, {1000, 600});
    }
}

void StaffStations::cleanupTestCase()
{
    for (Station *s : {&m_a, &m_b}) {
        use(*s);
        s->form->if_data_change = false;
        s->page.reset();
        s->uni->UniFree();
        s->uni.reset();
    }
    m_dialogs.reset();
    kvl::uniState().com = nullptr;
    kvl::plugin::releaseServices();
    m_db.reset();
}

void StaffStations::init()
{
    m_db->execScript(QString::fromUtf8(Fixture));
    for (Station *s : {&m_a, &m_b}) {
        use(*s)->if_data_change = false;
        s->form->shown();
    }
    m_dialogs->answers.clear();
    m_dialogs->clear();
}

THWRY_FM *StaffStations::use(Station &s)
{
    G_UniDataIF = s.uni;
    return s.form;
}

void StaffStations::write(Station &s, qint64 id, const char *column, const QVariant &value)
{
    THWRY_FM *f = use(s);
    QVERIFY(f->CS_tDataSet->locate(QStringLiteral("FN_ID"), id));
    kvl::GridColumn *c = f->hwry_TableView->column(QLatin1String(column));
    QVERIFY(c);
    QVERIFY(f->hwry_TableView->gridModel()->writeValue(f->CS_tDataSet->recNo() - 1, c, value));
    QVERIFY(f->if_data_change);
}

QString StaffStations::shown(Station &s, qint64 id, const char *column)
{
    THWRY_FM *f = use(s);
    if (!f->CS_tDataSet->locate(QStringLiteral("FN_ID"), id))
        return QStringLiteral("<no row>");
    kvl::GridModel *m = f->hwry_TableView->gridModel();
    const int row = m->rowOfRecord(f->CS_tDataSet->recNo() - 1);
    const int col = m->modelColumnOf(f->hwry_TableView->column(QLatin1String(column)));
    return m->data(m->index(row, col)).toString();
}

// B deletes 周建国 while A edits him and 李慧敏: A's save is refused whole, names him, keeps its
// marks, and he stays deleted.
void StaffStations::rowDeletedElsewhereIsNotBroughtBack()
{
    write(m_a, 102, "hwry_LXDZ_Column", QStringLiteral("新地址"));
    write(m_a, 101, "hwry_LXDZ_Column", QStringLiteral("改了"));
    THWRY_FM *b = use(m_b);
    QVERIFY(b->CS_tDataSet->locate(QStringLiteral("FN_ID"), 101));
    m_dialogs->answers = {QMessageBox::Ok};
    b->hw_sc_cxButton->click();
    QCOMPARE(count(QStringLiteral("FN_ID = 101")), qint64(0));
    m_dialogs->clear();
    use(m_a)->hw_bc_cxButton->click();
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("会务人员“周建国”已被另一工作站删除，保存未完成，"
                                        "数据库中的记录未改变。请重新打开会务人员。")});
    QCOMPARE(count(QStringLiteral("FN_ID = 101")), qint64(0));
    QCOMPARE(count(QStringLiteral("FC_LXDZ = '新地址'")), qint64(0));
    QVERIFY(m_a.form->if_data_change);
    QVERIFY(m_a.form->CS_tDataSet->locate(QStringLiteral("FN_ID"), 101));
    QCOMPARE(m_a.form->CS_tDataSet->field(QStringLiteral("gridmark")).asInteger(), 1);
}

// A row added here is saved by its INSERT alone; once saved it is deleted and inserted.
void StaffStations::newRowIsOnlyInserted()
{
    THWRY_FM *a = use(m_a);
    a->hw_tj_cxButton->click();
    const qint64 id = a->CS_tDataSet->field(QStringLiteral("FN_ID")).asInt64();
    write(m_a, id, "hwry_XM_Column", QStringLiteral("新人"));
    qint64 before = kvltest::sessionDeletes(*m_a.uni);
    a->hw_bc_cxButton->click();
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(kvltest::sessionDeletes(*m_a.uni) - before, qint64(0));
    QCOMPARE(count(QStringLiteral("FC_XM = '新人'")), qint64(1));
    write(m_a, id, "hwry_LXDZ_Column", QStringLiteral("再改"));
    before = kvltest::sessionDeletes(*m_a.uni);
    a->hw_bc_cxButton->click();
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(kvltest::sessionDeletes(*m_a.uni) - before, qint64(1));
    QCOMPARE(count(QStringLiteral("FC_XM = '新人' AND FC_LXDZ = '再改'")), qint64(1));
}

// Another session holds 周建国's row and A's connection is killed while its save waits for it:
// the save runs again on the new connection and is stored whole, the new row once.
void StaffStations::lostConnectionRunsTheSaveAgain()
{
    THWRY_FM *a = use(m_a);
    a->hw_tj_cxButton->click();
    const qint64 id = a->CS_tDataSet->field(QStringLiteral("FN_ID")).asInt64();
    write(m_a, id, "hwry_XM_Column", QStringLiteral("新人"));
    write(m_a, 101, "hwry_LXDZ_Column", QStringLiteral("改了"));
    kvltest::TestDb holder(m_settings.database);
    holder.exec(QStringLiteral("START TRANSACTION"));
    holder.query(QStringLiteral("SELECT * FROM kvl_hwryb WHERE FN_ID = 101 FOR UPDATE"));
    const qint64 victim = kvltest::sessionConnectionId(*m_a.uni);
    kvltest::KillWhenWaiting killer(m_settings.database, victim, holder);
    a->hw_bc_cxButton->click();
    QVERIFY(killer.join());
    QCOMPARE(m_dialogs->texts(), QStringList());
    QVERIFY(!a->if_data_change);
    QCOMPARE(count(QStringLiteral("FC_XM = '新人'")), qint64(1));
    QCOMPARE(count(QStringLiteral("FN_ID = 101 AND FC_LXDZ = '改了'")), qint64(1));
}

// The server refuses a name longer than its column: the message names the row and the field's
// caption, and the edit stays for correction.
void StaffStations::refusedTextNamesTheRowAndTheField()
{
    m_db->exec(QStringLiteral("ALTER TABLE kvl_hwryb MODIFY FC_XM VARCHAR(3) NULL"));
    write(m_a, 102, "hwry_XM_Column", QStringLiteral("李慧敏敏"));
    use(m_a)->hw_bc_cxButton->click();
    m_db->exec(QStringLiteral("ALTER TABLE kvl_hwryb MODIFY FC_XM VARCHAR(100) NULL"));
    const QStringList texts = m_dialogs->texts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts.constFirst().startsWith(QStringLiteral("“会务人员”表第")),
             qPrintable(texts.constFirst()));
    QVERIFY2(texts.constFirst().contains(QStringLiteral("（李慧敏敏）的“姓名”内容太长")),
             qPrintable(texts.constFirst()));
    QVERIFY(m_a.form->if_data_change);
    QCOMPARE(count(QStringLiteral("FN_ID = 102 AND FC_XM = '李慧敏'")), qint64(1));
}

void StaffStations::lostCommitAnswer_data()
{
    QTest::addColumn<int>("cut");
    QTest::addColumn<bool>("unreachable"); // the server cannot be reached after the cut
    kvltest::forEachLostCommitCase([](const char *name, int cut, bool unreachable) {
        QTest::newRow(name) << cut << unreachable;
    });
}

// A's save of a new row and an edit loses its connection at COMMIT (a relay in front of the
// server cuts it). Done or uncertain, the list never keeps a stored row as new: the save (or
// the one after an uncertain one) stores each row once, clears the marks, and the next works.
void StaffStations::lostCommitAnswer()
{
    QFETCH(int, cut);
    QFETCH(bool, unreachable);
    THWRY_FM *a = use(m_a);
    a->hw_tj_cxButton->click();
    const qint64 id = a->CS_tDataSet->field(QStringLiteral("FN_ID")).asInt64();
    write(m_a, id, "hwry_XM_Column", QStringLiteral("新人"));
    write(m_a, 101, "hwry_LXDZ_Column", QStringLiteral("改了"));
    kvltest::RelayedService relayed(m_settings, [&] { use(m_a); });
    QVERIFY(relayed.connected());
    kvltest::TcpRelay &relay = relayed.relay();
    relay.cutAtCommit(kvltest::TcpRelay::CommitCut(cut), unreachable);
    a->hw_bc_cxButton->click();
    QCOMPARE(relay.commitsCut(), 1);
    if (unreachable) {
        QCOMPARE(m_dialogs->texts(),
                 QStringList{QStringLiteral("“会务人员”表保存时与数据库服务器的连接中断，"
                                            "无法确定记录是否已保存。列表中的修改仍保留，"
                                            "请再保存一次。")});
        QVERIFY(a->if_data_change);
        QVERIFY(a->CS_tDataSet->locate(QStringLiteral("FN_ID"), id));
        QCOMPARE(a->CS_tDataSet->field(QStringLiteral("gridmark")).asInteger(), 1);
        m_dialogs->clear();
        relay.acceptAgain();
        a->hw_bc_cxButton->click();
        if (cut == int(kvltest::TcpRelay::CommitCut::BeforeServer)) {
            // Not there: named, and added again only by the save after.
            QCOMPARE(m_dialogs->texts(),
                     QStringList{QStringLiteral(
                         "会务人员“新人”不在数据库中：上次保存时与数据库服务器的连接中断，"
                         "未能存入，或已被另一工作站删除。保存未完成，数据库中的记录未改变。"
                         "此行仍在列表中，再保存一次将重新添加。")});
            QCOMPARE(count(QStringLiteral("FC_XM = '新人'")), qint64(0));
            m_dialogs->clear();
            a->hw_bc_cxButton->click();
        }
    }
    QCOMPARE(m_dialogs->texts(), QStringList());
    QVERIFY(!a->if_data_change);
    QVERIFY(a->CS_tDataSet->locate(QStringLiteral("FN_ID"), id));
    QCOMPARE(a->CS_tDataSet->field(QStringLiteral("gridmark")).asInteger(), 0);
    QCOMPARE(count(QStringLiteral("FC_XM = '新人'")), qint64(1));
    QCOMPARE(count(QStringLiteral("FN_ID = 101 AND FC_LXDZ = '改了'")), qint64(1));
    write(m_a, id, "hwry_LXDZ_Column", QStringLiteral("再改"));
    a->hw_bc_cxButton->click();
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(count(QStringLiteral("FC_XM = '新人' AND FC_LXDZ = '再改'")), qint64(1));
}

void StaffStations::rowChangedElsewhereIsRefused_data()
{
    QTest::addColumn<QString>("theirColumn"); // B's change of 李慧敏, saved first
    QTest::addColumn<QVariant>("theirs");
    QTest::addColumn<QString>("myColumn"); // A's change of her, from the old list
    QTest::addColumn<QVariant>("mine");
    QTest::addColumn<QString>("caption"); // the field the refusal names
    QTest::addColumn<QString>("where");   // what the server holds after A's second save
    QTest::newRow("text against text")
        << "hwry_LXDZ_Column" << QVariant(QStringLiteral("乙站地址")) << "hwry_LXDZ_Column"
        << QVariant(QStringLiteral("甲站地址")) << QStringLiteral("联系地址")
        << QStringLiteral("FC_LXDZ = '乙站地址'");
    QTest::newRow("foreign name against a rename")
        << "hwry_WWXM_Column" << QVariant(QStringLiteral("Li Huimin")) << "hwry_XM_Column"
        << QVariant(QStringLiteral("李慧")) << QStringLiteral("外文姓名")
        << QStringLiteral("FC_WW_XM = 'Li Huimin' AND FC_XM = '李慧'");
    QTest::newRow("sex against a telephone")
        << "hwry_XB_Column" << QVariant(1) << "hwry_LXDH_Column" << QVariant(QStringLiteral("123"))
        << QStringLiteral("性别") << QStringLiteral("FN_XB = 1 AND FCLXDH = '123'");
}

// A lists the staff, B saves a change of 李慧敏; A changes her and 周建国 and saves: refused
// whole, naming her and B's field; the list is read again with B's value, A's other edits and
// marks kept; A's next save stores them without undoing B's.
void StaffStations::rowChangedElsewhereIsRefused()
{
    QFETCH(QString, theirColumn);
    QFETCH(QVariant, theirs);
    QFETCH(QString, myColumn);
    QFETCH(QVariant, mine);
    QFETCH(QString, caption);
    QFETCH(QString, where);
    write(m_b, 102, qPrintable(theirColumn), theirs);
    use(m_b)->hw_bc_cxButton->click();
    QCOMPARE(m_dialogs->texts(), QStringList());
    THWRY_FM *a = use(m_a);
    write(m_a, 101, "hwry_LXDZ_Column", QStringLiteral("改了"));
    write(m_a, 102, qPrintable(myColumn), mine);
    a->hw_bc_cxButton->click();
    const QString name =
        myColumn == QLatin1String("hwry_XM_Column") ? mine.toString() : QStringLiteral("李慧敏");
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("会务人员“") + name + QStringLiteral("”的“") + caption +
                         QStringLiteral("”已被另一工作站修改，保存未完成，数据库中的记录未改变。"
                                        "列表已重新读取：该项现为另一工作站保存的内容，"
                                        "您的其他修改仍保留，请检查后再保存。")});
    QCOMPARE(count(QStringLiteral("FN_ID = 101 AND FC_LXDZ = ''")), qint64(1));
    QCOMPARE(
        count(QStringLiteral("FN_ID = 102 AND ") + where.section(QStringLiteral(" AND "), 0, 0)),
        qint64(1));
    QVERIFY(a->if_data_change);
    QCOMPARE(shown(m_a, 102, qPrintable(theirColumn)), shown(m_b, 102, qPrintable(theirColumn)));
    QCOMPARE(shown(m_a, 101, "hwry_LXDZ_Column"), QStringLiteral("改了"));
    QCOMPARE(a->CS_tDataSet->field(QStringLiteral("gridmark")).asInteger(), 1);
    m_dialogs->clear();
    a->hw_bc_cxButton->click();
    QCOMPARE(m_dialogs->texts(), QStringList());
    QVERIFY(!a->if_data_change);
    QCOMPARE(count(QStringLiteral("FN_ID = 102 AND ") + where), qint64(1));
    QCOMPARE(count(QStringLiteral("FN_ID = 101 AND FC_LXDZ = '改了'")), qint64(1));
}

void StaffStations::rowsInDoubtAreSettledOnTheServer_data()
{
    QTest::addColumn<QString>("meanwhile"); // what station B does after the uncertain save
    QTest::addColumn<QString>("refusal");
    QTest::newRow("B deletes the new row")
        << QStringLiteral("DELETE FROM kvl_hwryb WHERE FC_XM = '新人'")
        << QStringLiteral("会务人员“新人”不在数据库中：上次保存时与数据库服务器的连接中断，"
                          "未能存入，或已被另一工作站删除。保存未完成，数据库中的记录未改变。"
                          "此行仍在列表中，再保存一次将重新添加。");
    QTest::newRow("B deletes the edited row")
        << QStringLiteral("DELETE FROM kvl_hwryb WHERE FN_ID = 101")
        << QStringLiteral("会务人员“周建国”已被另一工作站删除，保存未完成，"
                          "数据库中的记录未改变。请重新打开会务人员。");
    QTest::newRow("B changes the new row")
        << QStringLiteral("UPDATE kvl_hwryb SET FCLXDH = '999' WHERE FC_XM = '新人'")
        << QStringLiteral("会务人员“新人”的“联系电话”已被另一工作站修改，保存未完成，"
                          "数据库中的记录未改变。列表已重新读取：该项现为另一工作站保存的内容，"
                          "您的其他修改仍保留，请检查后再保存。");
}

// A's save of a new row and an edit of 周建国 is stored, but its COMMIT's answer is lost and the
// server cannot be asked. B then deletes or changes one of the rows; A's next save finds it on
// the server and refuses, naming it, instead of bringing it back or undoing B's change.
void StaffStations::rowsInDoubtAreSettledOnTheServer()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, refusal);
    THWRY_FM *a = use(m_a);
    a->hw_tj_cxButton->click();
    const qint64 id = a->CS_tDataSet->field(QStringLiteral("FN_ID")).asInt64();
    write(m_a, id, "hwry_XM_Column", QStringLiteral("新人"));
    write(m_a, 101, "hwry_LXDZ_Column", QStringLiteral("改了"));
    {
        kvltest::RelayedService relayed(m_settings, [&] { use(m_a); });
        QVERIFY(relayed.connected());
        relayed.relay().cutAtCommit(kvltest::TcpRelay::CommitCut::AfterServer, true);
        a->hw_bc_cxButton->click();
        QCOMPARE(relayed.relay().commitsCut(), 1);
    }
    QCOMPARE(m_dialogs->texts().size(), 1);
    QCOMPARE(count(QStringLiteral("FC_XM = '新人'")), qint64(1));
    m_db->exec(meanwhile);
    const qint64 before = count(QStringLiteral("1"));
    m_dialogs->clear();
    use(m_a)->hw_bc_cxButton->click();
    QCOMPARE(m_dialogs->texts(), QStringList{refusal});
    QCOMPARE(count(QStringLiteral("1")), before);
    QVERIFY(a->if_data_change);
    QVERIFY(a->CS_tDataSet->locate(QStringLiteral("FN_ID"), id));
}

void StaffStations::deleteWithLostAnswer_data()
{
    lostCommitAnswer_data();
}

// A deletes 周建国 and the answer to its COMMIT is lost: with the server reachable the row is
// found gone (or deleted again) and leaves the list without a message; unreachable, A is told
// that it cannot be known and the row stays listed.
void StaffStations::deleteWithLostAnswer()
{
    QFETCH(int, cut);
    QFETCH(bool, unreachable);
    THWRY_FM *a = use(m_a);
    QVERIFY(a->CS_tDataSet->locate(QStringLiteral("FN_ID"), 101));
    kvltest::RelayedService relayed(m_settings, [&] { use(m_a); });
    QVERIFY(relayed.connected());
    relayed.relay().cutAtCommit(kvltest::TcpRelay::CommitCut(cut), unreachable);
    m_dialogs->answers = {QMessageBox::Ok};
    a->hw_sc_cxButton->click();
    QCOMPARE(relayed.relay().commitsCut(), 1);
    QStringList told = m_dialogs->texts();
    QVERIFY(!told.isEmpty());
    told.removeFirst(); // the question
    const bool stored = cut == int(kvltest::TcpRelay::CommitCut::AfterServer);
    if (unreachable) {
        QCOMPARE(told, QStringList{QStringLiteral("删除时与数据库服务器的连接中断，无法确定会务人员"
                                                  "记录是否已删除，请重新打开会务人员。")});
        QVERIFY(a->CS_tDataSet->locate(QStringLiteral("FN_ID"), 101));
        QCOMPARE(count(QStringLiteral("FN_ID = 101")), qint64(stored ? 0 : 1));
        return;
    }
    QCOMPARE(told, QStringList());
    QVERIFY(!a->CS_tDataSet->locate(QStringLiteral("FN_ID"), 101));
    QCOMPARE(count(QStringLiteral("FN_ID = 101")), qint64(0));
}

// A row saved with 性别 and 是否兼任 left blank shows what was stored, "女" and "否", at once;
// trimmed texts show trimmed.
void StaffStations::gridShowsWhatWasStored()
{
    THWRY_FM *a = use(m_a);
    a->hw_tj_cxButton->click();
    const qint64 id = a->CS_tDataSet->field(QStringLiteral("FN_ID")).asInt64();
    write(m_a, id, "hwry_XM_Column", QStringLiteral("  新人  "));
    QCOMPARE(shown(m_a, id, "hwry_XB_Column"), QString());
    a->hw_bc_cxButton->click();
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(count(QStringLiteral("FC_XM = '新人' AND FN_XB = 0 AND FN_JR = 0")), qint64(1));
    QCOMPARE(shown(m_a, id, "hwry_XB_Column"), QStringLiteral("女"));
    QCOMPARE(shown(m_a, id, "hwry_JRF_Column"), QStringLiteral("否"));
    QCOMPARE(shown(m_a, id, "hwry_XM_Column"), QStringLiteral("新人"));
    QCOMPARE(shown(m_a, id, "hwry_YB_Column"), QStringLiteral("0"));
    QCOMPARE(a->CS_tDataSet->field(QStringLiteral("gridmark")).asInteger(), 0);
    QVERIFY(!a->if_data_change);
}

void StaffStations::givenUpSave_data()
{
    QTest::addColumn<bool>("atCommit"); // the server stops before the save, or at its COMMIT
    QTest::addColumn<QString>("told");
    QTest::newRow("before the save: not saved")
        << false << QStringLiteral("“会务人员”表保存失败，数据库中的记录未改变，请重试。");
    QTest::newRow("at COMMIT: uncertain")
        << true
        << QStringLiteral("“会务人员”表保存时与数据库服务器的连接中断，无法确定记录是否已保存。"
                          "列表中的修改仍保留，请再保存一次。");
}

// The server stops answering during A's save; the operator closes the form (as the page or
// the window would close it) and then gives the save up with "断开". The save says what
// became of it, the close waits for the save and then asks (Esc: the form stays), and once
// the server answers again the next save stores each row once.
void StaffStations::givenUpSave()
{
    QFETCH(bool, atCommit);
    QFETCH(QString, told);
    THWRY_FM *a = use(m_a);
    a->hw_tj_cxButton->click();
    const qint64 id = a->CS_tDataSet->field(QStringLiteral("FN_ID")).asInt64();
    write(m_a, id, "hwry_XM_Column", QStringLiteral("新人"));
    write(m_a, 101, "hwry_LXDZ_Column", QStringLiteral("改了"));
    kvltest::RelayedService relayed(m_settings, [&] { use(m_a); });
    QVERIFY(relayed.connected());
    relayed.service().state().connection->setTimeouts({10, 90, 90, 1});
    kvltest::TcpRelay &relay = relayed.relay();
    if (atCommit)
        relay.cutAtCommit(kvltest::TcpRelay::CommitCut::HangAfterServer);
    else
        relay.hang();
    HostWindow host(a);
    host.show();
    bool closedUnderBox = false;
    QTimer driver;
    kvl::ServerWait::keepRunning(&driver);
    driver.setInterval(50);
    connect(&driver, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String("ServerWaitBox") || !w->isVisible())
                continue;
            if (!closedUnderBox) {
                closedUnderBox = true;
                QVERIFY(!host.close()); // held until the save has ended
                QCOMPARE(host.closes, 0);
                return;
            }
            w->findChild<QPushButton *>(QStringLiteral("ServerWaitGiveUp"))->click();
        }
    });
    driver.start();
    m_dialogs->answers = {QMessageBox::Cancel}; // the question the close asks: stay
    a->hw_bc_cxButton->click();
    driver.stop();
    QVERIFY(closedUnderBox);
    QCOMPARE(m_dialogs->texts(), QStringList{told});
    QVERIFY(a->if_data_change);
    // The close comes after the save, and asks.
    QCOMPARE(host.closes, 0);
    QTRY_COMPARE(m_dialogs->texts().size(), 2);
    QCOMPARE(m_dialogs->texts().value(1), QStringLiteral("“会务人员”表纪录已修改，保存吗？"));
    QCOMPARE(host.closes, 1);
    QVERIFY(host.isVisible());
    QVERIFY(a->isVisible());
    QVERIFY(a->if_data_change);
    QVERIFY(a->CS_tDataSet->locate(QStringLiteral("FN_ID"), id));
    QCOMPARE(a->CS_tDataSet->field(QStringLiteral("gridmark")).asInteger(), 1);

    relay.resume();
    QTest::qWait(1100);
    m_dialogs->clear();
    a->hw_bc_cxButton->click();
    QCOMPARE(m_dialogs->texts(), QStringList());
    QVERIFY(!a->if_data_change);
    QCOMPARE(count(QStringLiteral("FC_XM = '新人'")), qint64(1));
    QCOMPARE(count(QStringLiteral("FN_ID = 101 AND FC_LXDZ = '改了'")), qint64(1));
}

QTEST_MAIN(StaffStations)
#include "tst_staff_stations.moc"
