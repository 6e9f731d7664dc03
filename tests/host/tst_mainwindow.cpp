/*
 * Runs the main window and its navigation frame through a real start-up: a fresh database, a store
 * written by HostEnv for the organisation, fixture plug-ins installed under the business
 * libraries' names, and ScriptedDialogs answering prompts. Each test runs through init (tables
 * cleared, a meet seeded whose registration window runs from two days before the server's today to
 * five after), then start (InitSystem plus what sign-on stores), openWindow and, at cleanup,
 * closeWindow, SystemExit and FinalizeUnit. The fixtures log each call the host makes;
 * pluginCalls() returns that log as "load", "open …", "close form=1", "unload" and "resize …"
 * lines, and many checks drop the resize lines because page size changes can add them at any
 * moment.
 */
#include "ADOConInterfaceRealization.h"
#include "CommonInterfaceRealization.h"
#include "UM_Common.h"
#include "UniIterfaceRealization.h"
#include "commonsettings.h"
#include "datevalue.h"
#include "dialogs.h"
#include "hostenv.h"
#include "inifile.h"
#include "kvl_main_Unit.h"
#include "kvlmgr_frame.h"
#include "pagecontrol.h"
#include "panelstatusbar.h"
#include "programini.h"
#include "ribbon.h"
#include "ribbongroup.h"
#include "ribbontab.h"
#include "serverwait.h"
#include "tabsheet.h"
#include "tcprelay.h"
#include "utf16text.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace kvl;

namespace {
// These ids tie the rows seed writes to the store: Organisation is FN_SYDW_ID, Meet is FN_KVL_ID,
// and Unit is the kvl_csdwb row of the signed-on unit.
constexpr qint64 Organisation = 31;
constexpr qint64 Meet = 4100;
constexpr qint64 Unit = 880001;
} // namespace

// The main window and the navigation frame on a real start-up: the fixture's server, a
// writer-made store, fixture plug-ins in the program folder's DLL/.
class MainWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void registrationGate_data();
    void registrationGate();
    void gateKeepsTheTreeWhileTheServerIsGone();
    void serverThatStopsAnswering();
    void treeChoosesArea_data();
    void treeChoosesArea();
    void sameAreaTwiceReloads();
    void pageResizeReachesPlugin();
    void documentsPage();
    void closeOrder();
    void treeFollowsTheRibbon();
    void formThatStaysKeepsTheHost_data();
    void formThatStaysKeepsTheHost();
    void recentList();
    void recentListFromFile_data();
    void recentListFromFile();
    void skinSavedAtClose();
    void passwordChange_data();
    void passwordChange();
    void passwordUpdateFails();
    void exceptionMessages_data();
    void exceptionMessages();
    void captionsAndStatus();
    void systemBarOrder();

private:
    void seed(int daysFromToday, int daysUntilEnd);
    void start(bool registers = true);
    void openWindow();
    QStringList treeCaptions() const;
    QAction *action(const QString &name) const;
    TabSheet *page(const QString &name) const;
    void closeWindow();

    kvltest::DbSettings m_db;
    std::unique_ptr<kvltest::TestDb> m_sql;
    std::unique_ptr<HostEnv> m_env;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    ComPtr<ComIF> m_com;
    ComPtr<ADODataIF> m_ado;
    std::unique_ptr<TKVL_MAIN> m_main;
};

void MainWindowTest::initTestCase()
{
    // The database is made once per run; init clears and reseeds its tables before each test.
    m_db = kvltest::TestDb::freshDatabase(QStringLiteral("host_mainwindow"));
    m_sql = std::make_unique<kvltest::TestDb>(m_db.database);
}

void MainWindowTest::init()
{
    // Clears every table seed writes, so each test starts with only the rows seeded below.
    for (const char *table : {"kvl_dqkvl", "kvl_xx", "kvl_csdwb"})
        m_sql->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    // Every test gets a new store, dialog script and interface objects, so nothing a test changes
    // carries over to the next one.
    m_env = std::make_unique<HostEnv>();
    m_env->writeStoreFor(m_db, Organisation);
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_com = new TCommonData;
    m_ado = new TADOData;
    // Default registration window: open from two days ago until five days ahead.
    seed(-2, 5);
}

void MainWindowTest::cleanup()
{
    closeWindow();
    if (G_ComIF)
        SystemExit(ExitMainClosed);
    FinalizeUnit();
    m_com.reset();
    m_ado.reset();
    m_dialogs.reset();
    m_env.reset();
}

// The meet with a registration window relative to the server's today.
void MainWindowTest::seed(int daysFromToday, int daysUntilEnd)
{
    // seed runs again after init in registrationGate, so it clears the two meet tables before
    // inserting.
    m_sql->exec("DELETE FROM kvl_dqkvl");
    m_sql->exec("DELETE FROM kvl_xx");
    m_sql->exec(QStringLiteral("INSERT INTO kvl_dqkvl (FN_ID, FN_SYDW_ID, FN_KVL_ID, FC_KVL_MC) "
                               "VALUES (1, %1, %2, '全市中学生田径运动会')")
                    .arg(Organisation)
                    .arg(Meet));
    // Dates come from the server's CURDATE, so the window is relative to the server's day, not the
    // test machine's clock.
    m_sql->exec(
        QStringLiteral("INSERT INTO kvl_xx (FN_ID, FN_KVL_ID, FD_KVL_BMQSSJ, FD_KVL_BMJSSJ) "
                       "VALUES (1, %1, CURDATE() + INTERVAL %2 DAY, "
                       "CURDATE() + INTERVAL %3 DAY)")
            .arg(Meet)
            .arg(daysFromToday)
            .arg(daysUntilEnd));
    // kvl_csdwb is not cleared here; on a second seed the row already exists, and ON DUPLICATE KEY
    // resets its password to 'old' instead of failing.
    m_sql->exec(QStringLiteral("INSERT INTO kvl_csdwb (FN_ID, FN_KVL_ID, FC_CSDW_NAME, FN_CSDW_BH, "
                               "FC_LOGIN_PW, FN_IF_BM) VALUES (%1, %2, '实验中学', 3, 'old', 1) "
                               "ON DUPLICATE KEY UPDATE FC_LOGIN_PW = 'old'")
                    .arg(Unit)
                    .arg(Meet));
}

// The start-up, then what the sign-on writes for a signed-on unit.
void MainWindowTest::start(bool registers)
{
    // G_StartupAborted set means InitSystem gave up, and nothing after it could work.
    InitSystem(m_com.get(), m_ado.get(), new TUniData);
    QVERIFY(!G_StartupAborted);
    m_com->Setstring(u"实验中学", 6);
    m_com->Setstring(u"实验中学", 12);
    m_com->SetIFOk(true);
    m_com->SetCSDWID(Unit);
    // registers becomes IFBM; registrationGate shows it decides whether the registration ribbon
    // group shows, while the tree depends only on the window.
    m_com->SetIFBM(registers);
}

void MainWindowTest::openWindow()
{
    // A new window for each test; closeWindow destroys it, so no state of the window carries over.
    m_main = std::make_unique<TKVL_MAIN>();
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void MainWindowTest::closeWindow()
{
    if (m_main) {
        m_main->close();
        m_main.reset();
    }
}

// Roots followed by their children, each child indented by two blanks, so one list comparison
// checks both captions and nesting.
QStringList MainWindowTest::treeCaptions() const
{
    QStringList list;
    auto *tree = m_main->findChild<QTreeWidget *>("FM_TreeView");
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *root = tree->topLevelItem(i);
        list << root->text(0);
        for (int j = 0; j < root->childCount(); ++j)
            list << "  " + root->child(j)->text(0);
    }
    return list;
}

QAction *MainWindowTest::action(const QString &name) const
{
    return m_main->findChild<QAction *>(name);
}

TabSheet *MainWindowTest::page(const QString &name) const
{
    return m_main->findChild<TabSheet *>(name);
}

void MainWindowTest::registrationGate_data()
{
    QTest::addColumn<int>("from"); // registration window, days from the server's today
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("registers");
    QTest::addColumn<bool>("treeOffers");
    QTest::addColumn<bool>("barShown");
    // Both ends are inclusive: a window starting today (0) or ending today (0) counts as open,
    // while 1..9 and -9..-1 do not.
    QTest::newRow("open, registering unit") << -2 << 5 << true << true << true;
    QTest::newRow("open on its first day") << 0 << 3 << true << true << true;
    QTest::newRow("open on its last day") << -3 << 0 << true << true << true;
    // The tree still offers registration to a unit that does not register; only the ribbon's
    // registration group is hidden.
    QTest::newRow("open, unit does not register") << -2 << 5 << false << true << false;
    QTest::newRow("not yet open") << 1 << 9 << true << false << false;
    QTest::newRow("closed yesterday") << -9 << -1 << true << false << false;
}

void MainWindowTest::registrationGate()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, registers);
    QFETCH(bool, treeOffers);
    QFETCH(bool, barShown);
    seed(from, to);
    start(registers);
    openWindow();
    QStringList expected;
    // The registration root comes first when offered; the results root is always there.
    if (treeOffers)
        expected << "报名管理"
                 << "  会务人员"
                 << "  团体项目"
                 << "  个人项目";
    expected << "成绩查询"
             << "  比赛成绩"
             << "  团体总分";
    QCOMPARE(treeCaptions(), expected);
    auto *bar = m_main->findChild<RibbonGroup *>("MF_tj_xmbl_Bars");
    QCOMPARE(!bar->isHidden(), barShown);
    QVERIFY(!m_main->findChild<RibbonGroup *>("MF_tj_bscj_Bars")->isHidden());
    auto *ribbon = m_main->findChild<Ribbon *>("Ribbon");
    QVERIFY(ribbon->isTabVisible(ribbon->tab("RT_tjxm")));
    for (const char *hidden : {"RT_ql1_xm", "RT_qpl_xm", "RT_qt_xm"})
        QVERIFY(!ribbon->isTabVisible(ribbon->tab(hidden)));
    QVERIFY(!m_main->findChild<RibbonGroup *>("configbar")->isVisibleTo(m_main.get()));
    auto *tree = m_main->findChild<QTreeWidget *>("FM_TreeView");
    QCOMPARE(tree->topLevelItem(0)->data(0, Qt::UserRole + 1).toInt(), 1);
    QCOMPARE(tree->topLevelItem(0)->child(0)->data(0, Qt::UserRole + 1).toInt(), 2);
}

void MainWindowTest::treeChoosesArea_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("fixture"); // empty: not installed
    QTest::addColumn<QString>("shownPage");
    QTest::addColumn<QStringList>("calls");
    // %1 is filled with the window id in the test body; pages and the other fields are compared as
    // written.
    const QString open = "open page=fm_Sheet app=%1 frm=0 services=111";
    QTest::newRow("athletes") << "个人项目"
                              << "athreg"
                              << "fixture_full"
                              << "fm_Sheet" << QStringList{"load", open};
    QTest::newRow("staff") << "会务人员"
                           << "staffreg"
                           << "fixture_full"
                           << "fm_Sheet" << QStringList{"load", open};
    // A plug-in lacking ReSizeFrame is loaded but never opened, so fm_Sheet shows with no form on
    // it.
    QTest::newRow("lacking ReSizeFrame: empty page") << "团体项目"
                                                     << "teamevt"
                                                     << "fixture_noresize"
                                                     << "fm_Sheet" << QStringList{"load"};
    // An exception from open leaves the loading page TS_Sheet in front, although load and open
    // were both called.
    QTest::newRow("open raises: loading page stays") << "比赛成绩"
                                                     << "resultq"
                                                     << "fixture_throws"
                                                     << "TS_Sheet" << QStringList{"load", open};
    // Nothing is installed under teamtally, so no call is logged and the loading page stays.
    QTest::newRow("library missing: loading page stays")
        << "团体总分"
        << "teamtally" << QString() << "TS_Sheet" << QStringList{};
}

void MainWindowTest::treeChoosesArea()
{
    QFETCH(QString, node);
    QFETCH(QString, library);
    QFETCH(QString, fixture);
    QFETCH(QString, shownPage);
    QFETCH(QStringList, calls);
    // Only named fixtures are copied in; an empty name leaves the library absent.
    if (!fixture.isEmpty())
        m_env->installPlugin(fixture, library);
    start();
    openWindow();
    auto *tree = m_main->findChild<QTreeWidget *>("FM_TreeView");
    const auto found = tree->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    tree->setCurrentItem(found.first());
    auto *frame = m_main->navigationFrame();
    auto *pages = frame->findChild<PageControl *>("FM_PageControl");
    QCOMPARE(pages->activePage()->objectName(), shownPage);
    // The host is expected to pass the window id cut to 32 bits, so the expected text is built the
    // same way.
    const QString app = QString::number(static_cast<std::uint32_t>(m_main->winId()));
    // Fills the window id into each expected line; "load" has no %1 and is left as it is.
    for (QString &c : calls)
        c = c.arg(app);
    QCOMPARE(m_env->pluginCalls(), calls);
    // Only fixture_full puts a QLabel named fixtureForm on the page, so its presence shows a form
    // was really opened.
    QCOMPARE(page("fm_Sheet")->findChild<QLabel *>("fixtureForm") != nullptr,
             fixture == "fixture_full");
    // A root node shows the welcome page; the plug-in stays loaded.
    tree->setCurrentItem(tree->topLevelItem(0));
    // A root node brings the welcome page forward without closing the plug-in: the call log has
    // not grown.
    QCOMPARE(pages->activePage()->objectName(), QStringLiteral("fm_hy_Sheet"));
    QCOMPARE(m_env->pluginCalls(), calls);
}

void MainWindowTest::sameAreaTwiceReloads()
{
    m_env->installPlugin("fixture_full", "resultq");
    start();
    openWindow();
    action("RESULTQ_AC")->trigger();
    // The second trigger of the same area must close, unload, load and open again, not keep the
    // form that is already open.
    action("RESULTQ_AC")->trigger();
    const QString open = QStringLiteral("open page=fm_Sheet app=%1 frm=0 services=111")
                             .arg(static_cast<std::uint32_t>(m_main->winId()));
    // The negative lookahead drops every line starting with "resize", which the page may log at
    // any time.
    const QStringList calls = m_env->pluginCalls().filter(QRegularExpression("^(?!resize)"));
    QCOMPARE(calls, (QStringList{"load", open, "close form=1", "unload", "load", open}));
    QCOMPARE(m_main->findChild<PageControl *>("pcHeader")->activePage(), page("MKVLMGR_Sheet"));
    // Exactly one form on the page: the first form went before the second came.
    QCOMPARE(page("fm_Sheet")->findChildren<QLabel *>("fixtureForm").size(), 1);
}

void MainWindowTest::pageResizeReachesPlugin()
{
    m_env->installPlugin("fixture_full", "athreg");
    start();
    openWindow();
    action("ATHREG_AC")->trigger();
    m_env->clearPluginCalls();
    // The window starts maximized (captionsAndStatus checks it), so it is restored before a resize
    // can take effect.
    m_main->showNormal();
    m_main->resize(900, 640);
    // Resize calls reach the plug-in later, so the check waits for them.
    QTRY_VERIFY(!m_env->pluginCalls().isEmpty());
    const TabSheet *sheet = page("fm_Sheet");
    // The last resize must carry the page's present size, as width x height.
    QCOMPARE(m_env->pluginCalls().last(),
             QStringLiteral("resize form=1 page=%1x%2").arg(sheet->width()).arg(sheet->height()));
}

void MainWindowTest::documentsPage()
{
    m_env->installPlugin("fixture_full", "meetdocs");
    start();
    openWindow();
    auto *button = m_main->findChild<QToolButton *>("KVLXX_BButton");
    QCOMPARE(button->text(), QStringLiteral("运动会文档"));
    button->click();
    auto *pc = m_main->findChild<PageControl *>("pcHeader");
    QCOMPARE(pc->activePage(), page("kvldt_Sheet"));
    button->click(); // again: closed and opened, one instance
    QCOMPARE(page("kvldt_Sheet")->findChildren<QLabel *>("fixtureForm").size(), 1);
    const QString open = QStringLiteral("open page=kvldt_Sheet app=%1 frm=0 services=111")
                             .arg(static_cast<std::uint32_t>(m_main->winId()));
    QCOMPARE(m_env->pluginCalls().filter(QRegularExpression("^(?!resize)")),
             (QStringList{"load", open, "close form=1", "unload", "load", open}));
    m_env->clearPluginCalls();
    m_main->showNormal();
    // Shrinking by 50 x 40 changes the documents page's size, which must reach its plug-in too.
    m_main->resize(m_main->width() - 50, m_main->height() - 40); // follows the main window
    QTRY_VERIFY(m_env->pluginCalls().filter("resize form=1").size() > 0);
    m_env->clearPluginCalls();
    // Choosing a business area brings MKVLMGR_Sheet forward and must close and unload the
    // documents plug-in, with nothing else.
    action("TTZFCX_AC")->trigger(); // another page: the documents plug-in goes
    QCOMPARE(pc->activePage(), page("MKVLMGR_Sheet"));
    QCOMPARE(m_env->pluginCalls(), (QStringList{"close form=1", "unload"}));
    QVERIFY(!m_main->documents().isLoaded());
}

void MainWindowTest::closeOrder()
{
    m_env->installPlugin("fixture_full", "athreg");
    m_env->installPlugin("fixture_full", "meetdocs");
    start();
    openWindow();
    action("ATHREG_AC")->trigger();
    m_main->findChild<QToolButton *>("KVLXX_BButton")->click();
    m_env->clearPluginCalls();
    // While the window is open the store header reads as open; closing must write the closed
    // header.
    QCOMPARE(m_env->header("System/cfgdesk.DAT"), CommonSettings::openHeader());
    closeWindow();
    // The business plug-in first, then the documents; then the store header is closed.
    QCOMPARE(m_env->pluginCalls(),
             (QStringList{"close form=1", "unload", "close form=1", "unload"}));
    QCOMPARE(m_env->header("System/cfgdesk.DAT"), CommonSettings::builtIn().closedHeader);
    // Closing the main window ends the system: G_ComIF is cleared.
    QVERIFY(!G_ComIF);
}

// The ribbon opens an area: the tree shows it without opening it again, and choosing the
// area the tree showed before opens that one.
// The tree rebuilt (as when the ribbon's tab is chosen) while the server is out of reach: the
// server's date cannot be read, which is no closed window, so the areas stay as they were.
void MainWindowTest::gateKeepsTheTreeWhileTheServerIsGone()
{
    // The relay forwards to the database port; the store is rewritten to use the relay, so
    // stopping it cuts the program off from the server.
    kvltest::TcpRelay relay(m_db.port);
    QVERIFY(relay.port() > 0);
    kvltest::DbSettings throughRelay = m_db;
    throughRelay.port = relay.port();
    m_env->writeStoreFor(throughRelay, Organisation);
    start();
    openWindow();
    const QStringList offered = treeCaptions();
    QVERIFY(offered.contains("报名管理"));
    // With the server out of reach, a rebuild must keep the offered areas and show no message.
    relay.stop();
    m_main->navigationFrame()->BuildTreeView();
    QCOMPARE(treeCaptions(), offered);
    QVERIFY(m_dialogs->shown.isEmpty());
}

// The server stops answering while the main window asks it (the tree's registration gate):
// the clock goes on under the wait box, a click on another area and a close from the desktop
// change nothing while the call waits; after "断开" the close comes, and closes the plug-in.
void MainWindowTest::serverThatStopsAnswering()
{
    m_env->installPlugin("fixture_full", "staffreg");
    m_env->installPlugin("fixture_full", "teamevt");
    kvltest::TcpRelay relay(m_db.port);
    QVERIFY(relay.port() > 0);
    kvltest::DbSettings throughRelay = m_db;
    throughRelay.port = relay.port();
    m_env->writeStoreFor(throughRelay, Organisation);
    start();
    openWindow();
    action("HWRY_AC")->trigger();
    auto *tree = m_main->findChild<QTreeWidget *>("FM_TreeView");
    QTreeWidgetItem *teams =
        tree->findItems("团体项目", Qt::MatchExactly | Qt::MatchRecursive).value(0);
    QVERIFY(teams);
    auto *status = m_main->findChild<PanelStatusBar *>();
    QVERIFY(status);
    m_env->clearPluginCalls();
    // From here the server stops answering, until resume().
    relay.hang();
    QElapsedTimer sinceBox;
    QString clockAtBox;
    QString clockLater;
    QTimer driver;
    // The driver has to fire while BuildTreeView is still waiting on the server, so it is passed
    // to ServerWait.
    kvl::ServerWait::keepRunning(&driver);
    driver.setInterval(50);
    // Every 50 ms: at the first sight of the wait box, note the clock, click the teams node and
    // close the window; 1.5 s later note the clock again and press give-up. Once clockLater is
    // set, later ticks do nothing.
    connect(&driver, &QTimer::timeout, [&] {
        QWidget *box = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("ServerWaitBox") && w->isVisible())
                box = w;
        if (!box || !clockLater.isEmpty())
            return;
        if (!sinceBox.isValid()) {
            sinceBox.start();
            clockAtBox = status->panelText(1);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                              tree->visualItemRect(teams).center());
            m_main->close();
            return;
        }
        // Over a second later, so a clock that shows seconds must have moved while the box was up.
        if (sinceBox.elapsed() < 1500)
            return;
        clockLater = status->panelText(1);
        box->findChild<QPushButton *>(QStringLiteral("ServerWaitGiveUp"))->click();
    });
    driver.start();
    // Returns only after the give-up button was pressed, so every check below runs after the wait.
    m_main->navigationFrame()->BuildTreeView();
    driver.stop();
    QVERIFY(sinceBox.isValid());
    QVERIFY(clockAtBox.contains(QStringLiteral("当前时间")));
    QVERIFY2(clockLater != clockAtBox, qPrintable(clockLater));
    // No plug-in call while waiting: the click on the teams node did not switch areas.
    QCOMPARE(m_env->pluginCalls().filter(QRegularExpression("^(?!resize)")), QStringList());
    // The desktop close was held back while the call waited.
    QVERIFY(m_main->isVisible());
    relay.resume();
    // With the server answering again, the held close goes through and closes the open staff
    // plug-in; no load shows the click on teams was dropped.
    QTRY_VERIFY(!m_main->isVisible());
    QVERIFY(m_env->pluginCalls().contains("close form=1"));
    QVERIFY(!m_env->pluginCalls().contains("load"));
}

void MainWindowTest::treeFollowsTheRibbon()
{
    m_env->installPlugin("fixture_full", "staffreg");
    m_env->installPlugin("fixture_full", "teamevt");
    start();
    openWindow();
    auto *tree = m_main->findChild<QTreeWidget *>("FM_TreeView");
    const auto node = [tree](const QString &caption) {
        return tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive).value(0);
    };
    tree->setCurrentItem(node("会务人员"));
    // The ribbon opens teams, and the tree must select that node without opening the area a second
    // time.
    action("TTXM_AC")->trigger();
    QCOMPARE(tree->currentItem(), node("团体项目"));
    QVERIFY(node("团体项目")->isSelected());
    const QStringList opens = m_env->pluginCalls().filter("open ");
    // Exactly two opens: the staff area chosen in the tree, then teams once for the ribbon.
    QCOMPARE(opens.size(), 2); // staff, then teams once
    m_env->clearPluginCalls();
    tree->setCurrentItem(node("会务人员"));
    // Choosing staff in the tree closes and unloads teams, then loads and opens staff.
    QCOMPARE(m_env->pluginCalls().filter(QRegularExpression("^(?!resize)")),
             (QStringList{"close form=1", "unload", "load",
                          QStringLiteral("open page=fm_Sheet app=%1 frm=0 services=111")
                              .arg(static_cast<std::uint32_t>(m_main->winId()))}));
    // A rebuilt tree still shows the open area.
    m_main->navigationFrame()->BuildTreeView();
    QCOMPARE(tree->currentItem(), node("会务人员"));
}

void MainWindowTest::formThatStaysKeepsTheHost_data()
{
    QTest::addColumn<QString>("library"); // where the form that stays is open
    QTest::addColumn<QString>("wayOut");
    // Each way out is tried for a form in the business frame and for a form on the documents page;
    // the two lists differ in the ways that apply to each page.
    for (const char *way : {"tree", "ribbon area", "ribbon exit", "window close"})
        QTest::addRow("business form, %s", way) << "staffreg" << way;
    for (const char *way : {"page change", "documents again", "ribbon exit", "window close"})
        QTest::addRow("documents form, %s", way) << "meetdocs" << way;
}

// A plug-in whose form stayed open (its save at close failed) answers CloseFrame with -1: the
// host changes nothing, whichever way out was taken, until the form agrees to close.
void MainWindowTest::formThatStaysKeepsTheHost()
{
    QFETCH(QString, library);
    QFETCH(QString, wayOut);
    m_env->installPlugin("fixture_full", library);
    m_env->installPlugin("fixture_full", "teamevt");
    start();
    openWindow();
    auto *tree = m_main->findChild<QTreeWidget *>("FM_TreeView");
    auto *frame = m_main->navigationFrame();
    auto *framePages = frame->findChild<PageControl *>("FM_PageControl");
    auto *pc = m_main->findChild<PageControl *>("pcHeader");
    const bool documents = library == "meetdocs";
    const auto node = [tree](const QString &caption) {
        return tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive).value(0);
    };
    if (documents)
        m_main->findChild<QToolButton *>("KVLXX_BButton")->click();
    else
        action("HWRY_AC")->trigger();
    TabSheet *formPage = page(documents ? "kvldt_Sheet" : "fm_Sheet");
    const auto leave = [&] {
        if (wayOut == "tree")
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                              tree->visualItemRect(node("团体项目")).center());
        else if (wayOut == "ribbon area")
            action("TTXM_AC")->trigger();
        else if (wayOut == "page change")
            action("TTZFCX_AC")->trigger();
        else if (wayOut == "documents again")
            m_main->findChild<QToolButton *>("KVLXX_BButton")->click();
        else if (wayOut == "ribbon exit")
            action("Act_exit")->trigger();
        else
            m_main->close();
    };
    // While calls.log.stay exists, the fixture's close keeps its form and logs "close stayed"
    // instead of "close form=1".
    QFile stay(m_env->path("calls.log.stay"));
    QVERIFY(stay.open(QIODevice::WriteOnly));
    stay.close();
    m_env->clearPluginCalls();
    leave();
    // Exactly one refused close and nothing else: no unload, no load of teams, whichever way out
    // was taken.
    QCOMPARE(m_env->pluginCalls().filter(QRegularExpression("^(?!resize)")),
             QStringList{"close stayed"});
    QVERIFY(m_main->isVisible());
    QVERIFY(G_ComIF);
    // The form stays on its page, exactly once.
    QCOMPARE(formPage->findChildren<QLabel *>("fixtureForm").size(), 1);
    if (documents) {
        QCOMPARE(pc->activePage(), page("kvldt_Sheet"));
        QVERIFY(m_main->documents().isLoaded());
    } else {
        QCOMPARE(pc->activePage(), page("MKVLMGR_Sheet"));
        // The frame must not fall back to the loading page TS_Sheet, even for an instant that left
        // it there.
        QCOMPARE(framePages->activePage(), page("fm_Sheet")); // never the loading page
        QCOMPARE(tree->currentItem(), node("会务人员"));
        // The tree's selection may go back to staff after the click has been handled, so this
        // waits for it.
        QTRY_VERIFY(node("会务人员")->isSelected());
        QVERIFY(!node("团体项目")->isSelected());
        QVERIFY(frame->plugin().isLoaded());
    }

    // The form agrees: the same way out goes through.
    QVERIFY(QFile::remove(m_env->path("calls.log.stay")));
    m_env->clearPluginCalls();
    leave();
    // Only the first two lines are checked; what follows depends on the way out, such as teams
    // loading after a tree click.
    QCOMPARE(m_env->pluginCalls().filter(QRegularExpression("^(?!resize)")).mid(0, 2),
             (QStringList{"close form=1", "unload"}));
    // These two ways out end the program once the close succeeds: the window is hidden and G_ComIF
    // is cleared.
    if (wayOut == "ribbon exit" || wayOut == "window close") {
        QVERIFY(!m_main->isVisible());
        QVERIFY(!G_ComIF);
    }
}

void MainWindowTest::recentList()
{
    start();
    openWindow();
    const QStringList business = {"ATHREG_AC", "TTXM_AC", "HWRY_AC", "RESULTQ_AC", "TTZFCX_AC"};
    // Each business area is added in the order of its first use.
    for (const QString &name : business)
        action(name)->trigger();
    action("Act_about")->setEnabled(false); // a system action: never listed
    action("Act_help")->trigger();
    // Using an entry already listed leaves the order as it is.
    action("ATHREG_AC")->trigger(); // already listed: no move
    QCOMPARE(m_main->recentItems(),
             (QStringList{"个人项目报名", "团体项目报名", "会务人员", "成绩查询", "总分查询"}));
    // The sixth entry is added even though the outside tool cannot start, and no message is shown.
    action("DBGL_Action")->trigger(); // the outside tool is missing: listed, nothing else
    QCOMPARE(m_main->recentItems().size(), 6);
    // With six entries held, a seventh drops the oldest, 个人项目报名.
    action("Act_dbcon")->trigger(); // a seventh drops the oldest
    QCOMPARE(m_main->recentItems(), (QStringList{"团体项目报名", "会务人员", "成绩查询", "总分查询",
                                                 "数据库管理", "系统配置配置"}));
    QVERIFY(m_dialogs->shown.isEmpty());
    closeWindow();
    // Saved at close, each entry followed by '|'.
    const IniFile ini = IniFile::load(m_env->path("kvlhost.ini"));
    QCOMPARE(ini.value(programini::Section, programini::RecentKey, QString()),
             QStringLiteral("团体项目报名|会务人员|成绩查询|总分查询|数据库管理|系统配置配置|"));
}

void MainWindowTest::recentListFromFile_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("loaded");
    QTest::addColumn<QString>("whileOpen");  // written to the file while the window is open
    QTest::addColumn<QString>("afterClose"); // with no action used
    QTest::newRow("two entries") << "成绩查询|总分查询|" << QStringList{"成绩查询", "总分查询"}
                                 << ""
                                 << "成绩查询|总分查询|";
    // More than six entries in the file are loaded and saved back without trimming.
    QTest::newRow("more than six kept")
        << "a|b|c|d|e|f|g|" << QStringList{"a", "b", "c", "d", "e", "f", "g"} << ""
        << "a|b|c|d|e|f|g|";
    // An empty list loaded means nothing is written at close, so a value another writer puts in
    // the file meanwhile is kept.
    QTest::newRow("empty list keeps the old value") << "" << QStringList{} << "成绩查询|总分查询|"
                                                    << "成绩查询|总分查询|";
}

void MainWindowTest::recentListFromFile()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, loaded);
    QFETCH(QString, whileOpen);
    QFETCH(QString, afterClose);
    const auto writeIni = [this](const QString &recent) {
        m_env->writeFile("kvlhost.ini",
                         QString("[功能模块]\n当前颜色=Blue\n最近使用=" + recent + "\n").toUtf8());
    };
    writeIni(stored);
    start();
    openWindow();
    QCOMPARE(m_main->recentItems(), loaded);
    if (!whileOpen.isEmpty())
        writeIni(whileOpen); // the value the close must leave alone
    // With seven held, a new use is appended without dropping one, since the oldest goes only at
    // exactly six.
    if (loaded.size() > 6) { // the oldest goes only while exactly six are held
        action("RESULTQ_AC")->trigger();
        QCOMPARE(m_main->recentItems().size(), loaded.size() + 1);
    }
    closeWindow();
    const IniFile ini = IniFile::load(m_env->path("kvlhost.ini"));
    // The seven-entry row gains 成绩查询| at the end; other rows expect the file unchanged.
    const QString expected = loaded.size() > 6 ? afterClose + "成绩查询|" : afterClose;
    QCOMPARE(ini.value(programini::Section, programini::RecentKey, QString()), expected);
}

void MainWindowTest::skinSavedAtClose()
{
    // The skin resource is copied only after start has made the Skin folder.
    start(); // makes Skin/
    QVERIFY(QFile::copy(qEnvironmentVariable("KVL_APP_DIR") + "/Skin/AllSkins.skinres",
                        m_env->path("Skin/AllSkins.skinres")));
    openWindow();
    auto *combo = m_main->findChild<QComboBox *>("MM_Skin_Combo");
    QVERIFY(combo->count() >= 4);
    QCOMPARE(combo->currentText(), QStringLiteral("Blue"));
    combo->setCurrentText("Caramel");
    // Choosing a skin takes effect at once: string 8 holds its name and the style sheet carries
    // its marker.
    QCOMPARE(fromU16(m_com->Getstring(8)), QStringLiteral("Caramel"));
    QVERIFY(m_main->styleSheet().contains("/* Caramel */"));
    // The .ini file is written only when the window closes.
    QVERIFY(!QFile::exists(m_env->path("kvlhost.ini"))); // written only at close
    closeWindow();
    QFile f(m_env->path("kvlhost.ini"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains("当前颜色=Caramel"));
    // The next start uses it.
    QString next;
    // ReadSkinColor reads back the saved skin the way the next start would.
    ReadSkinColor(next);
    QCOMPARE(next, QStringLiteral("Caramel"));
}

void MainWindowTest::passwordChange_data()
{
    using Typed = std::optional<QString>;
    // std::nullopt stands for a cancelled prompt.
    QTest::addColumn<Typed>("typed");
    QTest::addColumn<Typed>("again"); // the second prompt's answer
    // One prompt when the first answer is empty, cancelled or refused for edge blanks: the
    // confirmation is never asked.
    QTest::addColumn<int>("prompts");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("messages");
    const QStringList done{"密码修改成功！"};
    const QStringList mismatch{"两次输入的密码不一致，密码未修改！"};
    const QStringList blanks{"密码的开头和结尾不能有空格，请重新输入！"};
    QTest::newRow("plain") << Typed("n3w") << Typed("n3w") << 2 << "n3w" << done;
    // Quotes, backslashes and a whole statement must be stored exactly as typed; the row count at
    // the end shows the statement never ran.
    QTest::newRow("quote and backslash")
        << Typed(R"(a'b\c"d\')") << Typed(R"(a'b\c"d\')") << 2 << R"(a'b\c"d\')" << done;
    QTest::newRow("statement in it")
        << Typed("x'; DELETE FROM kvl_csdwb; --") << Typed("x'; DELETE FROM kvl_csdwb; --") << 2
        << "x'; DELETE FROM kvl_csdwb; --" << done;
    QTest::newRow("chinese") << Typed("密码一二三") << Typed("密码一二三") << 2 << "密码一二三"
                             << done;
    QTest::newRow("blank inside kept") << Typed("a b") << Typed("a b") << 2 << "a b" << done;
    QTest::newRow("typo in the second") << Typed("n3w") << Typed("n3e") << 2 << "old" << mismatch;
    QTest::newRow("case differs") << Typed("abc") << Typed("ABC") << 2 << "old" << mismatch;
    QTest::newRow("second empty") << Typed("n3w") << Typed("") << 2 << "old" << mismatch;
    // Cancelling the confirmation leaves the password unchanged and shows no message.
    QTest::newRow("second cancelled") << Typed("n3w") << Typed() << 2 << "old" << QStringList{};
    QTest::newRow("blank at the end refused")
        << Typed("abc ") << Typed("abc ") << 1 << "old" << blanks;
    QTest::newRow("blank at the start refused")
        << Typed(" abc") << Typed(" abc") << 1 << "old" << blanks;
    QTest::newRow("empty: nothing") << Typed("") << Typed("") << 1 << "old" << QStringList{};
    QTest::newRow("cancelled: nothing") << Typed() << Typed() << 1 << "old" << QStringList{};
}

void MainWindowTest::passwordChange()
{
    QFETCH(std::optional<QString>, typed);
    QFETCH(std::optional<QString>, again);
    QFETCH(int, prompts);
    QFETCH(QString, stored);
    QFETCH(QStringList, messages);
    start();
    openWindow();
    // The two answers are used in order, by the first prompt and then the confirmation.
    m_dialogs->inputs = {typed, again};
    action("Act_pwd")->trigger();
    const QStringList captions{"请输入新密码", "请确认新密码"};
    const QStringList labels{"请输入新密码：", "请再次输入新密码："};
    // Each prompt must be a password input with its caption and label; it is removed from shown,
    // so texts() afterwards holds only the messages that followed.
    for (int i = 0; i < prompts; ++i) {
        QVERIFY(!m_dialogs->shown.isEmpty());
        QCOMPARE(m_dialogs->shown.first().kind, QStringLiteral("input"));
        QCOMPARE(m_dialogs->shown.first().caption, captions.at(i));
        QCOMPARE(m_dialogs->shown.first().text, labels.at(i));
        QVERIFY(m_dialogs->shown.first().password);
        m_dialogs->shown.removeFirst();
    }
    QCOMPARE(m_dialogs->texts(), messages);
    QCOMPARE(m_sql->scalar(
                 QStringLiteral("SELECT FC_LOGIN_PW FROM kvl_csdwb WHERE FN_ID = %1").arg(Unit)),
             std::optional<QString>(stored));
    QCOMPARE(m_sql->count("SELECT COUNT(*) FROM kvl_csdwb"), 1);
}

void MainWindowTest::passwordUpdateFails()
{
    start();
    openWindow();
    // Renaming the table makes the update fail; it is renamed back at once so the check below can
    // read the row.
    m_sql->exec("RENAME TABLE kvl_csdwb TO kvl_csdwb_away");
    m_dialogs->inputs = {QString("new"), QString("new")};
    action("Act_pwd")->trigger();
    m_sql->exec("RENAME TABLE kvl_csdwb_away TO kvl_csdwb");
    QCOMPARE(m_dialogs->texts().last(), QStringLiteral("密码修改失败，原密码仍然有效！"));
    QCOMPARE(m_sql->scalar(QStringLiteral("SELECT FC_LOGIN_PW FROM kvl_csdwb")),
             std::optional<QString>("old"));
}

void MainWindowTest::exceptionMessages_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // Only the exact text "Key violation." is replaced; the same text without the full stop is
    // shown as it is.
    QTest::newRow("key violation") << "Key violation."
                                   << "输入错， 请重新输入。";
    QTest::newRow("its own text") << "表不存在"
                                  << "表不存在";
    QTest::newRow("almost a key violation") << "Key violation"
                                            << "Key violation";
}

void MainWindowTest::exceptionMessages()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    start();
    openWindow();
    // Called straight with the message, as an exception's text would reach it.
    m_main->KVL_EventsException(message);
    QCOMPARE(m_dialogs->texts(), QStringList{shown});
    QCOMPARE(m_dialogs->shown.first().caption, QStringLiteral("提示"));
    QVERIFY(m_main->isVisible()); // the program goes on
}

void MainWindowTest::captionsAndStatus()
{
    start();
    openWindow();
    QCOMPARE(m_main->windowTitle(), QStringLiteral("实验中学 — Korvelia"));
    auto *status = m_main->findChild<QStatusBar *>("StatusBar");
    const auto panel = [status](int i) {
        return status->findChild<QLabel *>(QStringLiteral("statusPanel%1").arg(i))->text();
    };
    QCOMPARE(panel(0), QStringLiteral(" 操作人：实验中学"));
    QCOMPARE(panel(3), QStringLiteral(" 信息:欢迎使用本系统！"));
    // The clock panel may be filled a while after the window shows, so this waits up to 2.5 s.
    QTRY_VERIFY_WITH_TIMEOUT(panel(1).startsWith(" 当前时间: "), 2500);
    const QString clock = panel(1).mid(QStringLiteral(" 当前时间: ").size());
    // The time after the prefix must parse as two-digit year, month, day, then hours, minutes and
    // seconds.
    QVERIFY2(QDateTime::fromString(clock, "yy/MM/dd hh:mm:ss").isValid(), qPrintable(clock));
    QCOMPARE(m_main->findChild<QGroupBox *>("FM_GroupBox")->title(),
             QStringLiteral("全市中学生田径运动会"));
    auto *pc = m_main->findChild<PageControl *>("pcHeader");
    // Both page controls hide their tabs; the pages are switched from the ribbon and the tree.
    QVERIFY(!pc->tabsVisible());
    QCOMPARE(pc->activePage(), page("MFM_Sheet"));
    auto *frame = m_main->navigationFrame()->findChild<PageControl *>("FM_PageControl");
    QVERIFY(!frame->tabsVisible());
    QCOMPARE(frame->activePage()->objectName(), QStringLiteral("fm_hy_Sheet"));
    QCOMPARE(page("TS_Sheet")->findChild<QLabel *>("cxLabel1")->text(),
             QStringLiteral("正在安装子程序............"));
    QVERIFY(m_main->isMaximized());
}

void MainWindowTest::systemBarOrder()
{
    start();
    openWindow();
    auto *bar = m_main->findChild<RibbonGroup *>("mainbar");
    QVERIFY(bar);
    // Order matters: the system bar's buttons must come in exactly this order.
    QCOMPARE(bar->buttonNames(),
             (QStringList{"MM_SYS_TC_But", "MM_SYS_BZ_But", "MM_SYS_GY_But", "MM_SYS_MM_But",
                          "KVLXX_BButton", "btn_down", "btn_up"}));
    QStringList captions;
    for (const QString &name : bar->buttonNames())
        captions << bar->button(name)->text();
    QCOMPARE(captions, (QStringList{"退出系统", "系统帮助", "关于系统", "密码变更", "运动会文档",
                                    "快捷键在下方", "快捷键在上方"}));
    // No tool button anywhere in the window may carry the caption 系统日志.
    for (const QToolButton *b : m_main->findChildren<QToolButton *>())
        QVERIFY2(b->text() != QStringLiteral("系统日志"), qPrintable(b->objectName()));
}

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
