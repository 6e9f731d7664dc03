/*
 * Builds the main window frame in fixed stages. The constructor creates the actions, then the
 * ribbon that shows them, then the splitter body and status bar, and starts a one-second clock.
 * FormCreate, called by a subclass, fills the skin chooser, embeds the chat room and applies the
 * stored skin and recent list. showEvent and closeEvent run FormShow and FormClose each at most
 * once. Every action made by addListAction passes through MF_ActionListExecute, which feeds the
 * recent-use menu that SaveIniSettings writes to the .ini file and LoadRecentList reads back.
 */
#include "U_template_main.h"

#include "UM_Common.h"
#include "U_UDP_ChatRoom.h"
#include "U_about.h"
#include "dlllibrary.h"
#include "glyphicon.h"
#include "inifile.h"
#include "pagecontrol.h"
#include "panelstatusbar.h"
#include "pluginentries.h"
#include "programfolder.h"
#include "programini.h"
#include "ribbon.h"
#include "ribbongroup.h"
#include "ribbontab.h"
#include "serverwait.h"
#include "skincontroller.h"
#include "skinpackage.h"
#include "stylecontroller.h"
#include "utf16text.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kvl {

namespace {

// Maximum number of entries kept in the recent-use menu by AddRecentAction.
constexpr int RecentLimit = 6;
constexpr int ChatPanelWidth = 308;
// Actions in this category never enter the recent-use list.
const QString SystemCategory = QStringLiteral("系统操作");

QString skinPackagePath()
{
    // The package file name is appended to the directory string of slot 17; with G_ComIF unset,
    // null is passed to fromU16.
    return fromU16(G_ComIF ? G_ComIF->Getstring(17) : nullptr) + QStringLiteral("AllSkins.skinres");
}

} // namespace

TF_template_main::TF_template_main(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("F_template_main"));
    MF_ActionList = new QObject(this);
    MF_ActionList->setObjectName(QStringLiteral("MF_ActionList"));
    SkinController_ = new SkinController(this, this);
    SkinController_->setObjectName(QStringLiteral("SkinController"));
    SkinController_->setSkinName(UserSkinName);
    main_StyleController = new StyleController(this);
    main_StyleController->setObjectName(QStringLiteral("main_StyleController"));
    MF_Timer = new QTimer(this);
    MF_Timer->setObjectName(QStringLiteral("MF_Timer"));
    // One tick per second drives MF_TimerTimer, the status bar clock.
    MF_Timer->setInterval(1000);
    kvl::ServerWait::keepRunning(MF_Timer); // the clock shows that the window is alive
    // The actions must exist before buildRibbon, which places them on the quick-access bar and in
    // the groups.
    buildActions();
    buildRibbon();
    buildBody();
    connect(MF_Timer, &QTimer::timeout, this, &TF_template_main::MF_TimerTimer);
    MF_Timer->start();
}

TF_template_main::~TF_template_main() = default;

QAction *TF_template_main::addListAction(const QString &name, const QString &category,
                                         const QString &caption)
{
    auto *a = new QAction(caption, MF_ActionList);
    a->setObjectName(name);
    // AddRecentAction reads this property to skip the system actions.
    a->setProperty("category", category);
    // Connected before the action's own handler, so the list is updated first.
    connect(a, &QAction::triggered, this, [this, a] { MF_ActionListExecute(a); });
    return a;
}

void TF_template_main::buildActions()
{
    Act_exit =
        addListAction(QStringLiteral("Act_exit"), SystemCategory, QStringLiteral("退出系统"));
    Act_exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    Act_exit->setIcon(glyphIcon(QStringLiteral("退"), QColor(0xc0, 0x39, 0x2b)));
    Act_help =
        addListAction(QStringLiteral("Act_help"), SystemCategory, QStringLiteral("系统帮助"));
    Act_help->setIcon(glyphIcon(QStringLiteral("助"), QColor(0x27, 0x8e, 0x5a)));
    Act_about =
        addListAction(QStringLiteral("Act_about"), SystemCategory, QStringLiteral("关于系统"));
    Act_about->setIcon(glyphIcon(QStringLiteral("关"), QColor(0x2e, 0x6d, 0xb4)));
    Act_pwd = addListAction(QStringLiteral("Act_pwd"), SystemCategory, QStringLiteral("密码变更"));
    Act_pwd->setIcon(glyphIcon(QStringLiteral("密"), QColor(0xd3, 0x8b, 0x1e)));
    Act_rzgl = addListAction(QStringLiteral("Act_rzgl"), SystemCategory, QStringLiteral("登录"));
    Act_rzgl->setIcon(glyphIcon(QStringLiteral("志"), QColor(0x6c, 0x5b, 0x9e)));
    Act_dbcon = addListAction(QStringLiteral("Act_dbcon"), QStringLiteral("运行参数"),
                              QStringLiteral("系统配置配置"));
    DBGL_Action = addListAction(QStringLiteral("DBGL_Action"), QStringLiteral("运行参数"),
                                QStringLiteral("数据库管理"));
    Skin_Action = addListAction(QStringLiteral("Skin_Action"), QStringLiteral("皮肤选择"),
                                QStringLiteral("皮肤选择"));
    // These two actions are not created through addListAction, so they never reach the recent-use
    // list.
    btn_upAction = new QAction(QStringLiteral("快捷键在上方"), this);
    btn_upAction->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    btn_downAction = new QAction(QStringLiteral("快捷键在下方"), this);
    btn_downAction->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));

    connect(Act_exit, &QAction::triggered, this, &TF_template_main::Act_exitExecute);
    connect(Act_help, &QAction::triggered, this, &TF_template_main::Act_helpExecute);
    connect(Act_about, &QAction::triggered, this, &TF_template_main::Act_aboutExecute);
    connect(Act_pwd, &QAction::triggered, this, [this] { Act_pwdExecute(); });
    connect(Act_rzgl, &QAction::triggered, this, &TF_template_main::Act_rzglExecute);
    connect(Act_dbcon, &QAction::triggered, this, &TF_template_main::Act_dbconExecute);
    connect(DBGL_Action, &QAction::triggered, this, &TF_template_main::DBGL_ActionExecute);
    connect(Skin_Action, &QAction::triggered, this, &TF_template_main::Skin_ActionExecute);
    connect(btn_upAction, &QAction::triggered, this, &TF_template_main::btn_upClick);
    connect(btn_downAction, &QAction::triggered, this, &TF_template_main::btn_downClick);
    addAction(Act_exit); // the shortcut works wherever the focus is
}

void TF_template_main::buildRibbon()
{
    Ribbon_ = new Ribbon(this);
    Ribbon_->setObjectName(QStringLiteral("Ribbon"));
    Ribbon_->quickAccessBar()->setObjectName(QStringLiteral("quickbar"));
    Ribbon_->quickAccessBar()->setWindowTitle(QStringLiteral("快捷操作"));
    Ribbon_->quickAccessBar()->addAction(Act_exit);
    Ribbon_->quickAccessBar()->addAction(Act_help);
    Ribbon_->quickAccessBar()->addAction(Act_about);
    MF_BarApplicationMenu = new QMenu(this);
    MF_BarApplicationMenu->setObjectName(QStringLiteral("MF_BarApplicationMenu"));

    RT_system = Ribbon_->addTab(QStringLiteral("RT_system"), SystemCategory);
    mainbar = RT_system->addGroup(QStringLiteral("mainbar"), SystemCategory);
    mainbar->addLargeButton(Act_exit, QStringLiteral("MM_SYS_TC_But"));
    mainbar->addLargeButton(Act_help, QStringLiteral("MM_SYS_BZ_But"));
    mainbar->addLargeButton(Act_about, QStringLiteral("MM_SYS_GY_But"));
    mainbar->addLargeButton(Act_pwd, QStringLiteral("MM_SYS_MM_But"));
    mainbar->addLargeButton(Act_rzgl, QStringLiteral("MM_SYS_DL_But"))
        ->setText(QStringLiteral("系统日志"));
    mainbar->addSmallButton(btn_downAction, QStringLiteral("btn_down"));
    mainbar->addSmallButton(btn_upAction, QStringLiteral("btn_up"));

    stalybar = RT_system->addGroup(QStringLiteral("stalybar"), QStringLiteral("皮肤选择"));
    MM_Skin_Combo = new QComboBox;
    MM_Skin_Combo->setObjectName(QStringLiteral("MM_Skin_Combo"));
    MM_Skin_Combo->setFixedWidth(100);
    stalybar->addWidget(MM_Skin_Combo);
    // Every change of the combo's text fires Skin_Action, which also runs through
    // MF_ActionListExecute; code that fills or selects in the combo blocks its signals so that no
    // skin change is triggered.
    connect(MM_Skin_Combo, &QComboBox::currentTextChanged, Skin_Action, &QAction::trigger);

    configbar = RT_system->addGroup(QStringLiteral("configbar"), QStringLiteral("运行参数"));
    configbar->addLargeButton(DBGL_Action, QStringLiteral("DB_GL_Button"));
    configbar->addLargeButton(Act_dbcon, QStringLiteral("MM_SYS_PZ_But"))
        ->setText(QStringLiteral("配置管理"));
    setMenuWidget(Ribbon_);
}

void TF_template_main::buildBody()
{
    Main_cxSplitter = new QSplitter(Qt::Horizontal, this);
    Main_cxSplitter->setObjectName(QStringLiteral("Main_cxSplitter"));
    pcHeader = new PageControl;
    pcHeader->setObjectName(QStringLiteral("pcHeader"));
    XXGL_Panel = new QWidget;
    XXGL_Panel->setObjectName(QStringLiteral("XXGL_Panel"));
    XXGL_Panel->setMinimumWidth(0);
    // The width is only the starting size; FormShow then collapses the panel through the splitter.
    XXGL_Panel->resize(ChatPanelWidth, XXGL_Panel->height());
    new QVBoxLayout(XXGL_Panel);
    Main_cxSplitter->addWidget(pcHeader);
    Main_cxSplitter->addWidget(XXGL_Panel);
    // Only the page control grows when the window widens; the chat panel keeps its width.
    Main_cxSplitter->setStretchFactor(0, 1);
    Main_cxSplitter->setCollapsible(1, true);
    setCentralWidget(Main_cxSplitter);
    // Panel widths in order: 0 operator, 1 clock, 2 system name, 3 message, as used by Set_CZR,
    // MF_TimerTimer, FormShow and Set_XX.
    StatusBar = new PanelStatusBar({200, 250, 200, 200}, this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(StatusBar);
}

QStringList TF_template_main::recentItems() const
{
    QStringList list;
    for (const QAction *a : MF_BarApplicationMenu->actions())
        list.append(a->text());
    return list;
}

void TF_template_main::Set_CZR(const QString &text)
{
    StatusBar->setPanelText(0, QStringLiteral(" 操作人：") + text);
}

void TF_template_main::Set_XX(const QString &text)
{
    // Every message is announced with a beep before it appears in panel 3.
    QApplication::beep();
    StatusBar->setPanelText(3, QStringLiteral(" 信息：") + text);
}

void TF_template_main::FormCreate()
{
    {
        // Signals are blocked so that clearing and filling the combo does not fire Skin_Action; a
        // missing or unreadable package leaves the combo empty.
        const QSignalBlocker block(MM_Skin_Combo);
        MM_Skin_Combo->clear();
        if (const auto package = SkinPackage::read(skinPackagePath()))
            MM_Skin_Combo->addItems(package->names());
    }
    F_UDP_ChatRoom = new TF_UDP_ChatRoom;
    // Adding the chat room to the panel's layout reparents it to the panel.
    XXGL_Panel->layout()->addWidget(F_UDP_ChatRoom);
    F_UDP_ChatRoom->EnterRoom();
    // Slot 8 holds the skin name; Skin_ActionExecute writes the same slot.
    SSkinName = fromU16(G_ComIF ? G_ComIF->Getstring(8) : nullptr);
    {
        const QSignalBlocker block(MM_Skin_Combo);
        // findText gives -1 for a name that is not in the list, which leaves the combo with no
        // selection.
        MM_Skin_Combo->setCurrentIndex(MM_Skin_Combo->findText(SSkinName));
    }
    // The recent list is loaded last because LoadRecentList also applies the skin fonts to the
    // controls.
    ApplySkin();
    LoadRecentList();
}

void TF_template_main::ApplySkin()
{
    // Loading the named skin from the package must succeed before the controller is switched from
    // the native style to the user skin.
    if (!SkinPackage::loadUserSkin(skinPackagePath(), SSkinName))
        return; // the window keeps its current look
    SkinController_->setNativeStyle(false);
    SkinController_->setSkinName(UserSkinName);
    SkinController_->setUseSkins(true);
    SkinController_->refresh();
}

void TF_template_main::ApplySkinToControls()
{
    // The numbers are ApplySkinFont's control kinds: 1 edit style, 5 ribbon, 4 page control, 6
    // status bar.
    ApplySkinFont(main_StyleController, 1);
    ApplySkinFont(Ribbon_, 5);
    ApplySkinFont(pcHeader, 4);
    ApplySkinFont(StatusBar, 6);
    StatusBar->update();
}

void TF_template_main::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The flag limits FormShow to the first show; later shows, such as after a restore, do not
    // reset the status texts.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TF_template_main::closeEvent(QCloseEvent *event)
{
    // Once FormClose has run, later close events are accepted without asking FormCloseQuery again
    // or saving twice.
    if (!m_closed) {
        if (!FormCloseQuery()) {
            event->ignore();
            return;
        }
        m_closed = true;
        FormClose();
    }
    event->accept();
}

void TF_template_main::FormShow()
{
    // The title is taken from slot 12 of G_ComIF, followed by the program's name.
    setWindowTitle(fromU16(G_ComIF ? G_ComIF->Getstring(12) : nullptr) +
                   QStringLiteral(" — Korvelia"));
    StatusBar->setPanelText(0, QStringLiteral(" 操作人:"));
    StatusBar->setPanelText(1, QStringLiteral(" 当前时间:"));
    StatusBar->setPanelText(2, QStringLiteral(" 运动会报名与成绩管理系统 V1.0"));
    StatusBar->setPanelText(3, QStringLiteral(" 信息:欢迎使用本系统！"));
    Main_cxSplitter->setSizes({1, 0}); // the chat panel starts collapsed
}

void TF_template_main::FormClose()
{
    MF_Timer->stop();
    SaveIniSettings();
}

void TF_template_main::MF_TimerTimer()
{
    // The clock uses a two-digit year with a 24-hour time and is rewritten on every timer tick.
    StatusBar->setPanelText(
        1, QStringLiteral(" 当前时间: ") +
               QDateTime::currentDateTime().toString(QStringLiteral("yy/MM/dd hh:mm:ss")));
}

void TF_template_main::Skin_ActionExecute()
{
    // Surrounding spaces are trimmed so the name matches the package entry and the value written
    // to the .ini file.
    SSkinName = MM_Skin_Combo->currentText().trimmed();
    if (G_ComIF)
        G_ComIF->Setstring(u16(SSkinName), 8); // plug-ins opened later use it
    ApplySkin();
    ApplySkinToControls();
}

void TF_template_main::MF_ActionListExecute(QAction *action)
{
    AddRecentAction(action);
}

void TF_template_main::AddRecentAction(QAction *action)
{
    // Duplicates are found by caption text, so an action already listed is not moved or added
    // again.
    if (action->property("category").toString() == SystemCategory)
        return;
    if (recentItems().contains(action->text()))
        return;
    const QList<QAction *> items = MF_BarApplicationMenu->actions();
    // At the limit the oldest entry, first in the menu, is removed and deleted before the new one
    // is appended; for example, six entries stay six.
    if (items.size() == RecentLimit) {
        MF_BarApplicationMenu->removeAction(items.first());
        delete items.first();
    }
    // The menu entry is a new action that only carries the caption; it is not connected to the
    // original action.
    auto *item = new QAction(action->text(), MF_BarApplicationMenu);
    MF_BarApplicationMenu->addAction(item);
}

void TF_template_main::SaveIniSettings()
{
    const QString path = programIniPath();
    IniFile ini = IniFile::load(path);
    QString recent;
    for (const QString &item : recentItems())
        recent += item + QLatin1Char('|');
    // An empty list leaves any previously stored value in the file unchanged, while the skin name
    // is written every time.
    if (!recent.trimmed().isEmpty())
        ini.setValue(programini::Section, programini::RecentKey, recent);
    ini.setValue(programini::Section, programini::SkinKey, SSkinName);
    ini.save(path);
}

void TF_template_main::LoadRecentList()
{
    const IniFile ini = IniFile::load(programIniPath());
    if (ini.exists()) {
        QString value = ini.value(programini::Section, programini::RecentKey, QString());
        value.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        value.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        // Line breaks of any style and '|' all separate entries, and empty pieces are skipped, so
        // "A|B|" loads as A and B.
        value.replace(QLatin1Char('|'), QLatin1Char('\n'));
        for (const QString &line : value.trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            MF_BarApplicationMenu->addAction(new QAction(line, MF_BarApplicationMenu));
    }
    ApplySkinToControls();
}

void TF_template_main::Act_exitExecute()
{
    close();
}

void TF_template_main::btn_upClick()
{
    Ribbon_->setQuickAccessPosition(Ribbon::QuickAccess::Above);
}

void TF_template_main::btn_downClick()
{
    Ribbon_->setQuickAccessPosition(Ribbon::QuickAccess::Below);
}

void TF_template_main::openTool(const QString &baseName)
{
    // The library is looked up by full path and unloaded when `tool` goes out of scope at the end
    // of this method; a missing file or a missing DllshowForm entry does nothing.
    const DllLibrary tool(libraryPath(baseName));
    if (const auto show = tool.entryAs<TToolShowForm>("DllshowForm"))
        show(static_cast<std::uint32_t>(winId()), G_ComIF.get(), G_ADODataIF.get(),
             G_UniDataIF.get());
}

void TF_template_main::DBGL_ActionExecute()
{
    openTool(QStringLiteral("dbdesk"));
}

void TF_template_main::Act_dbconExecute()
{
    openTool(QStringLiteral("cfgdesk"));
}

void TF_template_main::Act_aboutExecute()
{
    // The about box runs modally on the stack and is destroyed when exec returns.
    TF_about about(this);
    about.exec();
}

void TF_template_main::Act_pwdExecute() {}

void TF_template_main::Act_helpExecute() {}

void TF_template_main::Act_rzglExecute() {}

} // namespace kvl
