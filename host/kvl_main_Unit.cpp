/*
 * Builds the main window on top of the template. The constructor adds the documents button, five
 * list actions, four category ribbon tabs and three header pages, and FormCreate installs the
 * exception handler and hides the tabs. FormShow needs the signed-on services: it shows the
 * registration bar and the first category tab as allowed, then creates the navigation frame. A
 * ribbon tab change stores the category and rebuilds the frame's tree. The documents page hosts
 * its own plug-in in m_documents, which is closed whenever another page is chosen. Closing asks
 * the frame first, then the documents.
 */
#include "kvl_main_Unit.h"

#include "UM_Common.h"
#include "dialogs.h"
#include "glyphicon.h"
#include "hostapplication.h"
#include "kvlmgr_frame.h"
#include "pagecontrol.h"
#include "ribbon.h"
#include "ribbongroup.h"
#include "ribbontab.h"
#include "sqlquote.h"
#include "stylecontroller.h"
#include "tabsheet.h"
#include "utf16text.h"
#include "welcomepicture.h"

#include <QAction>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace kvl {

namespace {

const QString RegistrationCategory = QStringLiteral("参赛报名");
const QString QueryCategory = QStringLiteral("成绩查询");
const QString DocumentsCaption = QStringLiteral("运动会文档");

// The four category tab captions map to 1 to 4; any other caption gives 0, which RibbonTabChanged
// never stores.
int categoryOfTab(const QString &caption)
{
    if (caption == QStringLiteral("田径项目"))
        return 1;
    if (caption == QStringLiteral("球类项目"))
        return 2;
    if (caption == QStringLiteral("棋牌项目"))
        return 3;
    if (caption == QStringLiteral("其他项目"))
        return 4;
    return 0;
}

void warn(const QString &message)
{
    // Messages go through G_ComIF's display while it is set; the host's own dialog is only the
    // fallback.
    if (G_ComIF)
        G_ComIF->DIS_Message(u16(message));
    else
        Dialogs::instance().message(QStringLiteral("提示"), message, Dialogs::Icon::Warning);
}

} // namespace

TKVL_MAIN::TKVL_MAIN(QWidget *parent) : TF_template_main(parent)
{
    setObjectName(QStringLiteral("KVL_MAIN"));
    // buildBusiness runs first because FormCreate uses the pages and tabs it creates.
    buildBusiness();
    FormCreate();
}

TKVL_MAIN::~TKVL_MAIN()
{
    // Cleared before anything is torn down, so a late exception is no longer routed into this
    // window while it is being destroyed.
    HostApplication::setExceptionHandler({});
    // The frame's destructor closes its plug-in, so that plug-in goes before the documents one; a
    // destructor must not throw, hence the catch-all.
    delete m_kvlmgr_FM;
    try {
        m_documents.close();
    } catch (...) {
        // Nobody is left to tell.
    }
}

void TKVL_MAIN::buildBusiness()
{
    RT_system->removeGroup(configbar); // the outside tools are not offered
    // The main window's system bar: exit, help, about, password change, documents, then the
    // two quick-access placement buttons; no log viewer.
    mainbar->removeButton(QStringLiteral("MM_SYS_DL_But"));
    KVLXX_Action = new QAction(DocumentsCaption, this);
    KVLXX_Action->setIcon(glyphIcon(QStringLiteral("档"), QColor(0x1f, 0x7a, 0x8c)));
    mainbar->insertLargeButton(KVLXX_Action, QStringLiteral("KVLXX_BButton"),
                               QStringLiteral("btn_down"));
    connect(KVLXX_Action, &QAction::triggered, this, &TKVL_MAIN::KVLXX_BButtonClick);

    // The numbers passed to ShowModule below match the module numbers in the frame's Areas table,
    // 1 to 5, and each one names one plug-in library.
    TTXM_AC = addListAction(QStringLiteral("TTXM_AC"), RegistrationCategory,
                            QStringLiteral("团体项目报名"));
    TTXM_AC->setIcon(glyphIcon(QStringLiteral("团"), QColor(0x2e, 0x6d, 0xb4)));
    ATHREG_AC = addListAction(QStringLiteral("ATHREG_AC"), RegistrationCategory,
                              QStringLiteral("个人项目报名"));
    ATHREG_AC->setIcon(glyphIcon(QStringLiteral("个"), QColor(0x27, 0x8e, 0x5a)));
    RESULTQ_AC =
        addListAction(QStringLiteral("RESULTQ_AC"), QueryCategory, QStringLiteral("成绩查询"));
    RESULTQ_AC->setIcon(glyphIcon(QStringLiteral("绩"), QColor(0xd3, 0x8b, 0x1e)));
    TTZFCX_AC =
        addListAction(QStringLiteral("TTZFCX_AC"), QueryCategory, QStringLiteral("总分查询"));
    TTZFCX_AC->setIcon(glyphIcon(QStringLiteral("总"), QColor(0xc0, 0x39, 0x2b)));
    HWRY_AC =
        addListAction(QStringLiteral("HWRY_AC"), RegistrationCategory, QStringLiteral("会务人员"));
    HWRY_AC->setIcon(glyphIcon(QStringLiteral("会"), QColor(0x6c, 0x5b, 0x9e)));
    connect(TTXM_AC, &QAction::triggered, this, [this] { ShowModule(1); });
    connect(ATHREG_AC, &QAction::triggered, this, [this] { ShowModule(2); });
    connect(RESULTQ_AC, &QAction::triggered, this, [this] { ShowModule(3); });
    connect(TTZFCX_AC, &QAction::triggered, this, [this] { ShowModule(4); });
    connect(HWRY_AC, &QAction::triggered, this, [this] { ShowModule(5); });

    // Only the first category tab gets button groups; the other three tabs are empty and serve to
    // change the category.
    RT_tjxm = Ribbon_->addTab(QStringLiteral("RT_tjxm"), QStringLiteral("田径项目"));
    MF_tj_xmbl_Bars =
        RT_tjxm->addGroup(QStringLiteral("MF_tj_xmbl_Bars"), QStringLiteral("田径报名"));
    MF_tj_xmbl_Bars->addLargeButton(HWRY_AC, QStringLiteral("HWRY_Button"));
    MF_tj_xmbl_Bars->addLargeButton(TTXM_AC, QStringLiteral("TTXM_Button"))
        ->setText(QStringLiteral("团体项目"));
    MF_tj_xmbl_Bars->addLargeButton(ATHREG_AC, QStringLiteral("ATHREG_Button"))
        ->setText(QStringLiteral("个人项目"));
    MF_tj_bscj_Bars =
        RT_tjxm->addGroup(QStringLiteral("MF_tj_bscj_Bars"), QStringLiteral("比赛成绩查询"));
    MF_tj_bscj_Bars->addLargeButton(RESULTQ_AC, QStringLiteral("RESULTQ_Button"));
    MF_tj_bscj_Bars->addLargeButton(TTZFCX_AC, QStringLiteral("TTZFCX_Button"));
    RT_ql1_xm = Ribbon_->addTab(QStringLiteral("RT_ql1_xm"), QStringLiteral("球类项目"));
    RT_qpl_xm = Ribbon_->addTab(QStringLiteral("RT_qpl_xm"), QStringLiteral("棋牌项目"));
    RT_qt_xm = Ribbon_->addTab(QStringLiteral("RT_qt_xm"), QStringLiteral("其他项目"));
    connect(Ribbon_, &Ribbon::tabChanged, this, &TKVL_MAIN::RibbonTabChanged);

    pcHeader->setTabWidth(80);
    MFM_Sheet = pcHeader->addPage(QStringLiteral("MFM_Sheet"), QStringLiteral("欢迎"));
    auto *welcome = new QVBoxLayout(MFM_Sheet);
    welcome->setContentsMargins(0, 0, 0, 0);
    welcome->addWidget(new WelcomePicture(QStringLiteral("欢迎使用")));
    MKVLMGR_Sheet =
        pcHeader->addPage(QStringLiteral("MKVLMGR_Sheet"), QStringLiteral("运动会管理"));
    // The layout is reached later through layout(), when FormShow adds the navigation frame to
    // this page.
    new QVBoxLayout(MKVLMGR_Sheet);
    MKVLMGR_Sheet->layout()->setContentsMargins(0, 0, 0, 0);
    kvldt_Sheet = pcHeader->addPage(QStringLiteral("kvldt_Sheet"), DocumentsCaption);
    connect(pcHeader, &PageControl::activePageChanged, this, &TKVL_MAIN::pcHeaderChange);
}

std::uint32_t TKVL_MAIN::appHandle()
{
    // The window id is narrowed to the 32-bit App parameter that the plug-in entries take.
    return static_cast<std::uint32_t>(winId());
}

void TKVL_MAIN::FormCreate()
{
    TF_template_main::FormCreate();
    HostApplication::setExceptionHandler(
        [this](const QString &message) { KVL_EventsException(message); });
    ApplySkinColor(main_StyleController);
    // With the tabs hidden, pages change only when code sets the active page.
    pcHeader->setTabsVisible(false);
    pcHeader->setActivePage(MFM_Sheet);
    // All category tabs start hidden; FormShow shows the first one only when the stored category
    // is 1.
    for (RibbonTab *tab : {RT_tjxm, RT_ql1_xm, RT_qpl_xm, RT_qt_xm})
        Ribbon_->setTabVisible(tab, false);
}

void TKVL_MAIN::FormShow()
{
    TF_template_main::FormShow();
    // From here on G_ComIF is used without a check, so the services must be set up before the
    // window is shown.
    Set_CZR(fromU16(G_ComIF->Getstring(6)));
    // Without a window manager (Xvfb) the maximised state alone would leave the size hint.
    if (const QScreen *s = screen())
        setGeometry(s->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);

    MF_tj_xmbl_Bars->hide();
    // The registration bar shows only when registration is open and G_ComIF's GetIFBM also answers
    // true.
    if (registrationOpen() && G_ComIF->GetIFBM())
        MF_tj_xmbl_Bars->show();
    if (G_ComIF->GetBSXMLB() == 1)
        Ribbon_->setTabVisible(RT_tjxm, true);

    // The frame is created here, once the services and sign-on are in place; FMEnter sets its
    // fonts, title and welcome page before the tree is built.
    m_kvlmgr_FM = new Tkvlmgr_FM(appHandle());
    MKVLMGR_Sheet->layout()->addWidget(m_kvlmgr_FM);
    m_kvlmgr_FM->FMEnter();
    m_kvlmgr_FM->BuildTreeView();
}

void TKVL_MAIN::RibbonTabChanged(RibbonTab *tab)
{
    // Tab changes that arrive before the frame exists, and the system tab, change nothing.
    if (!m_kvlmgr_FM || tab->caption() == QStringLiteral("系统操作"))
        return;
    ShowTabSheet(pcHeader, MFM_Sheet, pcHeader->activePage());
    // Only a category tab changes the stored category; the tree is rebuilt either way.
    if (const int category = categoryOfTab(tab->caption()))
        G_ComIF->SetBSXMLB(category);
    m_kvlmgr_FM->BuildTreeView();
}

void TKVL_MAIN::ShowModule(int module)
{
    if (!m_kvlmgr_FM)
        return;
    // When the open form stayed, the management page shows it, so it can be mended.
    m_kvlmgr_FM->Do_Show_fm(module);
    pcHeader->setActivePage(MKVLMGR_Sheet);
}

bool TKVL_MAIN::closeDocuments()
{
    return m_documents.close();
}

void TKVL_MAIN::KVLXX_BButtonClick()
{
    // If the open documents form stays, neither the plug-in nor the active page changes.
    if (!closeDocuments())
        return;
    const PluginHost::Outcome outcome =
        m_documents.show(QStringLiteral("meetdocs"), kvldt_Sheet,
                         {appHandle(), G_ComIF.get(), G_ADODataIF.get(), G_UniDataIF.get()});
    // NotLoaded and EntryMissing still switch to the documents page, which is then left empty.
    if (outcome == PluginHost::Outcome::OpenFailed)
        return; // silently, on the page that was shown
    pcHeader->setActivePage(kvldt_Sheet);
}

void TKVL_MAIN::pcHeaderChange(TabSheet *page)
{
    // Only leaving for another page closes the documents. If their form stays, the documents page
    // is set again with the header's signals blocked, so this handler does not run a second time.
    if (page->caption() != DocumentsCaption && m_documents.isLoaded() && !closeDocuments()) {
        const QSignalBlocker block(pcHeader); // the form stayed: so does its page
        pcHeader->setActivePage(kvldt_Sheet);
    }
}

void TKVL_MAIN::resizeEvent(QResizeEvent *event)
{
    TF_template_main::resizeEvent(event);
    // The plug-in is asked to resize only while a library is loaded.
    if (m_documents.isLoaded())
        m_documents.resize();
}

bool TKVL_MAIN::FormCloseQuery()
{
    // The business plug-in first, then the documents; a form that stays keeps the window. A
    // plug-in that raised while closing was unloaded all the same: the window goes on closing.
    try {
        // A false from either close cancels the window close; an exception is shown and the close
        // goes on.
        if (m_kvlmgr_FM && !m_kvlmgr_FM->FMEixt())
            return false;
        return closeDocuments();
    } catch (const std::exception &e) {
        KVL_EventsException(QString::fromUtf8(e.what()));
    } catch (...) {
        // Nothing to tell beyond it.
    }
    return true;
}

void TKVL_MAIN::FormClose()
{
    // Each teardown step runs inside the try, so a failure is kept and raised again only after the
    // template's FormClose has run.
    std::exception_ptr failure;
    try {
        if (m_kvlmgr_FM) {
            // The answer is ignored: the frame is deleted in any case, and its plug-in host
            // unloads a form that stayed when it is destroyed.
            m_kvlmgr_FM->FMEixt();
            delete m_kvlmgr_FM;
            m_kvlmgr_FM = nullptr;
        }
        closeDocuments();
        SystemExit(ExitMainClosed);
    } catch (...) {
        failure = std::current_exception();
    }
    TF_template_main::FormClose(); // the .ini file is written in any case
    if (failure)
        std::rethrow_exception(failure);
}

void TKVL_MAIN::KVL_EventsException(const QString &message)
{
    // Without G_ComIF even that text is shown as it came.
    if (message == QStringLiteral("Key violation.") && G_ComIF)
        warn(fromU16(G_ComIF->GetMessage(4)));
    else
        warn(message);
}

void TKVL_MAIN::Act_pwdExecute()
{
    const std::optional<QString> typed = Dialogs::instance().inputText(
        QStringLiteral("请输入新密码"), QStringLiteral("请输入新密码："), QString(), true);
    // A cancelled or empty entry ends the change without a message.
    if (!typed || typed->isEmpty())
        return;
    // The sign-on trims what is typed, so a stored password with blanks at an end could never
    // be entered again and the unit would be locked out.
    if (*typed != typed->trimmed()) {
        warn(QStringLiteral("密码的开头和结尾不能有空格，请重新输入！"));
        return;
    }
    // Masked typing hides a typo, and one typo would lock the unit out: asked twice.
    const std::optional<QString> again = Dialogs::instance().inputText(
        QStringLiteral("请确认新密码"), QStringLiteral("请再次输入新密码："), QString(), true);
    if (!again)
        return;
    // Cancelling the confirmation ends silently too; a differing second entry warns and changes
    // nothing.
    if (*again != *typed) {
        warn(QStringLiteral("两次输入的密码不一致，密码未修改！"));
        return;
    }
    // Stored as typed, in plain text: the outside tools that maintain kvl_csdwb read it so.
    const QString statement = QStringLiteral("UPDATE kvl_csdwb SET FC_LOGIN_PW = ") +
                              sql::quote(*typed) + QStringLiteral(" WHERE FN_KVL_ID = ") +
                              sql::number(static_cast<qint64>(G_ComIF->GetKVLID())) +
                              QStringLiteral(" AND FN_ID = ") +
                              sql::number(static_cast<qint64>(G_ComIF->GetCSDWID()));
    // The password is passed through sql::quote and both ids through sql::number, and the row is
    // the signed-on unit's row from G_ComIF. A false from DoSQL leaves the old password valid;
    // success is also reported through warn.
    if (!G_UniDataIF->DoSQL(u16(statement))) {
        warn(QStringLiteral("密码修改失败，原密码仍然有效！"));
        return;
    }
    warn(QStringLiteral("密码修改成功！"));
}

} // namespace kvl
