// Two stations of one unit on one server, each with its own service object, connection and
// staff form: a row deleted at one is not brought back by the other's save, new rows are only
// inserted, a connection lost inside a save never leaves it reported done with nothing stored,
// and a value the server refuses is named by its row and field. A save whose COMMIT loses its
// answer is reported done when it was stored, and never leaves a row "new" that is stored.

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
    void givenUpSave_data();
    void givenUpSave();

private:
    THWRY_FM *use(Station &s);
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
