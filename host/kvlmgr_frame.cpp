/*
 * Shows a tree of business areas beside a page control and loads one plug-in library at a time
 * into the parameters page. A leaf's caption is mapped through the Areas table to a module number
 * and a library name. Do_Show_fm closes the current plug-in through m_plugin, shows the loading
 * page and loads the new library, and m_module records the area. selectArea sets the tree's
 * current node from m_module with signals blocked, so keeping the tree in step never loads a
 * plug-in. The owner calls FMEnter and then BuildTreeView, and calls BuildTreeView again when the
 * category changes.
 */
#include "kvlmgr_frame.h"

#include "UM_Common.h"
#include "pagecontrol.h"
#include "serverwait.h"
#include "stylecontroller.h"
#include "tabsheet.h"
#include "utf16text.h"
#include "welcomepicture.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace kvl {

namespace {

struct Area
{
    // Module numbers are the same ones the main window passes to Do_Show_fm through ShowModule.
    int module;
    const char16_t *caption;
    const char16_t *library;
};

// The captions must equal the leaf captions built in BuildTreeView, since moduleOf matches node
// text exactly; the library names are base names handed to PluginHost::show.
constexpr Area Areas[] = {{1, u"团体项目", u"teamevt"},
                          {2, u"个人项目", u"athreg"},
                          {3, u"比赛成绩", u"resultq"},
                          {4, u"团体总分", u"teamtally"},
                          {5, u"会务人员", u"staffreg"}};

// Holds 1 for group nodes and 2 for leaves; addNode picks the icon from it.
constexpr int ImageRole = Qt::UserRole + 1;

} // namespace

QString Tkvlmgr_FM::libraryOf(int module)
{
    for (const Area &a : Areas) {
        if (a.module == module)
            return QString::fromUtf16(a.library);
    }
    return {};
}

int Tkvlmgr_FM::moduleOf(const QString &caption)
{
    for (const Area &a : Areas) {
        if (caption == QString::fromUtf16(a.caption))
            return a.module;
    }
    return 0;
}

// Members are initialised in declaration order, so FM_PageControl exists before the three addPage
// calls and TS_Sheet exists before the label placed on it; reordering the header's members would
// break this.
Tkvlmgr_FM::Tkvlmgr_FM(std::uint32_t app, QWidget *parent)
    : QWidget(parent), FM_GroupBox(new QGroupBox(this)), FM_TreeView(new QTreeWidget),
      FM_Splitter(new QSplitter(Qt::Horizontal)), FM_PageControl(new PageControl),
      fm_Sheet(FM_PageControl->addPage(QStringLiteral("fm_Sheet"), QStringLiteral("运动会参数"))),
      fm_hy_Sheet(FM_PageControl->addPage(QStringLiteral("fm_hy_Sheet"), QStringLiteral("欢迎"))),
      TS_Sheet(FM_PageControl->addPage(QStringLiteral("TS_Sheet"), QStringLiteral("安装提示"))),
      cxLabel1(new QLabel(QStringLiteral("正在安装子程序............"), TS_Sheet)),
      FM_StyleController(new StyleController(this)), m_app(app)
{
    setObjectName(QStringLiteral("kvlmgr_FM"));
    FM_StyleController->setObjectName(QStringLiteral("FM_StyleController"));
    FM_StyleController->addControl(FM_GroupBox);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(FM_GroupBox);
    FM_GroupBox->setObjectName(QStringLiteral("FM_GroupBox"));
    FM_GroupBox->setAlignment(Qt::AlignHCenter);
    auto *inner = new QHBoxLayout(FM_GroupBox);
    inner->setContentsMargins(4, 4, 4, 4);
    inner->addWidget(FM_Splitter);

    FM_TreeView->setObjectName(QStringLiteral("FM_TreeView"));
    FM_TreeView->setHeaderHidden(true);
    FM_TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FM_TreeView->setIconSize(QSize(20, 20));
    FM_TreeView->setMinimumWidth(160);
    FM_Splitter->setObjectName(QStringLiteral("FM_Splitter"));
    FM_Splitter->addWidget(FM_TreeView);
    FM_Splitter->addWidget(FM_PageControl);
    // The page side takes any extra width; the tree starts at 200 of 1000 pixels.
    FM_Splitter->setStretchFactor(1, 1);
    FM_Splitter->setSizes({200, 800});
    FM_PageControl->setObjectName(QStringLiteral("FM_PageControl"));

    auto *welcome = new QVBoxLayout(fm_hy_Sheet);
    welcome->setContentsMargins(0, 0, 0, 0);
    welcome->addWidget(new WelcomePicture(QStringLiteral("运动会管理")));
    auto *loading = new QVBoxLayout(TS_Sheet);
    cxLabel1->setObjectName(QStringLiteral("cxLabel1"));
    cxLabel1->setAlignment(Qt::AlignCenter);
    QFont big = cxLabel1->font();
    big.setPointSize(22);
    big.setBold(true);
    cxLabel1->setFont(big);
    loading->addWidget(cxLabel1);

    // Only the new current item is passed on; the previous one is dropped.
    connect(FM_TreeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { FM_TreeViewChange(current); });
    connect(fm_Sheet, &TabSheet::resized, this, &Tkvlmgr_FM::fm_SheetResize);
}

Tkvlmgr_FM::~Tkvlmgr_FM()
{
    try {
        // If the form stays, the close returns false here, and m_plugin's own destructor still
        // unloads it afterwards.
        FMEixt();
    } catch (...) {
        // The window is going; nobody is left to tell.
    }
}

void Tkvlmgr_FM::FMEnter()
{
    ApplySkinFont(FM_StyleController, 1);
    ApplySkinFont(FM_PageControl, 4);
    ApplySkinFont(FM_TreeView, 7);
    FM_GroupBox->setTitle(fromU16(G_ComIF ? G_ComIF->Getstring(9) : nullptr));
    FM_PageControl->setTabsVisible(false);
    FM_PageControl->setActivePage(fm_hy_Sheet);
}

QTreeWidgetItem *Tkvlmgr_FM::addNode(QTreeWidgetItem *parent, const QString &caption, int image)
{
    // A null parent makes a top-level node.
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FM_TreeView);
    item->setText(0, caption);
    item->setData(0, ImageRole, image);
    item->setIcon(0, style()->standardIcon(image == 1 ? QStyle::SP_DirOpenIcon
                                                      : QStyle::SP_FileDialogDetailedView));
    return item;
}

void Tkvlmgr_FM::BuildTreeView()
{
    // On a first build without the server's date, value_or(false) leaves out the registration
    // group.
    const std::optional<bool> registration = registrationWindowOpen();
    // Without the server's date (the server out of reach) the areas stay as they were, rather
    // than the registration areas vanishing until the next rebuild.
    if (!registration && FM_TreeView->topLevelItemCount() > 0) {
        selectArea(m_module);
        return;
    }
    // Clearing and refilling the tree would otherwise emit currentItemChanged and load or switch
    // plug-ins.
    const QSignalBlocker block(FM_TreeView); // rebuilding chooses nothing
    FM_TreeView->setUpdatesEnabled(false);
    FM_TreeView->clear();
    if (registration.value_or(false)) {
        QTreeWidgetItem *reg = addNode(nullptr, QStringLiteral("报名管理"), 1);
        addNode(reg, QStringLiteral("会务人员"), 2);
        addNode(reg, QStringLiteral("团体项目"), 2);
        addNode(reg, QStringLiteral("个人项目"), 2);
    }
    QTreeWidgetItem *query = addNode(nullptr, QStringLiteral("成绩查询"), 1);
    addNode(query, QStringLiteral("比赛成绩"), 2);
    addNode(query, QStringLiteral("团体总分"), 2);
    FM_TreeView->expandAll();
    FM_TreeView->setUpdatesEnabled(true);
    // If the open area's node is no longer in the tree, nothing is selected.
    selectArea(m_module);
}

void Tkvlmgr_FM::selectArea(int module)
{
    const QSignalBlocker block(FM_TreeView);
    QTreeWidgetItem *node = nullptr;
    // Module 0 stops the loop at once, so nothing is selected; only child nodes count, and the
    // last match wins.
    for (QTreeWidgetItemIterator it(FM_TreeView); *it && module; ++it) {
        if ((*it)->parent() && moduleOf((*it)->text(0)) == module)
            node = *it;
    }
    FM_TreeView->setCurrentItem(node);
    if (!node)
        FM_TreeView->clearSelection();
}

void Tkvlmgr_FM::FM_TreeViewChange(QTreeWidgetItem *current)
{
    if (!current)
        return;
    // A group node only shows the welcome page; the loaded plug-in is not closed.
    if (!current->parent()) {
        FM_PageControl->setActivePage(fm_hy_Sheet); // the open plug-in stays loaded
        return;
    }
    // A leaf whose caption names no area is ignored.
    if (const int module = moduleOf(current->text(0)))
        Do_Show_fm(module);
}

bool Tkvlmgr_FM::Do_Show_fm(int module)
{
    // The open form is asked first: the loading page never covers a form that may stay.
    if (!FMEixt()) {
        // The tree goes back to the area that is still open.
        selectArea(m_module);
        // A click on another node goes on selecting it once this returns: undone after it.
        kvl::ServerWait::later(this, [this] { selectArea(m_module); });
        return false;
    }
    FM_PageControl->setActivePage(TS_Sheet);
    // The paint is forced now because loading the library holds the event loop until show returns.
    repaint(); // the loading page shows while the library loads
    const QString library = libraryOf(module);
    // For a module outside 1 to 5 the loading page stays up with nothing loaded, and m_module is
    // already 0 from FMEixt.
    if (library.isEmpty())
        return true;
    m_module = module;
    selectArea(module); // also when the ribbon chose it
    const PluginHost::Outcome outcome = m_plugin.show(
        library, fm_Sheet, {m_app, G_ComIF.get(), G_ADODataIF.get(), G_UniDataIF.get()});
    // EntryMissing and Opened both switch to the parameters page; m_module keeps the new area in
    // every case.
    if (outcome == PluginHost::Outcome::NotLoaded || outcome == PluginHost::Outcome::OpenFailed)
        return true; // the loading page stays
    FM_PageControl->setActivePage(fm_Sheet);
    return true;
}

bool Tkvlmgr_FM::FMEixt()
{
    // While the form stays, m_module keeps its area, so selectArea can return the tree to it.
    if (!m_plugin.close())
        return false;
    m_module = 0;
    return true;
}

void Tkvlmgr_FM::fm_SheetResize()
{
    // Runs when the parameters page is resized; PluginHost::resize does nothing when no library is
    // loaded.
    m_plugin.resize();
}

} // namespace kvl
