/*
 * Hosts the documents page: a button row above a splitter that holds the server's folder tree and
 * a document viewer. FormShow reads the FTP account and settings, then builds the tree on the next
 * event-loop turn through handle, which lets one handler run at a time. RefreshTree connects,
 * lists folders recursively through LoadFtpDir, and reopens the folders that were open before. The
 * buttons create folders, upload, download and delete on the selected node. Each first resolves
 * the selection into S_SQL through ResolveSelection and refuses names the connection's code page
 * cannot carry. Server failures raise runtime_error carrying the operator's text, and the handlers
 * run inside kvl::plugin::guarded.
 */
#include "meetdocs_Form.h"

#include "DocumentViewer.h"
#include "ErrorBox.h"
#include "F_Common.h"
#include "FtpClient.h"
#include "FtpMessages.h"
#include "FtpNames.h"
#include "SkinFont.h"
#include "TreeImages.h"
#include "WaitPicture.h"
#include "commatext.h"
#include "commonsettings.h"
#include "dialogs.h"
#include "skincontroller.h"
#include "stylecontroller.h"
#include "utf16text.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

using kvl::u16;
using kvl::plugin::fromServiceText;
using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;
using meetdocs::DocumentViewer;
using meetdocs::FtpAction;
using meetdocs::FtpClient;

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Marks a handler as running for its whole length, also when it raises.
class BusyScope
{
public:
    // The flag's earlier value is saved and restored rather than cleared, so a nested scope leaves
    // an outer handler still marked busy.
    explicit BusyScope(bool &flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~BusyScope() { m_flag = m_was; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool &m_flag;
    bool m_was;
};

// nodeValue returns this for a node that is not a TNodeItem, so callers always get a reference to
// a living value.
const TNodeValue noValue{};

} // namespace

QString ListItemOrEmpty(int index, const QStringList &list)
{
    // A negative or too-large index gives an empty string; for example, a parameter text with only
    // two parts leaves the password empty.
    return index >= 0 && index < list.size() ? list.at(index) : QString();
}

bool DeleteDirectory(const QString &path)
{
    // Relative paths and paths longer than 254 characters are refused before anything is removed.
    if (path.size() > 254 || !QDir::isAbsolutePath(path))
        return false;
    const QString clean = QDir::cleanPath(path);
    // Example: "/tmp/.." cleans to "/" and is refused; QDir::isRoot also refuses a drive root.
    if (clean == QDir::rootPath() || QDir(clean).isRoot())
        return false;
    QDir dir(clean);
    // Returns false for a missing folder as well as for a failed removal.
    return dir.exists() && dir.removeRecursively();
}

Tmeetdocs_FM::Tmeetdocs_FM(QWidget *page) : PluginForm(page)
{
    setObjectName(QStringLiteral("meetdocs_FM"));
    FM_Style = new kvl::StyleController(this);
    FM_Style->setObjectName(QStringLiteral("FM_Style"));
    SkinController = new kvl::SkinController(this, this);
    SkinController->setObjectName(QStringLiteral("SkinController"));

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("topBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    XJML_Button = button(bar, "XJML_Button", QStringLiteral("新建目录"));
    SCWJ_Button = button(bar, "SCWJ_Button", QStringLiteral("上传"));
    XZWJ_Button = button(bar, "XZWJ_Button", QStringLiteral("下载"));
    cpmc_CB = new QCheckBox(QStringLiteral(" 显示文档"), bar);
    cpmc_CB->setObjectName(QStringLiteral("cpmc_CB"));
    SC_Button = button(bar, "SC_Button", QStringLiteral("删除"));
    SC_Button->hide();
    SC_Button->setEnabled(false);
    for (QWidget *w : {static_cast<QWidget *>(XJML_Button), static_cast<QWidget *>(SCWJ_Button),
                       static_cast<QWidget *>(XZWJ_Button), static_cast<QWidget *>(cpmc_CB),
                       static_cast<QWidget *>(SC_Button)})
        row->addWidget(w);
    row->addStretch();

    Main_cxSplitter = new QSplitter(Qt::Horizontal, this);
    Main_cxSplitter->setObjectName(QStringLiteral("Main_cxSplitter"));
    Main_cxSplitter->setChildrenCollapsible(false);
    Directory_TreeView = new QTreeWidget(Main_cxSplitter);
    Directory_TreeView->setObjectName(QStringLiteral("Directory_TreeView"));
    Directory_TreeView->setHeaderHidden(true);
    Directory_TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Directory_TreeView->setMinimumWidth(50);
    // Deep or long names scroll sideways instead of ending in "…" where the viewer narrows
    // the tree.
    Directory_TreeView->setTextElideMode(Qt::ElideNone);
    Directory_TreeView->header()->setStretchLastSection(false);
    // With its only column sized to its contents and not stretched, a wide name makes the column
    // wider than the view, and that brings the horizontal scroll bar.
    Directory_TreeView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    Directory_TreeView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    NR_Browser = new DocumentViewer(Main_cxSplitter);
    NR_Browser->setObjectName(QStringLiteral("NR_Browser"));
    Main_cxSplitter->addWidget(Directory_TreeView);
    Main_cxSplitter->addWidget(NR_Browser);
    // Only the viewer grows with the splitter; the tree's width is set explicitly through
    // layOutSplitter.
    Main_cxSplitter->setStretchFactor(1, 1);
    // Over the tree, not in it: the tree's updates are off while it is built, and a child of
    // it would not be painted then.
    TreeImage = new meetdocs::WaitPicture(this);
    TreeImage->setObjectName(QStringLiteral("TreeImage"));
    TreeImage->hide();

    // Read elsewhere by index: 0 is the open folder, 1 the closed folder and 2 the file, so this
    // order must stay as it is.
    BP_SmallImages = {meetdocs::treeImage(meetdocs::TreeImageKind::OpenFolder),
                      meetdocs::treeImage(meetdocs::TreeImageKind::ClosedFolder),
                      meetdocs::treeImage(meetdocs::TreeImageKind::File)};
    IdFTP1 = std::make_unique<FtpClient>();

    // The splitter spans the form less 15, the tree's width with the viewer off.
    auto *layout = new QVBoxLayout(this);
    // These margins add up to the 15 that resizeEvent and Directory_TreeViewChange subtract to
    // give the tree the splitter's whole width.
    layout->setContentsMargins(5, 5, 10, 5);
    layout->addWidget(bar);
    layout->addWidget(Main_cxSplitter, 1);

    // The host resizes the documents plug-in only with its main window, so the form follows
    // its page itself: the page is still small when the form opens in it.
    if (page)
        page->installEventFilter(this);

    connect(XJML_Button, &QPushButton::clicked, this, [this] { XJML_ButtonClick(); });
    connect(SCWJ_Button, &QPushButton::clicked, this, [this] { SCWJ_ButtonClick(); });
    connect(XZWJ_Button, &QPushButton::clicked, this, [this] { XZWJ_ButtonClick(); });
    connect(SC_Button, &QPushButton::clicked, this, [this] { SC_ButtonClick(); });
    // When this fires during a rebuild running under handle, Directory_TreeViewChange sees m_busy
    // and does nothing, which is why RefreshTree hides the viewer itself.
    connect(Directory_TreeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { Directory_TreeViewChange(node); });
    connect(Directory_TreeView, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *node) { Directory_TreeViewExpanding(node); });
    connect(Directory_TreeView, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem *node) { Directory_TreeViewCollapsing(node); });
}

Tmeetdocs_FM::~Tmeetdocs_FM() = default;

void Tmeetdocs_FM::FormCreate()
{
    // Clears the account and state so the form starts unconnected; readParameters fills them in
    // when the form is shown.
    S_SQL.clear();
    S_FTPIP.clear();
    S_FTPUSER.clear();
    S_FTPPSW.clear();
    SQLStrs.clear();
    FTPCS_OK = false;
    FTPConnected = false;
    // A skin package that cannot be read is reported once the fonts are set.
    std::exception_ptr skinError;
    // The exception is captured rather than allowed to leave, so the font calls below still run.
    try {
        kvl::plugin::LoadFormSkin(*SkinController);
    } catch (...) {
        skinError = std::current_exception();
    }
    kvl::plugin::ApplySkinFont(FM_Style, 1);
    for (QPushButton *b : {XJML_Button, SC_Button, SCWJ_Button, XZWJ_Button})
        kvl::plugin::ApplySkinFont(b, 2);
    if (skinError)
        std::rethrow_exception(skinError);
}

void Tmeetdocs_FM::readParameters()
{
    // The row is chosen by the unit id from G_ComIF, and the field is passed through MStrToStr
    // before being split on commas.
    const QString where = QStringLiteral("FN_ID = %1").arg(G_ComIF->GetSYDWID());
    QString value = fromServiceText(G_UniDataIF->GetFieldV(u"sydwid", u"FC_FTPCS", u16(where)));
    value = fromServiceText(G_ComIF->MStrToStr(u16(value), 2));
    SQLStrs = kvl::splitCommaText(value);
    // Blanks this copy of the decoded text once its parts have been taken.
    value.fill(QLatin1Char(' '));
    S_FTPIP = ListItemOrEmpty(0, SQLStrs);
    S_FTPUSER = ListItemOrEmpty(1, SQLStrs);
    S_FTPPSW = ListItemOrEmpty(2, SQLStrs);
    // Address, user and password must all be present; without them ConnectFtp returns false at
    // once and the tree stays empty.
    FTPCS_OK = !S_FTPIP.isEmpty() && !S_FTPUSER.isEmpty() && !S_FTPPSW.isEmpty();
    const kvl::CommonSettings settings = kvl::CommonSettings::load(
        fromServiceText(G_ComIF->Getstring(2)) + QStringLiteral("kvlsys.ini"));
    // The port and the viewer's code page come from kvlsys.ini under the prefix that Getstring(2)
    // returns.
    ftpPort = settings.ftpPort;
    NR_Browser->setAnsiCodePage(settings.ansiCodePage);
}

void Tmeetdocs_FM::FormShow()
{
    readParameters();
    // The timer runs from here on, but the picture paints only while it is shown.
    TreeImage->start(100);
    // The host shows the page once the plug-in is open: the tree is built after that, so the
    // page and the turning picture are there at once, even before a slow server answers.
    showWaitPicture();
    // Set before the timer is queued, so handle drops a click that arrives before the first build
    // instead of running it alongside.
    m_treePending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, because otherwise handle would refuse the very build it was waiting for.
        m_treePending = false;
        handle([this] { RefreshTree(); });
    });
}

void Tmeetdocs_FM::FormClose()
{
    // Drops the split parameter parts; the S_FTP fields stay until FormCreate clears them.
    SQLStrs.clear();
}

void Tmeetdocs_FM::handle(const std::function<void()> &handler)
{
    // A click made while another handler runs, or before the first build, is ignored rather than
    // queued.
    if (m_busy || m_treePending)
        return;
    BusyScope scope(m_busy);
    kvl::plugin::guarded(handler);
}

QString Tmeetdocs_FM::failureText(FtpAction action, const QString &target) const
{
    // Reads the client's last failure and reply, so this must come right after the failing call
    // and before any other request.
    return meetdocs::failureMessage(action, target, IdFTP1->host(), IdFTP1->failure(),
                                    IdFTP1->serverReply());
}

void Tmeetdocs_FM::fail(FtpAction action, const QString &target)
{
    // Always throws; ConnectFtp and LoadFtpDir rely on this in switch cases that have no break
    // after the call.
    throw std::runtime_error(failureText(action, target).toStdString());
}

bool Tmeetdocs_FM::refuseUnsendable(FtpAction action, const QString &name)
{
    // An empty result means there is nothing to refuse; otherwise the operator is told, and
    // returning true stops the caller.
    const QString outside = IdFTP1->charactersOutside(name);
    if (outside.isEmpty())
        return false;
    message(meetdocs::unsendableMessage(action, name, outside, IdFTP1->nameEncoding()));
    return true;
}

void Tmeetdocs_FM::message(const QString &text)
{
    G_ComIF->DIS_Message(u16(text));
}

const TNodeValue &Tmeetdocs_FM::nodeValue(const QTreeWidgetItem *node)
{
    // A node that is not a TNodeItem reads as noValue instead of failing.
    const auto *item = dynamic_cast<const TNodeItem *>(node);
    return item ? item->value() : noValue;
}

bool Tmeetdocs_FM::ConnectFtp()
{
    if (!FTPCS_OK)
        return false;
    // An open client is not opened again: ensureOpen must succeed, or a log-in error is raised.
    if (IdFTP1->isOpen()) {
        if (!IdFTP1->ensureOpen())
            fail(FtpAction::LogIn, QString());
        return true;
    }
    // Reset before opening, so a refused or root-denied open leaves it false.
    FTPConnected = false;
    FtpClient::Account account;
    account.host = S_FTPIP;
    account.port = ftpPort;
    account.user = S_FTPUSER;
    account.password = S_FTPPSW;
    // The code page is read from kvlsys.ini again at each open, separately from readParameters.
    account.ansiCodePage = kvl::CommonSettings::load(fromServiceText(G_ComIF->Getstring(2)) +
                                                     QStringLiteral("kvlsys.ini"))
                               .ansiCodePage;
    switch (IdFTP1->open(account)) {
    // fail throws, so this case never falls through into RootDenied.
    case FtpClient::OpenResult::Refused:
        fail(FtpAction::LogIn, QString());
    // Connected but unable to use the root: returns false with no error, and RefreshTree then
    // builds no root node.
    case FtpClient::OpenResult::RootDenied:
        break;
    case FtpClient::OpenResult::Ready:
        FTPConnected = true;
        break;
    }
    return FTPConnected;
}

bool Tmeetdocs_FM::ChangeFtpDir(const QString &path)
{
    // Returns false without trying when the client is closed.
    return IdFTP1->isOpen() && IdFTP1->changeDir(path);
}

void Tmeetdocs_FM::placeWaitPicture()
{
    // The tree's rectangle is taken in the form's coordinates because the picture is a child of
    // the form.
    const QRect room(Directory_TreeView->mapTo(this, QPoint(0, 0)), Directory_TreeView->size());
    // Example: a 300 by 400 tree at (5, 40) has its centre at (154, 239), so the 36-pixel picture
    // moves to (136, 221).
    TreeImage->move(room.center() - QPoint(TreeImage->width() / 2, TreeImage->height() / 2));
}

void Tmeetdocs_FM::showWaitPicture()
{
    placeWaitPicture();
    TreeImage->show();
    // raise keeps the picture above its sibling widgets.
    TreeImage->raise();
}

bool Tmeetdocs_FM::RefreshTree()
{
    showWaitPicture();
    // repaint paints at once because the rebuild below blocks the event loop, and a scheduled
    // update would only arrive after it.
    TreeImage->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Directory_TreeView->setUpdatesEnabled(false);
    // These counters cover the whole rebuild: LoadFtpDir adds to them at every level.
    m_entries = 0;
    m_incomplete = false;
    bool done = false;
    try {
        // The folders the user had open are opened again, so a rebuild keeps the place.
        const QSet<QString> open = expandedFolders();
        Directory_TreeView->clear();
        // The selection went with the nodes: as for a change to no node.
        HideBrowser();
        if (ConnectFtp()) {
            // The root's node value is 0 with path "/"; folderKey and expandFolders recognise the
            // root by that 0.
            auto *root = new TNodeItem(QStringLiteral("运动会文档"), {0, QStringLiteral("/")});
            root->setIcon(0, BP_SmallImages.at(1));
            Directory_TreeView->addTopLevelItem(root);
            // The guard also reopens folders when LoadFtpDir throws part way, so the nodes built
            // so far come back open.
            const auto reopen = qScopeGuard([&] { expandFolders(root, open); });
            LoadFtpDir(QStringLiteral("/"), root);
        }
        // Set only when nothing was thrown, including when no connection was made.
        done = true;
    } catch (...) {
        // The tree keeps what was built; the picture goes, or it would turn on for ever.
        Directory_TreeView->setUpdatesEnabled(true);
        QApplication::restoreOverrideCursor();
        TreeImage->hide();
        throw;
    }
    Directory_TreeView->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    TreeImage->hide();
    // Shown only after the picture is gone and updates are back on, so the box appears over the
    // finished tree.
    if (m_incomplete)
        message(QStringLiteral("文档太多或目录层次太深，目录树未能全部列出！"));
    return done;
}

namespace {

QString folderKey(const QTreeWidgetItem *node)
{
    const TNodeValue &v = Tmeetdocs_FM::nodeValue(node);
    // The root's key is "/"; any other node joins its holder's path with its name, so holder "/a"
    // and name "b" give "/a/b".
    return v.N1 == 0 ? QStringLiteral("/") : meetdocs::joinFtpPath(v.N2, node->text(0));
}

void collectExpanded(const QTreeWidgetItem *node, QSet<QString> &keys)
{
    // Collapsed nodes are searched too, so an open folder inside a closed one is still remembered.
    if (node->isExpanded())
        keys.insert(folderKey(node));
    for (int i = 0; i < node->childCount(); ++i)
        collectExpanded(node->child(i), keys);
}

} // namespace

QSet<QString> Tmeetdocs_FM::expandedFolders() const
{
    QSet<QString> keys;
    for (int i = 0; i < Directory_TreeView->topLevelItemCount(); ++i)
        collectExpanded(Directory_TreeView->topLevelItem(i), keys);
    return keys;
}

void Tmeetdocs_FM::expandFolders(QTreeWidgetItem *node, const QSet<QString> &keys)
{
    // The root is always opened, and other nodes only when their path was open before. A folder
    // renamed on the server stays closed.
    if (nodeValue(node).N1 == 0 || keys.contains(folderKey(node)))
        node->setExpanded(true);
    for (int i = 0; i < node->childCount(); ++i)
        expandFolders(node->child(i), keys);
}

bool Tmeetdocs_FM::LoadFtpDir(const QString &path, QTreeWidgetItem *parent, int depth)
{
    QStringList details, names;
    // NotEntered returns false with no error, and the folder's node stays empty.
    switch (IdFTP1->listFolder(path, details, names)) {
    case FtpClient::FolderListing::NotEntered:
        return false;
    case FtpClient::FolderListing::Failed:
        // fail throws before Attach exists, so this folder's node gets no children.
        fail(FtpAction::List, path);
    case FtpClient::FolderListing::Listed:
        break;
    }
    // The folder's nodes join the tree at once: one insertion instead of one per entry. What
    // was built stays when a listing below fails.
    QList<QTreeWidgetItem *> nodes;
    // The destructor runs on every exit, including the early return at the entry limit and a throw
    // from a deeper listing, so the nodes made here reach the tree.
    struct Attach
    {
        QTreeWidgetItem *parent;
        QList<QTreeWidgetItem *> &nodes;
        ~Attach() { parent->addChildren(nodes); }
    } attach{parent, nodes};
    // Entries keep the detailed listing's order; names that no line matched are missing.
    for (const meetdocs::ListedEntry &entry : meetdocs::pairListing(details, names)) {
        const QString &name = entry.name;
        // A name that could leave its folder is never shown, so nothing acts on it.
        if (!meetdocs::isPlainName(name))
            continue;
        // Checked before a node is made, so the tree never holds more than MaxEntries entries.
        // Callers ignore the return value, so each enclosing folder also stops at its next entry.
        if (m_entries >= MaxEntries) {
            m_incomplete = true;
            return true;
        }
        ++m_entries;
        // The node value is 1 for a folder and 2 for a file, together with the holding folder's
        // path.
        auto *node = new TNodeItem(name, {entry.folder ? 1 : 2, path});
        node->setIcon(0, BP_SmallImages.at(entry.folder ? 1 : 2));
        nodes.append(node);
        if (!entry.folder)
            continue;
        // A folder whose listing would go past MaxDepth is still shown but not listed, so it
        // appears empty.
        if (depth + 1 > MaxDepth) {
            m_incomplete = true;
            continue;
        }
        // The walk is depth first: a subfolder's whole subtree is listed before this folder's next
        // entry.
        LoadFtpDir(meetdocs::joinFtpPath(path, name), node, depth + 1);
    }
    return true;
}

// Expanding the whole tree reaches files as well; they keep the file's image.
void Tmeetdocs_FM::Directory_TreeViewExpanding(QTreeWidgetItem *node)
{
    // Only node value 2 marks a file; the root (0) and folders (1) switch to the open image.
    if (nodeValue(node).N1 != 2)
        node->setIcon(0, BP_SmallImages.at(0));
}

void Tmeetdocs_FM::Directory_TreeViewCollapsing(QTreeWidgetItem *node)
{
    // The root and folders go back to the closed image at index 1.
    if (nodeValue(node).N1 != 2)
        node->setIcon(0, BP_SmallImages.at(1));
}

bool Tmeetdocs_FM::HideBrowser()
{
    if (NR_Browser->Busy())
        NR_Browser->Stop();
    NR_Browser->Blank();
    NR_Browser->hide();
    return true;
}

void Tmeetdocs_FM::setTreeWidth(int width)
{
    // Only stored here; it takes effect at the next layOutSplitter.
    m_treeWidth = width;
}

void Tmeetdocs_FM::layOutSplitter()
{
    // The splitter takes a shown or hidden viewer into account only on its next layout.
    QCoreApplication::sendPostedEvents(Main_cxSplitter, QEvent::LayoutRequest);
    const int total = Main_cxSplitter->width();
    // Example: a splitter 800 wide with the tree at 200 gives sizes 200 and 600. With the viewer
    // hidden the tree gets width() - 15, which is the splitter's whole width.
    Main_cxSplitter->setSizes({m_treeWidth, std::max(0, total - m_treeWidth)});
    if (QLayout *l = layout())
        l->activate();
}

bool Tmeetdocs_FM::eventFilter(QObject *watched, QEvent *event)
{
    // Only the host page's resizes are acted on, through ResizeForm; every event still goes on to
    // PluginForm.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        ResizeForm();
    return PluginForm::eventFilter(watched, event);
}

void Tmeetdocs_FM::resizeEvent(QResizeEvent *event)
{
    PluginForm::resizeEvent(event);
    // While the viewer is hidden the tree follows the form's width; while it is shown the tree
    // keeps its width.
    if (NR_Browser->isHidden())
        setTreeWidth(width() - 15);
    layOutSplitter();
    placeWaitPicture();
}

void Tmeetdocs_FM::Directory_TreeViewChange(QTreeWidgetItem *node)
{
    // Uses its own busy guard instead of handle, so a change during a running handler is ignored
    // but m_treePending is not checked.
    if (m_busy)
        return;
    BusyScope scope(m_busy);
    kvl::plugin::guarded([this, node] {
        // Hidden first on every change, so a node that cannot be shown leaves the viewer empty.
        HideBrowser();
        if (!node)
            return;
        // With the show-documents box off or no account, the tree takes the splitter's whole
        // width.
        if (cpmc_CB->isChecked() && FTPCS_OK) {
            NR_Browser->show();
            // Example: a form 900 wide with the tree at 850: since 850 > 800, the tree narrows to
            // 200 and the viewer gets the rest.
            if (m_treeWidth > width() - 100)
                setTreeWidth(200);
            const TNodeValue &value = nodeValue(node);
            if (value.N1 == 2) {
                QString local;
                // refuseUnsendable needs the open connection, so ConnectFtp comes first. A refused
                // name or a folder that cannot be entered leaves local empty, so nothing is shown.
                if (ConnectFtp() && !refuseUnsendable(FtpAction::View, node->text(0)) &&
                    ChangeFtpDir(value.N2)) {
                    // The folder from Getstring(18) is removed and the one from Getstring(19) is
                    // created, and the file is fetched into the latter.
                    DeleteDirectory(fromServiceText(G_ComIF->Getstring(18)));
                    const QString folder = fromServiceText(G_ComIF->Getstring(19));
                    QDir().mkpath(folder);
                    local = folder + node->text(0);
                    // A path that does not lie directly in the folder leaves local empty: nothing
                    // is fetched or shown, and no error is raised.
                    if (!meetdocs::liesInside(folder, local))
                        local.clear();
                    else if (!IdFTP1->download(node->text(0), local))
                        fail(FtpAction::View, meetdocs::joinFtpPath(value.N2, node->text(0)));
                }
                // Opens the viewer only on a file that exists on disk.
                if (!local.isEmpty() && QFileInfo::exists(local))
                    NR_Browser->Navigate(local);
            }
        } else {
            setTreeWidth(width() - 15);
        }
        // Reached only for a non-null node, after the viewer's state has been set.
        layOutSplitter();
    });
}

bool Tmeetdocs_FM::ResolveSelection(int kind)
{
    QTreeWidgetItem *node = Directory_TreeView->currentItem();
    // With no connection or no selection the caller does nothing further.
    if (!ConnectFtp() || !node)
        return false;
    // I_FileType ends as the value of the node finally used, which for kind 1 may be the file's
    // parent.
    I_FileType = nodeValue(node).N1;
    switch (kind) {
    case 1: {
        // Kind 1 means a target folder: a selected file stands for its folder, so file "b.doc" in
        // folder "a" under "/" gives "/a", and the root keeps "/".
        if (I_FileType == 2 && node->parent()) {
            node = node->parent();
            I_FileType = nodeValue(node).N1;
        }
        S_SQL = nodeValue(node).N2;
        // "/" joins on every server; a backslash only on some.
        if (I_FileType == 1)
            S_SQL = meetdocs::joinFtpPath(S_SQL, node->text(0));
        return true;
    }
    case 2: {
        const QString question = I_FileType == 2 ? QStringLiteral("确定删除选择的文件吗？")
                                                 : QStringLiteral("确定删除选择的目录吗？");
        // Kind 2 means delete. It asks first, and a "no" still returns true, so SC_ButtonClick
        // rebuilds the tree either way.
        if (G_ComIF->SCTS(u16(question))) {
            S_SQL = nodeValue(node).N2;
            // A holder that cannot be entered skips the delete without an error; the last argument
            // asks for a folder removal for anything but a file.
            if (ChangeFtpDir(S_SQL) && !IdFTP1->remove(S_SQL, node->text(0), I_FileType != 2))
                fail(FtpAction::Delete, meetdocs::joinFtpPath(S_SQL, node->text(0)));
        }
        return true;
    }
    case 3:
        // Kind 3 means download and accepts only a file: S_SQL ends as its bare name, with the
        // client already in its folder.
        if (I_FileType == 2) {
            S_SQL = nodeValue(node).N2;
            if (!ChangeFtpDir(S_SQL))
                return false;
            S_SQL = node->text(0);
            return true;
        }
        message(QStringLiteral("请选择要下载的文件！"));
        return false;
    default:
        // Any other kind resolves nothing but still counts as success.
        return true;
    }
}

void Tmeetdocs_FM::XJML_ButtonClick()
{
    handle([this] {
        const std::optional<QString> name = kvl::Dialogs::instance().inputText(
            QStringLiteral("请输入目录名"), QStringLiteral("请输入目录名："), QString(), false);
        // A cancelled prompt and an empty entry both end the handler without a message.
        if (!name || name->isEmpty())
            return;
        if (!meetdocs::isPlainName(*name)) {
            message(QStringLiteral("目录名不能是“.”或“..”，也不能含有 / \\ 或控制字符！"));
            return;
        }
        // The code page is the connection's: known once it is open.
        if (!ResolveSelection(1) || refuseUnsendable(FtpAction::NewFolder, *name) ||
            refuseUnsendable(FtpAction::List, S_SQL) || !ChangeFtpDir(S_SQL))
            return;
        // The target path went through the List check because it is made of names read from the
        // server; the error then names the joined path.
        if (!IdFTP1->makeDir(S_SQL, *name))
            fail(FtpAction::NewFolder, meetdocs::joinFtpPath(S_SQL, *name));
        // The rebuild runs inside this handler, under the same busy guard.
        RefreshTree();
    });
}

void Tmeetdocs_FM::SCWJ_ButtonClick()
{
    handle([this] {
        const QString file = kvl::Dialogs::instance().openFileName(QString(), QString(), QString());
        if (file.isEmpty())
            return;
        const QFileInfo info(file);
        if (!info.exists() || !info.isFile()) {
            message(QStringLiteral("文件不存在！"));
            return;
        }
        // The target folder is resolved, and the connection opened, before the name check below.
        if (!ResolveSelection(1))
            return;
        // Copied because the path is needed again after the upload and in the failure text.
        const QString target = S_SQL;
        if (!meetdocs::isPlainName(info.fileName())) {
            message(QStringLiteral("上传失败！文件名“%1”含有服务器上不能用的字符，请改名后再上传。")
                        .arg(info.fileName()));
            return;
        }
        if (refuseUnsendable(FtpAction::Upload, info.fileName()) ||
            refuseUnsendable(FtpAction::List, target) || !ChangeFtpDir(target))
            return;
        // The folder is entered again after the upload; failing to do so is reported as a failed
        // upload, and the tree is not rebuilt.
        if (!IdFTP1->upload(info.absoluteFilePath(), info.fileName()) || !ChangeFtpDir(target)) {
            QString text =
                failureText(FtpAction::Upload, meetdocs::joinFtpPath(target, info.fileName()));
            // partLeft names a leftover temporary file on the server, and it is added to the
            // operator's text.
            if (const QString part = IdFTP1->partLeft(); !part.isEmpty())
                text += QStringLiteral("服务器上可能还留着没传完的临时文件“%1”，没能删去；请在"
                                       "目录树里看看，有就删除它。")
                            .arg(part);
            // Reported through a box rather than thrown, so the handler ends without a rebuild.
            message(text);
            return;
        }
        message(QStringLiteral("上传完成！"));
        RefreshTree();
    });
}

void Tmeetdocs_FM::XZWJ_ButtonClick()
{
    handle([this] {
        if (!ResolveSelection(3))
            return;
        // S_SQL now holds the bare file name, and the client is in its folder.
        const QString name = S_SQL;
        if (refuseUnsendable(FtpAction::Download, name))
            return;
        // Read before the prompt; the download returns to this folder afterwards.
        const QString holder = nodeValue(Directory_TreeView->currentItem()).N2;
        const QString folder =
            kvl::Dialogs::instance().existingDirectory(QStringLiteral("请选择导出目录"), QString());
        if (folder.isEmpty())
            return;
        const QString local = QDir(folder).absoluteFilePath(name);
        // A name that would not land directly in the chosen folder raises an error instead of
        // writing anywhere.
        if (!meetdocs::liesInside(folder, local))
            throw std::runtime_error(
                QStringLiteral("下载的文件名无效：“%1”不能保存为本机文件。请与管理员联系给它改名。")
                    .arg(name)
                    .toStdString());
        // The prompt may have waited long enough for the server to drop the connection.
        if (!ConnectFtp() || !ChangeFtpDir(holder) || !IdFTP1->download(name, local))
            fail(FtpAction::Download, meetdocs::joinFtpPath(holder, name));
        // Reached only when connecting, entering the folder and downloading all succeeded.
        message(QStringLiteral("下载完成！"));
    });
}

void Tmeetdocs_FM::SC_ButtonClick()
{
    handle([this] {
        // ResolveSelection returns false only without a connection or a selection, and then the
        // tree is left as it is.
        if (ResolveSelection(2))
            RefreshTree();
    });
}
