/*
 * Tests the shell's widgets and skin handling inside one process, without starting the program.
 * SkinPackage is checked on JSON skin packages and on its process-wide user skin slot.
 * SkinController is checked applying that slot's sheet to a window and to a docked form. Further
 * tests cover the Ribbon's tabs, quick-access bar and minimise menu, RibbonGroup buttons,
 * PageControl pages, PanelStatusBar panels and StyleController font sizes. builtPackage also loads
 * the packaged AllSkins.skinres from KVL_APP_DIR and polishes a probe widget with each sheet while
 * a message handler gathers Qt's style-sheet warnings. The user skin slot is global, so each test
 * that reads it loads a package into it first.
 */
#include "pagecontrol.h"
#include "panelstatusbar.h"
#include "ribbon.h"
#include "ribbongroup.h"
#include "ribbontab.h"
#include "skincontroller.h"
#include "skinpackage.h"
#include "stylecontroller.h"
#include "tabsheet.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Collects what Qt says about style sheets it cannot parse.
namespace {
// Filled by collectWarnings only while it is installed in builtPackage; that test clears it first.
QStringList g_styleWarnings;
// Keeps only messages that mention a style sheet, in any letter case. Other messages are dropped,
// not passed on to the previous handler.
void collectWarnings(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    if (msg.contains(QLatin1String("style sheet"), Qt::CaseInsensitive))
        g_styleWarnings.append(msg);
}
// Returns the full path. A file that cannot be opened aborts the whole run through qFatal, not
// just the current row. Empty data leaves an empty file.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(data);
    return path;
}
} // namespace

class ShellWidgetsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void parsePackage_data();
    void parsePackage();
    void builtPackage();
    void userSkinSlot_data();
    void userSkinSlot();
    void skinController_data();
    void skinController();
    void skinControllerDockedForm_data();
    void skinControllerDockedForm();
    void ribbonTabs();
    void ribbonQuickAccess();
    void ribbonMinimiseMenu();
    void ribbonGroupButtons();
    void pageControl();
    void statusBarPanels();
    void styleControllerFont();
};

void ShellWidgetsTest::initTestCase()
{
    // Registration lets QSignalSpy store these pointer arguments and lets value<>() read them
    // back.
    qRegisterMetaType<kvl::RibbonTab *>();
    qRegisterMetaType<kvl::TabSheet *>();
}

void ShellWidgetsTest::parsePackage_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("names");
    // Listed names come first in the listed order. A skin is either an object with a styleSheet or
    // a plain sheet string, as the rows show.
    QTest::newRow("in the given order")
        << QByteArray(R"({"order":["Blue","Black"],"skins":{"Black":{"styleSheet":"b"},)"
                      R"("Blue":{"styleSheet":"a"}}})")
        << true << QStringList{"Blue", "Black"};
    // Gone is listed but has no skin, so it is dropped. The unlisted Black and Blue follow Silver
    // in name order: Silver, Black, Blue.
    QTest::newRow("unlisted ones after the listed")
        << QByteArray(R"({"order":["Silver","Gone"],"skins":{"Black":"b","Blue":"a",)"
                      R"("Silver":"s"}})")
        << true << QStringList{"Silver", "Black", "Blue"};
    // With no order list, names are sorted, so the Latin name comes before the other one.
    QTest::newRow("no order: by name")
        << QByteArray(R"({"skins":{"蓝色":{"styleSheet":""},"Black":"b"}})") << true
        << QStringList{"Black", "蓝色"};
    // An empty skins object still parses; it just has no names.
    QTest::newRow("no skins") << QByteArray(R"({"skins":{}})") << true << QStringList{};
    // Skins given as an array rather than an object keyed by name make the package invalid.
    QTest::newRow("skins not named")
        << QByteArray(R"({"skins":["Blue"]})") << false << QStringList{};
    QTest::newRow("no skins key") << QByteArray(R"({"other":1})") << false << QStringList{};
    QTest::newRow("not json") << QByteArray("QWidget { color: red; }") << false << QStringList{};
    QTest::newRow("empty file") << QByteArray() << false << QStringList{};
}

void ShellWidgetsTest::parsePackage()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, valid);
    QFETCH(QStringList, names);
    QString error;
    const auto package = kvl::SkinPackage::parse(json, &error);
    QCOMPARE(package.has_value(), valid);
    // The error text must be set exactly when parsing fails and stay empty on success.
    QCOMPARE(error.isEmpty(), valid);
    if (package)
        QCOMPARE(package->names(), names);
}

void ShellWidgetsTest::builtPackage()
{
    const QString path = qEnvironmentVariable("KVL_APP_DIR") + "/Skin/AllSkins.skinres";
    const auto package = kvl::SkinPackage::read(path);
    QVERIFY2(package, qPrintable(path));
    // At least four skins must ship, and Blue, the default skin, must come first.
    QVERIFY(package->names().size() >= 4);
    QCOMPARE(package->names().first(), QStringLiteral("Blue"));
    // The probe holds a Ribbon and a line edit, so polishing runs the selectors for both kinds of
    // widget.
    QWidget probe;
    auto *layout = new QVBoxLayout(&probe);
    layout->addWidget(new kvl::Ribbon);
    layout->addWidget(new QLineEdit);
    g_styleWarnings.clear();
    const QtMessageHandler old = qInstallMessageHandler(collectWarnings);
    for (const QString &name : package->names()) {
        const QString sheet = *package->styleSheet(name);
        // In Qt style sheets, kvl--Ribbon is how the namespaced class kvl::Ribbon is selected, so
        // every skin must style the ribbon.
        QVERIFY2(sheet.contains(QLatin1String("kvl--Ribbon")), qPrintable(name));
        probe.setStyleSheet(sheet);
        // Polishing the probe and each child makes Qt parse the sheet, which is when warnings are
        // emitted.
        probe.ensurePolished();
        for (QWidget *w : probe.findChildren<QWidget *>())
            w->ensurePolished();
    }
    // The old handler is restored before asserting, so later output is not swallowed even when
    // this check fails.
    qInstallMessageHandler(old);
    QVERIFY2(g_styleWarnings.isEmpty(), qPrintable(g_styleWarnings.join('\n')));
}

void ShellWidgetsTest::userSkinSlot_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("present") << QByteArray(R"({"skins":{"Blue":{"styleSheet":"B"}}})") << "Blue"
                             << true;
    QTest::newRow("case differs") << QByteArray(R"({"skins":{"Blue":{"styleSheet":"B"}}})")
                                  << "blue" << false;
    QTest::newRow("lacking") << QByteArray(R"({"skins":{"Blue":{"styleSheet":"B"}}})") << "Black"
                             << false;
    QTest::newRow("broken package") << QByteArray("{") << "Blue" << false;
    QTest::newRow("missing file") << QByteArray() << "Blue" << false;
}

void ShellWidgetsTest::userSkinSlot()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, name);
    QFETCH(bool, loaded);
    QTemporaryDir dir;
    // The slot first holds Old, so a failed load can be seen to leave the previous skin in place.
    const QString before = writeFile(dir, "before.skinres", R"({"skins":{"Old":"OLD"}})");
    QVERIFY(kvl::SkinPackage::loadUserSkin(before, "Old"));
    const QString path =
        json.isEmpty() ? dir.filePath("missing.skinres") : writeFile(dir, "p.skinres", json);
    QCOMPARE(kvl::SkinPackage::loadUserSkin(path, name), loaded);
    // On a failed load the sheet and source both stay those of Old. The case-differs row shows
    // that skin lookup is case-sensitive.
    QCOMPARE(kvl::SkinPackage::userSkinStyleSheet(), loaded ? QStringLiteral("B") : "OLD");
    QCOMPARE(kvl::SkinPackage::userSkinSource(), loaded ? name : QStringLiteral("Old"));
}

void ShellWidgetsTest::skinController_data()
{
    QTest::addColumn<bool>("useSkins");
    QTest::addColumn<bool>("nativeStyle");
    QTest::addColumn<QString>("skinName");
    QTest::addColumn<bool>("applied");
    QTest::newRow("all set") << true << false << "UserSkin" << true;
    QTest::newRow("skins off") << false << false << "UserSkin" << false;
    QTest::newRow("native painting") << true << true << "UserSkin" << false;
    QTest::newRow("other skin name") << true << false << "Blue" << false;
}

void ShellWidgetsTest::skinController()
{
    QFETCH(bool, useSkins);
    QFETCH(bool, nativeStyle);
    QFETCH(QString, skinName);
    QFETCH(bool, applied);
    QTemporaryDir dir;
    const QString sheet = "QWidget { color: #123456; }";
    const QString path =
        writeFile(dir, "p.skinres", QByteArray(R"({"skins":{"Blue":")") + sheet.toUtf8() + "\"}}");
    QVERIFY(kvl::SkinPackage::loadUserSkin(path, "Blue"));
    QWidget window;
    // A distinct starting sheet shows whether refresh replaced it or left it alone.
    window.setStyleSheet("QWidget { color: red; }");
    kvl::SkinController controller(&window);
    controller.setUseSkins(useSkins);
    controller.setNativeStyle(nativeStyle);
    controller.setSkinName(skinName);
    controller.refresh();
    // Only skins on, native painting off and the skin name UserSkin apply the slot's sheet; every
    // other combination leaves the window's own sheet.
    QCOMPARE(window.styleSheet(), applied ? sheet : QStringLiteral("QWidget { color: red; }"));
}

void ShellWidgetsTest::skinControllerDockedForm_data()
{
    QTest::addColumn<bool>("formUsesSkins");
    QTest::addColumn<QString>("formSkinName");
    QTest::addColumn<bool>("follows");
    QTest::newRow("skinned form follows") << true << "UserSkin" << true;
    QTest::newRow("form without skins keeps its sheet") << false << "UserSkin" << false;
    QTest::newRow("form on another skin keeps its sheet") << true << "Blue" << false;
}

void ShellWidgetsTest::skinControllerDockedForm()
{
    QFETCH(bool, formUsesSkins);
    QFETCH(QString, formSkinName);
    QFETCH(bool, follows);
    QTemporaryDir dir;
    // Black is loaded only after both controllers are set up, so the sheets change only through
    // the refresh below.
    const QString path = writeFile(dir, "p.skinres",
                                   R"({"skins":{"Blue":"QWidget { color: blue; }",)"
                                   R"("Black":"QWidget { color: white; }"}})");
    QWidget window;
    kvl::SkinController windowSkin(&window);
    windowSkin.setUseSkins(true);
    windowSkin.setNativeStyle(false);
    windowSkin.setSkinName("UserSkin");
    auto *holder = new QWidget(&window);
    auto *form = new QWidget(holder);
    form->setStyleSheet("QWidget { color: red; }");
    // Parented to the form, this controller is destroyed with it; the window owns holder and form.
    auto *formSkin = new kvl::SkinController(form, form);
    formSkin->setUseSkins(formUsesSkins);
    formSkin->setNativeStyle(false);
    formSkin->setSkinName(formSkinName);
    QVERIFY(kvl::SkinPackage::loadUserSkin(path, "Black"));
    windowSkin.refresh(); // the skin chooser refreshes the main window only
    QCOMPARE(window.styleSheet(), QStringLiteral("QWidget { color: white; }"));
    QCOMPARE(form->styleSheet(),
             follows ? QStringLiteral("QWidget { color: white; }") : "QWidget { color: red; }");
    // appliedStyleSheet reports the sheet this controller put on the form and stays empty when the
    // form kept its own.
    QCOMPARE(formSkin->appliedStyleSheet(), follows ? form->styleSheet() : QString());
    // Only the window and the skinned form get the sheet; the holder between them keeps none.
    QVERIFY(holder->styleSheet().isEmpty());
}

void ShellWidgetsTest::ribbonTabs()
{
    kvl::Ribbon ribbon;
    kvl::RibbonTab *system = ribbon.addTab("RT_system", "系统操作");
    kvl::RibbonTab *track = ribbon.addTab("RT_tjxm", "田径项目");
    kvl::RibbonTab *ball = ribbon.addTab("RT_ql1_xm", "球类项目");
    ribbon.show();
    // The first tab added becomes active.
    QCOMPARE(ribbon.activeTab(), system);
    QCOMPARE(ribbon.tab("RT_tjxm"), track);
    QCOMPARE(ribbon.tab("nothing"), nullptr);
    ribbon.setTabVisible(ball, false);
    // Hiding a tab does not remove it, and the other tabs stay visible.
    QVERIFY(!ribbon.isTabVisible(ball));
    QVERIFY(ribbon.isTabVisible(track));
    QSignalSpy spy(&ribbon, &kvl::Ribbon::tabChanged);
    ribbon.setActiveTab(track);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).value<kvl::RibbonTab *>(), track);
    QCOMPARE(ribbon.activeTab(), track);
    ribbon.setActiveTab(track);
    QCOMPARE(spy.size(), 1); // no change, no signal
    // Each tab's body is a page of the stacked widget named ribbonBars, and the active tab is its
    // current page.
    auto *bars = ribbon.findChild<QStackedWidget *>("ribbonBars");
    QCOMPARE(bars->currentWidget(), track);
}

void ShellWidgetsTest::ribbonQuickAccess()
{
    kvl::Ribbon ribbon;
    ribbon.addTab("RT_system", "系统操作");
    ribbon.resize(600, 200);
    ribbon.show();
    // Geometry is compared only once the window is exposed and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&ribbon));
    auto *tabs = ribbon.findChild<QTabBar *>("ribbonTabBar");
    QToolBar *quick = ribbon.quickAccessBar();
    QCOMPARE(ribbon.quickAccessPosition(), kvl::Ribbon::QuickAccess::Above);
    QVERIFY(quick->geometry().bottom() <= tabs->geometry().top());
    ribbon.setQuickAccessPosition(kvl::Ribbon::QuickAccess::Below);
    // QTRY waits for the deferred re-layout after the position changes.
    QTRY_VERIFY(quick->geometry().top() >= tabs->geometry().bottom());
    ribbon.setQuickAccessPosition(kvl::Ribbon::QuickAccess::Above);
    QTRY_VERIFY(quick->geometry().bottom() <= tabs->geometry().top());
}

void ShellWidgetsTest::ribbonMinimiseMenu()
{
    kvl::Ribbon ribbon;
    ribbon.addTab("RT_system", "系统操作");
    ribbon.show();
    // The context menu holds exactly one action, the minimise toggle.
    QCOMPARE(ribbon.contextMenu()->actions().size(), 1);
    QCOMPARE(ribbon.contextMenu()->actions().first(), ribbon.minimizeAction());
    auto *bars = ribbon.findChild<QStackedWidget *>("ribbonBars");
    // Triggering the action minimises the ribbon and hides the bars. Clearing the state through
    // setMinimized unchecks the action, so the two stay in step both ways.
    ribbon.minimizeAction()->trigger();
    QVERIFY(ribbon.isMinimized());
    QVERIFY(bars->isHidden());
    ribbon.setMinimized(false);
    QVERIFY(!bars->isHidden());
    QVERIFY(!ribbon.minimizeAction()->isChecked());
}

void ShellWidgetsTest::ribbonGroupButtons()
{
    kvl::Ribbon ribbon;
    kvl::RibbonTab *tab = ribbon.addTab("RT_system", "系统操作");
    kvl::RibbonGroup *bar = tab->addGroup("mainbar", "系统操作");
    kvl::RibbonGroup *skin = tab->addGroup("stalybar", "皮肤选择");
    QAction exit("退出系统");
    QAction up("快捷键在上方");
    // The second argument is the object name that button() looks the button up by.
    QToolButton *large = bar->addLargeButton(&exit, "MM_SYS_TC_But");
    QToolButton *small = bar->addSmallButton(&up, "btn_up");
    QCOMPARE(tab->groups(), (QList<kvl::RibbonGroup *>{bar, skin}));
    QCOMPARE(bar->button("MM_SYS_TC_But"), large);
    QCOMPARE(large->text(), QStringLiteral("退出系统"));
    QCOMPARE(large->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // Large buttons put the text under the icon; small ones put it beside.
    QCOMPARE(small->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QSignalSpy spy(&exit, &QAction::triggered);
    // A click on the button fires its action exactly once.
    large->click();
    QCOMPARE(spy.size(), 1);
    tab->removeGroup(skin);
    QCOMPARE(tab->groups(), (QList<kvl::RibbonGroup *>{bar}));
    // A removed group leaves groups() and is hidden; the test does not check whether it is
    // deleted.
    QVERIFY(skin->isHidden());
}

void ShellWidgetsTest::pageControl()
{
    kvl::PageControl pc;
    kvl::TabSheet *welcome = pc.addPage("MFM_Sheet", "欢迎");
    kvl::TabSheet *mgr = pc.addPage("MKVLMGR_Sheet", "运动会管理");
    // The tab bar can be hidden before the control is shown.
    pc.setTabsVisible(false);
    pc.show();
    QVERIFY(!pc.tabsVisible());
    QVERIFY(pc.findChild<QTabBar *>("pageTabBar")->isHidden());
    // The first page added is active.
    QCOMPARE(pc.activePage(), welcome);
    QCOMPARE(pc.page("MKVLMGR_Sheet"), mgr);
    QSignalSpy spy(&pc, &kvl::PageControl::activePageChanged);
    pc.setActivePage(mgr);
    pc.setActivePage(mgr);
    // Choosing the already active page again emits nothing, so two calls give one signal.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(pc.activePage(), mgr);
    QVERIFY(mgr->isVisible());
    // Only the active page is visible.
    QVERIFY(!welcome->isVisible());
    QSignalSpy resized(mgr, &kvl::TabSheet::resized);
    pc.resize(pc.width() + 40, pc.height() + 30);
    // The active sheet's resized signal may arrive through the event loop, so QTRY waits for it.
    QTRY_VERIFY(!resized.isEmpty());
}

void ShellWidgetsTest::statusBarPanels()
{
    // One panel per width. Indices start at 0, so panel(1) has the second width, 250.
    kvl::PanelStatusBar bar({200, 250, 200, 200});
    QCOMPARE(bar.panelCount(), 4);
    QCOMPARE(bar.panel(1)->minimumWidth(), 250);
    bar.setPanelText(3, " 信息:欢迎使用本系统！");
    // Indices 4 and -1 are out of range, so these calls change nothing.
    bar.setPanelText(4, "nowhere");
    bar.setPanelText(-1, "nowhere");
    QCOMPARE(bar.panelText(3), QStringLiteral(" 信息:欢迎使用本系统！"));
    // Out-of-range reads give an empty string and a null panel.
    QCOMPARE(bar.panelText(4), QString());
    QCOMPARE(bar.panel(4), nullptr);
}

void ShellWidgetsTest::styleControllerFont()
{
    kvl::StyleController style;
    QLabel before;
    const int ownSize = before.font().pointSize();
    style.addControl(&before);
    // A controller whose font size is still 0 adds the control without changing its font.
    QCOMPARE(before.font().pointSize(), ownSize); // size 0 leaves the control alone
    style.setFontSize(14);
    QCOMPARE(before.font().pointSize(), 14);
    {
        // The label lives only in this block, so it is destroyed before the next size change.
        QLabel gone;
        style.addControl(&gone);
        QCOMPARE(gone.font().pointSize(), 14);
    }
    style.setFontSize(9); // a destroyed control is skipped
    QCOMPARE(before.font().pointSize(), 9);
    // The destroyed label has left the list, which now holds one control.
    QCOMPARE(style.controls().size(), 1);
}

QTEST_MAIN(ShellWidgetsTest)
#include "tst_shellwidgets.moc"
