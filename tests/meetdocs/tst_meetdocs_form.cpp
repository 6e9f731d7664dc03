// The documents form against real FTP servers on a loopback address and the real database:
// the tree in both listing styles, target folders, new folder, upload, download, the viewer,
// hostile names, limits, refused log-ins, incomplete parameters and Chinese names.

#include "CommonInterfaceRealization.h"
#include "DesktopOpener.h"
#include "DocumentViewer.h"
#include "F_Common.h"
#include "FtpClient.h"
#include "FtpNames.h"
#include "UniIterfaceRealization.h"
#include "WaitPicture.h"
#include "commonsettings.h"
#include "dialogs.h"
#include "ftpservers.h"
#include "meetdocs_Form.h"
#include "testdb.h"
#include "unistate.h"
#include "utf16text.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtEndian>
#include <QtTest>

#include <functional>
#include <memory>
#include <utility>

using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;
using meetdocs::DocumentViewer;

namespace {

// The organisation id given to SetSYDWID and written as FN_ID of the sydwid row.
constexpr qint64 Organisation = 1001;
// One loopback address for the servers, so socketsTo can pick the form's connections out of
// /proc/net/tcp by address and port.
const QString Host = QStringLiteral("127.0.0.61");
const QString User = QStringLiteral("docs");
const QString Password = QStringLiteral("Pw-7fx!q");

// Creates missing parent folders first; QVERIFY returns from this helper only, so a failed open
// records the failure while the caller carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, which the comparisons then report as a mismatch.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A real 40 by 30 PNG, so the viewer's picture detection gets valid data.
QByteArray pngBytes()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray pdfBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter p(&writer);
        p.drawText(100, 100, QStringLiteral("meet"));
    }
    return bytes;
}

// The sample tree: /a/x.doc, /a/b/c.txt, /top.txt, and documents of every kind in /kinds.
void fillSampleTree(const QString &root)
{
    writeFile(root + QStringLiteral("/a/x.doc"), QByteArray("\xd0\xcf\x11\xe0 word document"));
    writeFile(root + QStringLiteral("/a/b/c.txt"), "c");
    writeFile(root + QStringLiteral("/top.txt"), "top");
}

QStringList childTexts(const QTreeWidgetItem *node)
{
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

// Walks from the single top-level root by child text, one path part at a time; an empty path gives
// the root itself, a missing part gives nullptr, and of two children with the same text the first
// wins.
QTreeWidgetItem *findNode(QTreeWidget *tree, const QString &path)
{
    if (tree->topLevelItemCount() == 0)
        return nullptr;
    QTreeWidgetItem *node = tree->topLevelItem(0);
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; i < node->childCount() && !next; ++i) {
            if (node->child(i)->text(0) == part)
                next = node->child(i);
        }
        if (!next)
            return nullptr;
        node = next;
    }
    return node;
}

// Counts all descendants, not the node itself: the sample root with a, a/b, a/b/c.txt, a/x.doc and
// top.txt gives 5.
int countNodes(const QTreeWidgetItem *node)
{
    int n = node->childCount();
    for (int i = 0; i < node->childCount(); ++i)
        n += countNodes(node->child(i));
    return n;
}

// The sockets ("socket:[inode]") named in a text: a process's file descriptor links.
QSet<QString> socketsIn(const QString &text)
{
    static const QRegularExpression socket(QStringLiteral("socket:\\[[0-9]+\\]"));
    QSet<QString> found;
    for (auto it = socket.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured());
    return found;
}

// The sockets of this network namespace connected to host:port, from /proc/net/tcp (addresses
// in hex, the IPv4 address in host byte order).
QSet<QString> socketsTo(const QString &host, int port)
{
    const QHostAddress address(host);
    // /proc/net/tcp prints the remote end as eight hex digits of the address in host byte order
    // and four of the port, upper case; port 2121, for one, becomes 0849.
    const QString remote =
        QStringLiteral("%1:%2")
            .arg(qFromBigEndian(address.toIPv4Address()), 8, 16, QLatin1Char('0'))
            .arg(port, 4, 16, QLatin1Char('0'))
            .toUpper();
    QSet<QString> found;
    for (const QByteArray &line : readFile(QStringLiteral("/proc/net/tcp")).split('\n')) {
        const QStringList fields = QString::fromLatin1(line).simplified().split(u' ');
        // Field 2 is the remote end and field 9 the socket inode; the header line's field 2 never
        // matches, so it drops out.
        if (fields.size() > 9 && fields.at(2) == remote)
            found.insert(QStringLiteral("socket:[%1]").arg(fields.at(9)));
    }
    return found;
}

// Depth in levels below node: a leaf gives 0, and a root whose only child is an empty folder gives
// 1.
int depthOf(const QTreeWidgetItem *node)
{
    int deepest = 0;
    for (int i = 0; i < node->childCount(); ++i)
        deepest = std::max(deepest, 1 + depthOf(node->child(i)));
    return deepest;
}

// The dialog seam of the test with a hook that runs while a message box is up, as its own
// event loop would run the operator's clicks.
class BoxHook final : public kvl::Dialogs
{
public:
    // Installs itself as the dialog seam for its lifetime and puts the scripted answers back in
    // the destructor, so it must not outlive m_answers.
    explicit BoxHook(kvl::ScriptedDialogs &answers) : m_answers(answers)
    {
        kvl::Dialogs::install(this);
    }
    ~BoxHook() override { kvl::Dialogs::install(&m_answers); }
    Q_DISABLE_COPY_MOVE(BoxHook)

    std::function<void()> onMessage;

    void message(const QString &caption, const QString &text, Icon icon) override
    {
        // The message is recorded first, so a hook that closes the page still leaves the box in
        // the shown list.
        m_answers.message(caption, text, icon);
        if (onMessage)
            std::exchange(onMessage, nullptr)();
    }
    QMessageBox::StandardButton ask(const QString &caption, const QString &text, Icon icon,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override
    {
        return m_answers.ask(caption, text, icon, buttons, defaultButton);
    }
    QMessageBox::StandardButton askLabelled(const QString &caption, const QString &text, Icon icon,
                                            const LabelledButtons &buttons,
                                            QMessageBox::StandardButton defaultButton,
                                            QMessageBox::StandardButton escapeButton) override
    {
        return m_answers.askLabelled(caption, text, icon, buttons, defaultButton, escapeButton);
    }
    std::optional<QString> inputText(const QString &caption, const QString &label,
                                     const QString &text, bool password) override
    {
        return m_answers.inputText(caption, label, text, password);
    }
    QString openFileName(const QString &caption, const QString &dir, const QString &filter) override
    {
        return m_answers.openFileName(caption, dir, filter);
    }
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter) override
    {
        return m_answers.saveFileName(caption, dir, filter);
    }
    QString existingDirectory(const QString &caption, const QString &dir) override
    {
        return m_answers.existingDirectory(caption, dir);
    }

private:
    kvl::ScriptedDialogs &m_answers;
};

} // namespace

// QtTest suite driving Tmeetdocs_FM inside a bare page widget against the FtpServers kinds and a
// test database. initTestCase sets up the database, the server process and the shared global
// interfaces once; init clears the scripted dialog answers; each test opens its own form through
// openForm and cleanup destroys it with its page.
class MeetdocsForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void treeInEveryListingShape_data();
    void treeInEveryListingShape();
    void formFollowsItsPage();
    void targetFolders_data();
    void targetFolders();
    void uploadIntoTheSelectedFolder_data();
    void uploadIntoTheSelectedFolder();
    void uploadOfAMissingFileOrCancelled();
    void brokenUploadKeepsTheEarlierFile_data();
    void brokenUploadKeepsTheEarlierFile();
    void uploadReplacesTheEarlierFile_data();
    void uploadReplacesTheEarlierFile();
    void brokenDownloadKeepsTheEarlierFile();
    void downloadOfAFolderIsRefused();
    void downloadReplacesAnExistingFile();
    void failedDownloadKeepsTheExistingFile();
    void newFolder_data();
    void newFolder();
    void viewerOffDownloadsNothingAndWidensTheTree();
    void viewerShowsEachKind_data();
    void viewerShowsEachKind();
    void viewerLoadsNothingRemote();
    void hostileNamesWriteNothingOutside();
    void refusedLogIn();
    void incompleteParametersTryNoConnection_data();
    void incompleteParametersTryNoConnection();
    void chineseNamesRoundTrip_data();
    void chineseNamesRoundTrip();
    void namesTheCodePageCannotCarry_data();
    void namesTheCodePageCannotCarry();
    void serverNamesThatCouldNotBeRead();
    void limitsOfTheWalk();
    void droppedConnectionIsOpenedAgain();
    void oneConnectionForTheFormsLife();
    void secondActionWaitsWhileOneRuns();
    void closeDuringAListingIsNotLostForGood();
    void pageShowsAtOnceAndThePictureTurns();
    void commandsNameTheFullPath();
    void failuresSayInChineseWhatFailed_data();
    void failuresSayInChineseWhatFailed();
    void refusalsKeepTheServersWordsNotThePassword_data();
    void refusalsKeepTheServersWordsNotThePassword();
    void reconnectsInTheMiddleKeepTheEncoding_data();
    void reconnectsInTheMiddleKeepTheEncoding();
    void oneLogInAfterAnError();
    void openWithoutAProgramSaysSo_data();
    void openWithoutAProgramSaysSo();
    void treeScrollsSidewaysBesideTheViewer();

private:
    void setParameters(const QString &value, int port);
    void openForm(const QString &server = QStringLiteral("unix"));
    void waitForTheTree();
    void select(const QString &path);
    QStringList messages() const; // the texts of the message boxes shown

    kvltest::DbSettings m_settings;
    std::unique_ptr<kvltest::TestDb> m_db;
    std::unique_ptr<FtpServers> m_servers;
    // The program folder: System holds kvlsys.ini with the FTP port, and TempDir is where the
    // viewer puts what it fetches.
    std::unique_ptr<QTemporaryDir> m_program;
    std::unique_ptr<QWidget> m_page;
    // A child of m_page, so resetting m_page deletes it; it is set to nullptr alongside.
    Tmeetdocs_FM *m_form = nullptr;
    std::unique_ptr<kvl::ScriptedDialogs> m_dialogs;
    QString m_temp;
};

void MeetdocsForm::initTestCase()
{
    m_settings = kvltest::TestDb::freshDatabase(QStringLiteral("kvl_meetdocs_form"));
    m_db = std::make_unique<kvltest::TestDb>(m_settings.database);
    m_servers = std::make_unique<FtpServers>(Host, Password);
    // Each listed kind's folder gets the sample tree before any form connects; the tests add
    // further files themselves and remove them when done.
    for (const char *kind : {"unix", "msdos", "gbk", "hostile", "nofeat500", "nofeat502", "total",
                             "dots", "reversed", "slow"})
        fillSampleTree(m_servers->root(QLatin1String(kind)));
    m_program = std::make_unique<QTemporaryDir>();
    QDir(m_program->path()).mkpath(QStringLiteral("System"));
    G_ComIF = kvl::ComPtr<kvl::ComIF>(new kvl::TCommonData(kvl::CommonSettings::builtIn()));
    G_ComIF->SetSYDWID(Organisation);
    // The shared interface is pointed at the skin folder and colour, the System folder and the
    // temporary folder; 18 and 19 get the same folder without and with a trailing slash.
    G_ComIF->Setstring(
        kvl::u16(QString::fromUtf8(qgetenv("KVL_APP_DIR")) + QStringLiteral("/Skin/")), 17);
    G_ComIF->Setstring(u"Blue", 8);
    G_ComIF->Setstring(kvl::u16(m_program->path() + QStringLiteral("/System/")), 2);
    m_temp = m_program->path() + QStringLiteral("/TempDir");
    G_ComIF->Setstring(kvl::u16(m_temp), 18);
    G_ComIF->Setstring(kvl::u16(m_temp + QStringLiteral("/")), 19);
    G_UniDataIF = kvl::ComPtr<kvl::UniDataIF>(new kvl::TUniData);
    kvl::uniState().com = G_ComIF.get();
    // The database connection is opened once here and released in cleanupTestCase with UniFree.
    QVERIFY(kvl::ConnectUni(G_UniDataIF.get(),
                            {m_settings.host, m_settings.user, m_settings.password,
                             m_settings.database, QString::number(m_settings.port)}));
    m_dialogs = std::make_unique<kvl::ScriptedDialogs>();
}

void MeetdocsForm::cleanupTestCase()
{
    // The page with the form goes first, while the services and connection it may still use are
    // there; the server process and database go last.
    m_page.reset();
    m_dialogs.reset();
    G_UniDataIF->UniFree();
    kvl::uniState().com = nullptr;
    kvl::plugin::releaseServices();
    m_servers.reset();
    m_db.reset();
}

void MeetdocsForm::init()
{
    // Each test starts with no recorded boxes and no queued answers, inputs or file names.
    m_dialogs->clear();
    m_dialogs->answers.clear();
    m_dialogs->inputs.clear();
    m_dialogs->files.clear();
}

void MeetdocsForm::cleanup()
{
    // On failure every box shown is printed, since most checks only compare message lists.
    if (QTest::currentTestFailed()) {
        for (const auto &s : std::as_const(m_dialogs->shown))
            qWarning("shown %s [%s] %s", qPrintable(s.kind), qPrintable(s.caption),
                     qPrintable(s.text));
    }
    m_page.reset();
    m_form = nullptr;
}

// The organisation's row holds `value` scrambled as the system scrambles it; the settings
// file names the port.
void MeetdocsForm::setParameters(const QString &value, int port)
{
    // The table is emptied each time, so a null value leaves the organisation with no row at all.
    m_db->exec(QStringLiteral("DELETE FROM sydwid"));
    if (!value.isNull()) {
        // Scrambled with StrToMStr and the same 2 the demo test unscrambles with.
        const QString scrambled = kvl::fromU16(G_ComIF->StrToMStr(kvl::u16(value), 2));
        m_db->exec(QStringLiteral("INSERT INTO sydwid (FN_ID, FC_SYDW_MC, FC_FTPCS) VALUES (%1, "
                                  "'org', '%2')")
                       .arg(Organisation)
                       .arg(scrambled));
    }
    QFile ini(m_program->path() + QStringLiteral("/System/kvlsys.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Truncated and rewritten each time, so only the last port given counts.
    ini.write(QStringLiteral("[Ftp]\nPort=%1\n").arg(port).toUtf8());
}

void MeetdocsForm::openForm(const QString &server)
{
    // An empty server name skips setParameters, for tests that write their own parameters first;
    // the default opens the unix server.
    if (!server.isEmpty())
        setParameters(QStringLiteral("%1,%2,%3").arg(Host, User, Password),
                      m_servers->port(server));
    m_page = std::make_unique<QWidget>();
    m_page->resize(1000, 700);
    m_form = new Tmeetdocs_FM(m_page.get());
    // create, show and shown follow in this order, and the tree is built only after shown, so the
    // checks must wait for it.
    m_form->create();
    m_page->show();
    m_form->shown();
    waitForTheTree();
}

// The first tree build runs once the form is shown and the event loop turns.
void MeetdocsForm::waitForTheTree()
{
    // Up to 60 seconds, for the slow server kind; both the pending tree and the busy flag must
    // clear.
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->treePending() && !m_form->busy(), 60000);
}

void MeetdocsForm::select(const QString &path)
{
    QTreeWidgetItem *node = findNode(m_form->Directory_TreeView, path);
    // QVERIFY2 returns from select only; a missing node records a failure while the test goes on
    // with the old selection.
    QVERIFY2(node, qPrintable(path));
    m_form->Directory_TreeView->setCurrentItem(node);
}

QStringList MeetdocsForm::messages() const
{
    QStringList texts;
    for (const auto &s : std::as_const(m_dialogs->shown)) {
        if (s.kind == QLatin1String("message"))
            texts << s.text;
    }
    return texts;
}

void MeetdocsForm::treeInEveryListingShape_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("listOrder"); // the tree keeps the order of the detailed listing
    QTest::newRow("Unix-style lines") << "unix" << true;
    QTest::newRow("MS-DOS <DIR> lines") << "msdos" << true;
    QTest::newRow("a total line first") << "total" << true;
    QTest::newRow(". and .. listed") << "dots" << true;
    // Only this kind gives the children in the other order.
    QTest::newRow("LIST and NLST in other orders") << "reversed" << false;
    QTest::newRow("FEAT refused with 500") << "nofeat500" << true;
    QTest::newRow("FEAT refused with 502") << "nofeat502" << true;
}

void MeetdocsForm::treeInEveryListingShape()
{
    QFETCH(QString, server);
    QFETCH(bool, listOrder);
    openForm(server);
    // No box at all is allowed: any message means the listing was misread.
    QVERIFY2(m_dialogs->shown.isEmpty(), qPrintable(m_dialogs->shown.value(0).text));
    QTreeWidget *tree = m_form->Directory_TreeView;
    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("运动会文档"));
    // nodeValue holds the node's kind in N1 and the folder it sits in as N2; the root is kind 0 at
    // "/".
    QCOMPARE(Tmeetdocs_FM::nodeValue(root).N1, 0);
    QCOMPARE(Tmeetdocs_FM::nodeValue(root).N2, QStringLiteral("/"));
    QCOMPARE(childTexts(root),
             listOrder ? QStringList({"a", "top.txt"}) : QStringList({"top.txt", "a"}));
    struct Expected
    {
        const char *path;
        int kind;
        const char *holder;
        int image;
    };
    // Folders are kind 1 with image 1, files kind 2 with image 2, and holder is the folder each
    // entry lives in.
    const Expected expected[] = {{"a", 1, "/", 1},
                                 {"a/b", 1, "/a", 1},
                                 {"a/x.doc", 2, "/a", 2},
                                 {"a/b/c.txt", 2, "/a/b", 2},
                                 {"top.txt", 2, "/", 2}};
    for (const Expected &e : expected) {
        QTreeWidgetItem *node = findNode(tree, QLatin1String(e.path));
        QVERIFY2(node, e.path);
        QCOMPARE(Tmeetdocs_FM::nodeValue(node).N1, e.kind);
        QCOMPARE(Tmeetdocs_FM::nodeValue(node).N2, QLatin1String(e.holder));
        // The icon must be the form's own image, compared by cacheKey.
        QCOMPARE(node->icon(0).cacheKey(), m_form->BP_SmallImages.at(e.image).cacheKey());
    }
    QCOMPARE(childTexts(findNode(tree, QStringLiteral("a"))),
             listOrder ? QStringList({"b", "x.doc"}) : QStringList({"x.doc", "b"}));
    // The waiting picture is hidden once the tree is done.
    QVERIFY(m_form->TreeImage->isHidden());
    // Expanding shows the open folder, collapsing the closed one.
    QTreeWidgetItem *a = findNode(tree, QStringLiteral("a"));
    tree->expandItem(a);
    QCOMPARE(a->icon(0).cacheKey(), m_form->BP_SmallImages.at(0).cacheKey());
    tree->collapseItem(a);
    QCOMPARE(a->icon(0).cacheKey(), m_form->BP_SmallImages.at(1).cacheKey());
    // Expanding everything leaves the files' image alone.
    tree->expandAll();
    // expandAll must leave a file on image 2 while a, now expanded again, shows image 0.
    QCOMPARE(findNode(tree, QStringLiteral("a/x.doc"))->icon(0).cacheKey(),
             m_form->BP_SmallImages.at(2).cacheKey());
    QCOMPARE(a->icon(0).cacheKey(), m_form->BP_SmallImages.at(0).cacheKey());
}

void MeetdocsForm::formFollowsItsPage()
{
    openForm();
    m_page->resize(1200, 800);
    // processEvents lets the page's resize reach the form, which must then match the page exactly.
    QCoreApplication::processEvents();
    QCOMPARE(m_form->size(), QSize(1200, 800));
    m_page->resize(900, 600);
    QCoreApplication::processEvents();
    QCOMPARE(m_form->size(), QSize(900, 600));
}

void MeetdocsForm::targetFolders_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("kind");
    // A file targets its own folder and a folder targets itself; the kind is 0 only for the root
    // folder and 1 for any other.
    QTest::newRow("a file: its folder") << "a/x.doc"
                                        << "/a" << 1;
    QTest::newRow("a file under the root") << "top.txt"
                                           << "/" << 0;
    QTest::newRow("the root") << ""
                              << "/" << 0;
    QTest::newRow("a folder under the root") << "a"
                                             << "/a" << 1;
    QTest::newRow("a folder in a folder") << "a/b"
                                          << "/a/b" << 1;
}

void MeetdocsForm::targetFolders()
{
    QFETCH(QString, selected);
    QFETCH(QString, target);
    QFETCH(int, kind);
    openForm();
    select(selected);
    // ResolveSelection fills S_SQL with the target folder and I_FileType with its kind.
    QVERIFY(m_form->ResolveSelection(1));
    QCOMPARE(m_form->S_SQL, target);
    QCOMPARE(m_form->I_FileType, kind);
}

void MeetdocsForm::uploadIntoTheSelectedFolder_data()
{
    QTest::addColumn<QString>("server");
    QTest::newRow("Unix-style server") << "unix";
    QTest::newRow("MS-DOS-style server") << "msdos";
}

void MeetdocsForm::uploadIntoTheSelectedFolder()
{
    QFETCH(QString, server);
    openForm(server);
    QTemporaryDir local;
    const QString file = local.filePath(QStringLiteral("entries.txt"));
    writeFile(file, "entries of the meet\n");
    select(QStringLiteral("a/b"));
    // a is expanded after a/b is selected so the rebuild has an open folder to keep, while a/b
    // itself stays collapsed.
    findNode(m_form->Directory_TreeView, QStringLiteral("a"))->setExpanded(true);
    m_dialogs->files << file;
    // The checks follow the click with no wait, so the upload, its box and the tree rebuild must
    // all finish inside it.
    m_form->SCWJ_Button->click();
    // The rebuilt tree keeps the root and the folder the user had open.
    QVERIFY(m_form->Directory_TreeView->topLevelItem(0)->isExpanded());
    QVERIFY(findNode(m_form->Directory_TreeView, QStringLiteral("a"))->isExpanded());
    QVERIFY(!findNode(m_form->Directory_TreeView, QStringLiteral("a/b"))->isExpanded());
    QCOMPARE(messages(), QStringList({"上传完成！"}));
    QCOMPARE(readFile(m_servers->root(server) + QStringLiteral("/a/b/entries.txt")),
             QByteArray("entries of the meet\n"));
    QTreeWidgetItem *node = findNode(m_form->Directory_TreeView, QStringLiteral("a/b/entries.txt"));
    QVERIFY(node);
    QCOMPARE(Tmeetdocs_FM::nodeValue(node).N2, QStringLiteral("/a/b"));
    // Removed so later tests on this server find the sample tree unchanged.
    QFile::remove(m_servers->root(server) + QStringLiteral("/a/b/entries.txt"));
}

void MeetdocsForm::uploadOfAMissingFileOrCancelled()
{
    openForm();
    select(QStringLiteral("a"));
    // The scripted file dialog answers with a path that does not exist; the upload must stop with
    // a box before reaching the server.
    m_dialogs->files << QStringLiteral("/nonexistent/meet.txt");
    m_form->SCWJ_Button->click();
    QCOMPARE(messages(), QStringList({"文件不存在！"}));
    m_dialogs->clear();
    m_form->SCWJ_Button->click(); // cancelled: the empty answer
    // Only the open dialog was shown: with no file chosen nothing else happens.
    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(m_dialogs->shown.at(0).kind, QStringLiteral("open"));
    // Nothing landed on the server: a still holds only the sample entries.
    QCOMPARE(QDir(m_servers->root(QStringLiteral("unix")) + QStringLiteral("/a"))
                 .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList({"b", "x.doc"}));
}

// The server hangs up once 64 KiB of the 4 MiB have come: the earlier file of that name stays
// whole, and what arrived goes where the server still answers, or the box names it.
void MeetdocsForm::brokenUploadKeepsTheEarlierFile_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("partStays"); // the server refuses to delete the temporary file
    QTest::newRow("the part is deleted") << "cutmid" << false;
    QTest::newRow("the server keeps the part") << "cutmidkeep" << true;
}

void MeetdocsForm::brokenUploadKeepsTheEarlierFile()
{
    QFETCH(QString, server);
    QFETCH(bool, partStays);
    const QString root = m_servers->root(server);
    const QByteArray earlier("the earlier report, whole\n");
    // The earlier file is planted before the form opens, so the tree lists it and the upload
    // replaces an existing name.
    writeFile(root + QStringLiteral("/report.bin"), earlier);
    // The guard removes the file and the temporary part whatever the outcome, so the other case
    // starts clean.
    const auto tidy = qScopeGuard([&] {
        QFile::remove(root + QStringLiteral("/report.bin"));
        QFile::remove(root + QStringLiteral("/report.bin.kvlpart"));
    });
    openForm(server);
    QTemporaryDir local;
    // 4 MiB of data, far past the 64 KiB the server takes before hanging up.
    writeFile(local.filePath(QStringLiteral("report.bin")), QByteArray(4 << 20, 'n'));
    // An empty path selects the root, so the upload goes to /report.bin.
    select(QString());
    m_dialogs->files << local.filePath(QStringLiteral("report.bin"));
    m_form->SCWJ_Button->click();
    QCOMPARE(messages().size(), 1);
    const QString text = messages().at(0);
    QVERIFY2(text.startsWith(QStringLiteral("上传失败！文件“/report.bin”没有传上去")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("连接中断")), qPrintable(text));
    QCOMPARE(readFile(root + QStringLiteral("/report.bin")), earlier);
    // The part survives only on the server that refuses to delete it, and only then does the box
    // name it as not deleted.
    QCOMPARE(QFileInfo::exists(root + QStringLiteral("/report.bin.kvlpart")), partStays);
    QCOMPARE(text.contains(QStringLiteral("临时文件“/report.bin.kvlpart”，没能删去")), partStays);
}

// A good upload takes the earlier file's place, through the rename or, on a server without
// one, by the plain STOR; no temporary file stays.
void MeetdocsForm::uploadReplacesTheEarlierFile_data()
{
    QTest::addColumn<QString>("server");
    QTest::newRow("renamed over it") << "unix";
    QTest::newRow("a server without rename") << "norename";
}

void MeetdocsForm::uploadReplacesTheEarlierFile()
{
    QFETCH(QString, server);
    const QString root = m_servers->root(server);
    QDir(root).mkpath(QStringLiteral("u"));
    // 300 bytes of "o", longer than the 9 bytes of the new content, so a write over the old file
    // that did not truncate would leave a tail.
    writeFile(root + QStringLiteral("/u/名单.txt"), QByteArray(300, 'o'));
    const auto tidy = qScopeGuard([&] { QDir(root + QStringLiteral("/u")).removeRecursively(); });
    openForm(server);
    QTemporaryDir local;
    writeFile(local.filePath(QStringLiteral("名单.txt")), "new list\n");
    select(QStringLiteral("u"));
    m_dialogs->files << local.filePath(QStringLiteral("名单.txt"));
    m_form->SCWJ_Button->click();
    QCOMPARE(messages(), QStringList({"上传完成！"}));
    QCOMPARE(readFile(root + QStringLiteral("/u/名单.txt")), QByteArray("new list\n"));
    // The folder holds only the new file: no .kvlpart or other temporary name stays.
    QCOMPARE(QDir(root + QStringLiteral("/u")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList({"名单.txt"}));
}

// Half of the file comes, then the server hangs up: the local file of that name stays as it
// was, and nothing else is left beside it.
void MeetdocsForm::brokenDownloadKeepsTheEarlierFile()
{
    const QString root = m_servers->root(QStringLiteral("cutmid"));
    // 1 MiB on the server, so the hang-up comes well before the end.
    writeFile(root + QStringLiteral("/big.bin"), QByteArray(1 << 20, 's'));
    const auto tidy = qScopeGuard([&] { QFile::remove(root + QStringLiteral("/big.bin")); });
    openForm(QStringLiteral("cutmid"));
    QTemporaryDir local;
    // A local file of the same name and different content must come through untouched.
    writeFile(local.filePath(QStringLiteral("big.bin")), "kept");
    select(QStringLiteral("big.bin"));
    // The directory dialog's answer; the download goes into local under the server's file name.
    m_dialogs->files << local.path();
    m_form->XZWJ_Button->click();
    QCOMPARE(messages().size(), 1);
    QVERIFY2(messages().at(0).contains(QStringLiteral("本机原有的文件没有改动")),
             qPrintable(messages().at(0)));
    QCOMPARE(readFile(local.filePath(QStringLiteral("big.bin"))), QByteArray("kept"));
    // Hidden entries are listed too, so a dot-named partial file left behind would show up here.
    QCOMPARE(QDir(local.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList({"big.bin"}));
}

void MeetdocsForm::downloadOfAFolderIsRefused()
{
    openForm();
    // Both a folder and the root, an empty path, are refused with the same box before any
    // directory dialog, since that box is the first thing shown.
    for (const QString &path : {QStringLiteral("a"), QString()}) {
        m_dialogs->clear();
        select(path);
        m_form->XZWJ_Button->click();
        QCOMPARE(messages(), QStringList({"请选择要下载的文件！"}));
        QCOMPARE(m_dialogs->shown.at(0).kind, QStringLiteral("message"));
    }
}

void MeetdocsForm::downloadReplacesAnExistingFile()
{
    openForm();
    QTemporaryDir local;
    // Longer than the server's file: continuing it would keep its tail.
    writeFile(local.filePath(QStringLiteral("x.doc")), QByteArray(200, 'z'));
    select(QStringLiteral("a/x.doc"));
    m_dialogs->files << local.path();
    m_form->XZWJ_Button->click();
    // The directory choice comes first and the result message after it.
    QCOMPARE(m_dialogs->shown.at(0).kind, QStringLiteral("dir"));
    QCOMPARE(m_dialogs->shown.at(0).caption, QStringLiteral("请选择导出目录"));
    QCOMPARE(messages().last(), QStringLiteral("下载完成！"));
    QCOMPARE(readFile(local.filePath(QStringLiteral("x.doc"))),
             readFile(m_servers->root(QStringLiteral("unix")) + QStringLiteral("/a/x.doc")));
    QCOMPARE(QDir(local.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList({"x.doc"}));
}

void MeetdocsForm::failedDownloadKeepsTheExistingFile()
{
    const QString server = m_servers->root(QStringLiteral("unix")) + QStringLiteral("/gone.txt");
    writeFile(server, "gone");
    openForm();
    QTemporaryDir local;
    writeFile(local.filePath(QStringLiteral("gone.txt")), "kept");
    select(QStringLiteral("gone.txt"));
    // Removed after the listing, so the node is there to select.
    QFile::remove(server); // the RETR fails
    m_dialogs->files << local.path();
    m_form->XZWJ_Button->click();
    QCOMPARE(messages().size(), 1);
    // The failure is shown with the Critical icon.
    QCOMPARE(m_dialogs->shown.last().icon, kvl::Dialogs::Icon::Critical);
    QCOMPARE(readFile(local.filePath(QStringLiteral("gone.txt"))), QByteArray("kept"));
    QCOMPARE(QDir(local.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList({"gone.txt"}));
}

void MeetdocsForm::newFolder_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("created"); // empty: nothing created
    QTest::addColumn<QString>("shown");
    QTest::newRow("in the selected folder") << "a/b"
                                            << "新目录"
                                            << "a/b/新目录"
                                            << "";
    // A selected file puts the new folder beside it, in the file's own folder.
    QTest::newRow("beside the selected file") << "a/x.doc"
                                              << "报名"
                                              << "a/报名"
                                              << "";
    QTest::newRow("under the root") << ""
                                    << "总表"
                                    << "总表"
                                    << "";
    const QString refusal = QStringLiteral("目录名不能是“.”或“..”，也不能含有 / \\ 或控制字符！");
    QTest::newRow("a name with a slash") << "a"
                                         << "x/y"
                                         << "" << refusal;
    QTest::newRow("dot") << "a"
                         << "."
                         << "" << refusal;
    QTest::newRow("dot dot") << "a"
                             << ".."
                             << "" << refusal;
    // A null name makes the scripted input dialog return no value, as a cancel does: nothing is
    // created and no box shown.
    QTest::newRow("cancelled") << "a" << QString() << ""
                               << "";
}

void MeetdocsForm::newFolder()
{
    QFETCH(QString, selected);
    QFETCH(QString, name);
    QFETCH(QString, created);
    QFETCH(QString, shown);
    openForm();
    const QString root = m_servers->root(QStringLiteral("unix"));
    const auto before = countNodes(m_form->Directory_TreeView->topLevelItem(0));
    select(selected);
    // A null QString becomes an empty optional, which the form must take as a cancel rather than
    // as an empty name.
    m_dialogs->inputs << (name.isNull() ? std::optional<QString>() : std::optional<QString>(name));
    m_form->XJML_Button->click();
    QCOMPARE(m_dialogs->shown.at(0).caption, QStringLiteral("请输入目录名"));
    QCOMPARE(m_dialogs->shown.at(0).text, QStringLiteral("请输入目录名："));
    if (created.isEmpty()) {
        QCOMPARE(countNodes(m_form->Directory_TreeView->topLevelItem(0)), before);
        QCOMPARE(messages(), shown.isEmpty() ? QStringList() : QStringList{shown});
        // x is the first part of the name x/y: a slash taken as a path separator would have made
        // this folder.
        QVERIFY(!QFileInfo::exists(root + QStringLiteral("/x")));
        return;
    }
    QVERIFY(QFileInfo(root + QLatin1Char('/') + created).isDir());
    QTreeWidgetItem *node = findNode(m_form->Directory_TreeView, created);
    QVERIFY(node);
    // The new node is a folder, kind 1.
    QCOMPARE(Tmeetdocs_FM::nodeValue(node).N1, 1);
    QDir(root + QLatin1Char('/') + created).removeRecursively();
}

void MeetdocsForm::viewerOffDownloadsNothingAndWidensTheTree()
{
    openForm();
    // The temporary folder is deleted first, so any fetch at all would make it again.
    QDir(m_temp).removeRecursively();
    m_form->cpmc_CB->setChecked(false);
    select(QStringLiteral("a/x.doc"));
    QVERIFY(!QFileInfo::exists(m_temp));
    QVERIFY(m_form->NR_Browser->isHidden());
    // With the viewer hidden the tree takes the form's width less 15.
    QCOMPARE(m_form->Directory_TreeView->width(), m_form->width() - 15);
    // With the viewer on again, a tree that wide gives way to the viewer.
    m_form->cpmc_CB->setChecked(true);
    select(QStringLiteral("top.txt"));
    QVERIFY(!m_form->NR_Browser->isHidden());
    QCOMPARE(m_form->Directory_TreeView->width(), 200);
}

void MeetdocsForm::viewerShowsEachKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("offersOpen");
    using K = DocumentViewer::Kind;
    QTest::newRow("text in UTF-8")
        << "notes.txt" << QByteArray("报名须知") << int(K::Text) << "报名须知" << false;
    QTest::newRow("text in GBK") << "gbk.txt" << QByteArray("\xb1\xa8\xc3\xfb") << int(K::Text)
                                 << "报名" << false;
    // UTF-16LE with a byte-order mark and CRLF; the viewer must drop the CR, as the expected text
    // shows.
    QTest::newRow("text in UTF-16 with its byte-order mark")
        << "utf16.txt"
        << QByteArray(QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)(
               QStringLiteral("报名须知\r\n第二行")))
        << int(K::Text) << "报名须知\n第二行" << false;
    // The script must not run: the check below rejects any shown text containing "ran".
    QTest::newRow("HTML with a script")
        << "page.html"
        << QByteArray("<html><body><p>日程</p><script>document.write('ran')</script></body></html>")
        << int(K::Html) << "日程" << false;
    QTest::newRow("picture") << "logo.png" << pngBytes() << int(K::Picture) << "" << false;
    QTest::newRow("PDF") << "rules.pdf" << pdfBytes() << int(K::Pdf) << "" << false;
    // An office document gets the Notice view with its name and an open button, a program gets a
    // Notice without one, and a .pdf whose content is not a PDF falls back to a Notice with the
    // button.
    QTest::newRow("office document") << "form.doc" << QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1")
                                     << int(K::Notice) << "form.doc" << true;
    QTest::newRow("program") << "setup.exe" << QByteArray("MZ\x90\x00\x03\x00\x00\x00", 8)
                             << int(K::Notice) << "setup.exe" << false;
    QTest::newRow("a PDF that is none")
        << "fake.pdf" << QByteArray("not a pdf") << int(K::Notice) << "fake.pdf" << true;
}

void MeetdocsForm::viewerShowsEachKind()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(bool, offersOpen);
    const QString root = m_servers->root(QStringLiteral("unix"));
    writeFile(root + QStringLiteral("/kinds/") + name, content);
    openForm();
    // What the last view left is gone before the next one.
    writeFile(m_temp + QStringLiteral("/stale.txt"), "old");
    m_form->cpmc_CB->setChecked(true);
    select(QStringLiteral("kinds/") + name);
    QVERIFY2(messages().isEmpty(), qPrintable(messages().join(u'|')));
    // Only the selected file remains, so stale.txt was cleared and the download kept the server's
    // name.
    QCOMPARE(QDir(m_temp).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{name});
    QCOMPARE(readFile(m_temp + QLatin1Char('/') + name), content);
    QVERIFY(!m_form->NR_Browser->isHidden());
    QCOMPARE(int(m_form->NR_Browser->kind()), kind);
    QVERIFY(m_form->NR_Browser->shownText().contains(text));
    QVERIFY(!m_form->NR_Browser->shownText().contains(QStringLiteral("ran")));
    QCOMPARE(m_form->NR_Browser->offersOpen(), offersOpen);
    // A tree narrower than the form less 100 keeps its width.
    QCOMPARE(m_form->Directory_TreeView->width(), 241);
    // A folder leaves the viewer shown and blank.
    select(QStringLiteral("kinds"));
    QVERIFY(!m_form->NR_Browser->isHidden());
    // Selecting a folder keeps the viewer visible but blank.
    QCOMPARE(int(m_form->NR_Browser->kind()), int(DocumentViewer::Kind::Blank));
    QDir(root + QStringLiteral("/kinds")).removeRecursively();
}

void MeetdocsForm::viewerLoadsNothingRemote()
{
    QTcpServer remote;
    // A listener on the servers' address stands where the page's stylesheet and image point.
    QVERIFY(remote.listen(QHostAddress(Host)));
    const QByteArray page =
        QStringLiteral("<html><head><link rel=stylesheet href='http://%1:%2/s.css'></head>"
                       "<body><img src='http://%1:%2/p.png'><p>公告</p></body></html>")
            .arg(Host)
            .arg(remote.serverPort())
            .toUtf8();
    const QString root = m_servers->root(QStringLiteral("unix"));
    writeFile(root + QStringLiteral("/remote/notice.html"), page);
    openForm();
    m_form->cpmc_CB->setChecked(true);
    select(QStringLiteral("remote/notice.html"));
    QCOMPARE(int(m_form->NR_Browser->kind()), int(DocumentViewer::Kind::Html));
    QVERIFY(m_form->NR_Browser->shownText().contains(QStringLiteral("公告")));
    // 300 ms gives any fetch time to connect; none may.
    QTest::qWait(300);
    QVERIFY(!remote.hasPendingConnections());
    QDir(root + QStringLiteral("/remote")).removeRecursively();
}

void MeetdocsForm::hostileNamesWriteNothingOutside()
{
    QDir(m_temp).removeRecursively();
    // The program folder's entries before, so TempDir is the only new entry allowed afterwards.
    const QStringList before =
        QDir(m_program->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    openForm(QStringLiteral("hostile"));
    QTreeWidgetItem *root = m_form->Directory_TreeView->topLevelItem(0);
    QVERIFY(root);
    // Only the sample names reach the tree from the hostile server's listing.
    QCOMPARE(childTexts(root), QStringList({"a", "top.txt"}));
    QCOMPARE(childTexts(findNode(m_form->Directory_TreeView, QStringLiteral("a"))),
             QStringList({"b", "x.doc"}));
    m_form->cpmc_CB->setChecked(true);
    select(QStringLiteral("top.txt"));
    // The one file fetched lands in the temporary folder under its plain name.
    QCOMPARE(QDir(m_temp).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{"top.txt"});
    QCOMPARE(QDir(m_program->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             (QStringList(before) << "TempDir"));
}

void MeetdocsForm::refusedLogIn()
{
    setParameters(QStringLiteral("%1,%2,wrong-pass").arg(Host, User),
                  m_servers->port(QStringLiteral("unix")));
    openForm(QString());
    QCOMPARE(m_form->Directory_TreeView->topLevelItemCount(), 0);
    // Exactly one Critical box, no tree and no connection flag, and the box must not echo the
    // wrong password.
    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(m_dialogs->shown.at(0).icon, kvl::Dialogs::Icon::Critical);
    const QString error = m_dialogs->shown.at(0).text;
    QVERIFY(!error.isEmpty());
    QVERIFY2(!error.contains(QStringLiteral("wrong-pass")), qPrintable(error));
    QVERIFY(m_form->TreeImage->isHidden());
    QVERIFY(!m_form->FTPConnected);
}

void MeetdocsForm::incompleteParametersTryNoConnection_data()
{
    QTest::addColumn<QString>("value"); // null: no row
    QTest::newRow("no row") << QString();
    QTest::newRow("no password") << QStringLiteral("%1,%2").arg(Host, User);
    QTest::newRow("an empty user") << QStringLiteral("%1,,pw").arg(Host);
    QTest::newRow("an empty value") << QStringLiteral("");
}

void MeetdocsForm::incompleteParametersTryNoConnection()
{
    QFETCH(QString, value);
    QTcpServer listener; // stands where the server would be: nothing may knock
    QVERIFY(listener.listen(QHostAddress(Host)));
    // The listener's port goes into the settings, so any connection attempt would land on it.
    setParameters(value, listener.serverPort());
    openForm(QString());
    QVERIFY(!m_form->FTPCS_OK);
    QCOMPARE(m_form->Directory_TreeView->topLevelItemCount(), 0);
    m_dialogs->inputs << std::optional<QString>(QStringLiteral("x"));
    m_form->XJML_Button->click();
    QTemporaryDir local;
    writeFile(local.filePath(QStringLiteral("f.txt")), "f");
    m_dialogs->files << local.filePath(QStringLiteral("f.txt"));
    m_form->SCWJ_Button->click();
    m_form->XZWJ_Button->click();
    QStringList kinds;
    for (const auto &s : std::as_const(m_dialogs->shown))
        kinds << s.kind;
    // Only the new-folder input and the upload's file dialog appear; with no usable parameters
    // neither action connects, and download shows nothing.
    QCOMPARE(kinds, QStringList({"input", "open"}));
    // A short wait lets any connection attempt arrive before the check.
    QTest::qWait(100);
    QVERIFY(!listener.hasPendingConnections());
}

void MeetdocsForm::chineseNamesRoundTrip_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("UTF-8 server") << "unix" << true;
    QTest::newRow("GBK-only server") << "gbk" << false;
    QTest::newRow("server refusing FEAT") << "nofeat502" << false;
}

void MeetdocsForm::chineseNamesRoundTrip()
{
    QFETCH(QString, server);
    QFETCH(bool, utf8);
    const QString root = m_servers->root(server);
    writeFile(root + QStringLiteral("/比赛文件/日程/安排.txt"), "schedule");
    openForm(server);
    // utf8() says whether the connection sends names as UTF-8: true only for the unix server, as
    // the data gives.
    QCOMPARE(m_form->ftp().utf8(), utf8);
    QVERIFY(findNode(m_form->Directory_TreeView, QStringLiteral("比赛文件/日程/安排.txt")));
    QTemporaryDir local;
    const QString file = local.filePath(QStringLiteral("报名表.txt"));
    writeFile(file, "名单");
    select(QStringLiteral("比赛文件/日程"));
    m_dialogs->files << file;
    m_form->SCWJ_Button->click();
    QCOMPARE(messages().last(), QStringLiteral("上传完成！"));
    // Upload and then download under the same name, so the name survives both directions in the
    // connection's encoding.
    QCOMPARE(readFile(root + QStringLiteral("/比赛文件/日程/报名表.txt")), QByteArray("名单"));
    QTemporaryDir back;
    select(QStringLiteral("比赛文件/日程/报名表.txt"));
    m_dialogs->files << back.path();
    m_form->XZWJ_Button->click();
    QCOMPARE(messages().last(), QStringLiteral("下载完成！"));
    QCOMPARE(readFile(back.filePath(QStringLiteral("报名表.txt"))), QByteArray("名单"));
    QDir(root + QStringLiteral("/比赛文件")).removeRecursively();
}

void MeetdocsForm::namesTheCodePageCannotCarry_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("upload"); // else a new folder
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal"); // empty: made on the server
    // The characters the code page lacks are each quoted once and joined with 、; in 😀表😀 the emoji
    // appears twice but is named once.
    const auto uploadRefusal = [](const char *name, const char *characters) {
        return QStringLiteral("上传失败！文件名“%1”含有服务器（名字按 GBK 传送）不能用的字符%2，"
                              "请改名后再上传。")
            .arg(QString::fromUtf8(name), QString::fromUtf8(characters));
    };
    const auto folderRefusal = [](const char *name, const char *characters) {
        return QStringLiteral(
                   "目录名“%1”含有服务器（名字按 GBK 传送）不能用的字符%2，请改名后再建！")
            .arg(QString::fromUtf8(name), QString::fromUtf8(characters));
    };
    QTest::newRow("GBK: upload of an emoji name")
        << "gbk" << true << "表情😀.txt" << uploadRefusal("表情😀.txt", "“😀”");
    QTest::newRow("GBK: upload of a Korean name")
        << "gbk" << true << "한국어.txt" << uploadRefusal("한국어.txt", "“한”、“국”、“어”");
    QTest::newRow("GBK without FEAT: upload of an emoji name")
        << "nofeat502" << true << "😀表😀.txt" << uploadRefusal("😀表😀.txt", "“😀”");
    // Full-width parentheses exist in GBK, so this name goes through.
    QTest::newRow("GBK: upload of a name GBK holds") << "gbk" << true << "报名表（初中组）.txt"
                                                     << "";
    QTest::newRow("UTF-8: upload of an emoji name") << "unix" << true << "表情😀.txt"
                                                    << "";
    QTest::newRow("GBK: new folder with an emoji")
        << "gbk" << false << "表情目录😀" << folderRefusal("表情目录😀", "“😀”");
    QTest::newRow("GBK: new folder in Korean")
        << "gbk" << false << "한국어" << folderRefusal("한국어", "“한”、“국”、“어”");
    QTest::newRow("GBK: new folder GBK holds") << "gbk" << false << "报名"
                                               << "";
    QTest::newRow("UTF-8: new folder with an emoji") << "unix" << false << "表情目录😀"
                                                     << "";
}

// A name the connection's code page lacks is refused before it goes out; on the server it
// would arrive with "?" in place of those characters, and one such name would replace another.
void MeetdocsForm::namesTheCodePageCannotCarry()
{
    QFETCH(QString, server);
    QFETCH(bool, upload);
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    const QString folder = m_servers->root(server) + QStringLiteral("/a");
    const QStringList before = QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    openForm(server);
    select(QStringLiteral("a"));
    QTemporaryDir local;
    if (upload) {
        writeFile(local.filePath(name), "meet");
        m_dialogs->files << local.filePath(name);
        m_form->SCWJ_Button->click();
    } else {
        m_dialogs->inputs << std::optional<QString>(name);
        m_form->XJML_Button->click();
    }
    const QString made = folder + QLatin1Char('/') + name;
    // Removes whichever was made, a file or a folder, even when a check below returns early.
    const auto tidy = qScopeGuard([&] {
        QFile::remove(made);
        QDir(made).removeRecursively();
    });
    if (!refusal.isEmpty()) {
        QCOMPARE(messages(), QStringList{refusal});
        // Nothing new in a: the refusal comes before anything goes out.
        QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), before);
        return;
    }
    if (upload) {
        QCOMPARE(messages(), QStringList({"上传完成！"}));
        QCOMPARE(readFile(made), QByteArray("meet"));
    } else {
        QCOMPARE(messages(), QStringList());
        QVERIFY(QFileInfo(made).isDir());
    }
    QVERIFY(findNode(m_form->Directory_TreeView, QStringLiteral("a/") + name));
}

// A server that keeps UTF-8 names without announcing UTF8: a name that reads as GBK (garbled)
// goes back as the same bytes and works; one whose bytes GBK cannot read is refused, since
// sent back it would name another file or none.
void MeetdocsForm::serverNamesThatCouldNotBeRead()
{
    const QString root = m_servers->root(QStringLiteral("rawutf8"));
    writeFile(root + QStringLiteral("/日程.txt"), "schedule");
    writeFile(root + QStringLiteral("/报名表.txt"), "entries");
    QDir().mkpath(root + QStringLiteral("/报名表"));
    const auto tidy = qScopeGuard([&] {
        QFile::remove(root + QStringLiteral("/日程.txt"));
        QFile::remove(root + QStringLiteral("/报名表.txt"));
        QDir(root + QStringLiteral("/报名表")).removeRecursively();
    });
    // As a listing line reads in GBK.
    const auto asGbk = [](const QString &name) -> QString {
        QStringDecoder decoder("GBK");
        // listingLines on the decoded CRLF-ended name gives the name as the form reads it from a
        // listing line.
        return meetdocs::listingLines(decoder.decode((name + QStringLiteral("\r\n")).toUtf8()))
            .value(0);
    };
    const QString readable = asGbk(QStringLiteral("日程.txt"));
    const QString unreadable = asGbk(QStringLiteral("报名表.txt"));
    const QString unreadableFolder = asGbk(QStringLiteral("报名表"));
    // Which names decode cleanly is checked rather than assumed: the steps below need one clean
    // name and two containing U+FFFD.
    QVERIFY(!readable.contains(QChar(QChar::ReplacementCharacter)));
    QVERIFY(unreadable.contains(QChar(QChar::ReplacementCharacter)));
    QVERIFY(unreadableFolder.contains(QChar(QChar::ReplacementCharacter)));
    openForm(QStringLiteral("rawutf8"));
    // The server announces no UTF8, so the connection uses GBK.
    QVERIFY(!m_form->ftp().utf8());

    QTemporaryDir local;
    select(readable);
    m_dialogs->files << local.path();
    m_form->XZWJ_Button->click();
    QCOMPARE(messages(), QStringList({"下载完成！"}));
    // The local file takes the garbled name as read, and its content came whole.
    QCOMPARE(readFile(local.filePath(readable)), QByteArray("schedule"));

    const QString refusal =
        QStringLiteral("“%1”的名字在服务器上按 GBK 没能读全（“\uFFFD”处），按它找不到这个文件"
                       "或目录，什么也没有传。请管理员在服务器上给它改名。");
    m_dialogs->clear();
    select(unreadable);
    m_form->XZWJ_Button->click();
    QCOMPARE(messages(), QStringList{refusal.arg(unreadable)});
    QCOMPARE(m_dialogs->shown.size(), 1); // no folder asked for
    QCOMPARE(QDir(local.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList{readable});

    m_dialogs->clear();
    m_form->cpmc_CB->setChecked(true);
    select(readable);
    QCOMPARE(int(m_form->NR_Browser->kind()), int(DocumentViewer::Kind::Text));
    select(unreadable);
    QCOMPARE(messages(), QStringList{refusal.arg(unreadable)});
    // After the refusal the viewer is left blank.
    QCOMPARE(int(m_form->NR_Browser->kind()), int(DocumentViewer::Kind::Blank));
    m_form->cpmc_CB->setChecked(false);

    m_dialogs->clear();
    select(unreadableFolder);
    writeFile(local.filePath(QStringLiteral("名单.txt")), "list");
    m_dialogs->files << local.filePath(QStringLiteral("名单.txt"));
    m_form->SCWJ_Button->click();
    // For an upload into the unreadable folder the box names the folder's path, with the leading
    // slash.
    QCOMPARE(messages(), QStringList{refusal.arg(QLatin1Char('/') + unreadableFolder)});
    // Nothing reached that folder on the server.
    QCOMPARE(
        QDir(root + QStringLiteral("/报名表")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList());
}

void MeetdocsForm::limitsOfTheWalk()
{
    const QString root = m_servers->root(QStringLiteral("limits"));
    const auto tidy = qScopeGuard([&] {
        QDir(root + QStringLiteral("/deep")).removeRecursively();
        QDir(root + QStringLiteral("/many")).removeRecursively();
    });
    QString deep = root + QStringLiteral("/deep");
    // MaxDepth + 3 nested folders below deep, so the walk must stop before reaching the bottom.
    for (int i = 1; i <= Tmeetdocs_FM::MaxDepth + 3; ++i)
        deep += QStringLiteral("/d%1").arg(i);
    QVERIFY(QDir().mkpath(deep));
    openForm(QStringLiteral("limits"));
    QVERIFY(m_form->treeIncomplete());
    // The root, "deep" at depth 1 and folders down to the last listed depth.
    QCOMPARE(depthOf(m_form->Directory_TreeView->topLevelItem(0)), Tmeetdocs_FM::MaxDepth + 1);
    QCOMPARE(messages(), QStringList({"文档太多或目录层次太深，目录树未能全部列出！"}));
    QDir(root + QStringLiteral("/deep")).removeRecursively();

    QDir().mkpath(root + QStringLiteral("/many"));
    // MaxEntries + 5 empty files, named f00000 upward with five zero-padded digits.
    for (int i = 0; i < Tmeetdocs_FM::MaxEntries + 5; ++i)
        QFile(root + QStringLiteral("/many/f%1").arg(i, 5, 10, QLatin1Char('0')))
            .open(QIODevice::WriteOnly);
    m_dialogs->clear();
    // A timer due at once fires only if the event loop runs while the listing does; the
    // picture's own frame cannot tell (it ticks every 100 ms and wraps at 12).
    bool timersRan = false;
    QTimer::singleShot(0, m_form, [&timersRan] { timersRan = true; });
    // RefreshTree walks the whole tree again, now meeting the entry limit instead of the depth
    // limit.
    QVERIFY(m_form->RefreshTree());
    QVERIFY(m_form->treeIncomplete());
    // The tree stops at exactly MaxEntries nodes below the root.
    QCOMPARE(countNodes(m_form->Directory_TreeView->topLevelItem(0)), Tmeetdocs_FM::MaxEntries);
    QCOMPARE(messages().size(), 1);
    // The window kept running its timers (the waiting picture's among them) meanwhile.
    QVERIFY(timersRan);
    QDir(root + QStringLiteral("/many")).removeRecursively();
}

void MeetdocsForm::droppedConnectionIsOpenedAgain()
{
    openForm(QStringLiteral("brief")); // the server drops connections idle for a second
    QVERIFY(m_form->FTPConnected);
    // 1.8 s idle, past the server's one-second limit, so the connection is gone before the file is
    // fetched.
    QTest::qWait(1800);
    m_form->cpmc_CB->setChecked(true);
    select(QStringLiteral("top.txt"));
    QVERIFY2(messages().isEmpty(), qPrintable(messages().join(u'|')));
    QCOMPARE(int(m_form->NR_Browser->kind()), int(DocumentViewer::Kind::Text));
    QCOMPARE(m_form->NR_Browser->shownText(), QStringLiteral("top"));
}

void MeetdocsForm::oneConnectionForTheFormsLife()
{
    const QString kind = QStringLiteral("unix");
    // Counts are taken first because the events file accumulates over every test on this kind.
    const int logins = m_servers->events(kind, QStringLiteral("login"));
    const int quits = m_servers->events(kind, QStringLiteral("quit"));
    openForm(kind);
    m_form->cpmc_CB->setChecked(true);
    select(QStringLiteral("top.txt"));
    m_form->RefreshTree();
    QVERIFY2(messages().isEmpty(), qPrintable(messages().join(u'|')));
    // One login covers the listing, the view and the refresh, with no quit until the form closes.
    QCOMPARE(m_servers->events(kind, QStringLiteral("login")) - logins, 1);
    QCOMPARE(m_servers->events(kind, QStringLiteral("quit")) - quits, 0);
    m_page.reset(); // closing the form says goodbye on that one connection
    m_form = nullptr;
    QCOMPARE(m_servers->events(kind, QStringLiteral("login")) - logins, 1);
    QCOMPARE(m_servers->events(kind, QStringLiteral("quit")) - quits, 1);
}

// The operator's own clicks and keys, delivered as input events to the real widgets while a
// listing runs: none of them starts anything, during the listing or after it. The button and
// the line edit outside the form stand for the host's ribbon and chat panel.
void MeetdocsForm::secondActionWaitsWhileOneRuns()
{
    openForm(QStringLiteral("slow"));
    QWidget outside;
    auto *ribbon = new QPushButton(QStringLiteral("团体总分"), &outside);
    auto *chat = new QLineEdit(&outside);
    chat->move(0, 40);
    outside.show();
    QVERIFY(QTest::qWaitForWindowExposed(&outside));
    int ribbonClicks = 0;
    // Counts ribbon clicks that get through.
    connect(ribbon, &QPushButton::clicked, this, [&] { ++ribbonClicks; });
    select(QStringLiteral("a"));
    bool busyMeanwhile = false;
    int pictureShown = 0;
    // Fires 300 ms in, during the slow listing that follows the new folder: it records the busy
    // flag and the picture, then sends clicks and keys that must all be dropped.
    QTimer::singleShot(300, m_form, [&] {
        busyMeanwhile = m_form->busy();
        pictureShown = m_form->TreeImage->isVisible() ? 1 : 0;
        QTest::mouseClick(m_form->XZWJ_Button, Qt::LeftButton);
        QTest::mouseClick(m_form->XJML_Button, Qt::LeftButton);
        QTest::mouseClick(ribbon, Qt::LeftButton);
        QTest::keyClicks(chat, QStringLiteral("abc"));
    });
    m_dialogs->inputs << std::optional<QString>(QStringLiteral("新目录"));
    QTest::mouseClick(m_form->XJML_Button, Qt::LeftButton); // creates it, then lists slowly
    QVERIFY(busyMeanwhile);
    QCOMPARE(pictureShown, 1);
    QTest::qWait(300); // nothing held back runs afterwards either
    QStringList kinds;
    for (const auto &s : std::as_const(m_dialogs->shown))
        kinds << s.kind;
    // Only the first input box: the held clicks opened no dialog.
    QCOMPARE(kinds, QStringList({"input"}));
    QCOMPARE(ribbonClicks, 0);
    QVERIFY(chat->text().isEmpty());
    QVERIFY(findNode(m_form->Directory_TreeView, QStringLiteral("a/新目录")));
    // Once the listing has ended, the same input works again.
    QTest::mouseClick(ribbon, Qt::LeftButton);
    // After the listing the ribbon takes a click again.
    QCOMPARE(ribbonClicks, 1);
    QDir(m_servers->root(QStringLiteral("slow")) + QStringLiteral("/a/新目录")).removeRecursively();
}

// A close of the main window while a listing runs is dropped with the rest of the input; once
// the listing has ended the window closes as ever, and the documents form with it, as the
// host closes it.
void MeetdocsForm::closeDuringAListingIsNotLostForGood()
{
    class MainWindow final : public QWidget
    {
    public:
        QPointer<QWidget> page;
        int closes = 0;

    protected:
        // Counts closes and deletes the page, and with it the form, as a host closing its window
        // would.
        void closeEvent(QCloseEvent *event) override
        {
            ++closes;
            delete page;
            event->accept();
        }
    } window;
    window.resize(1000, 700);
    window.page = new QWidget(&window);
    window.page->resize(1000, 700);
    setParameters(QStringLiteral("%1,%2,%3").arg(Host, User, Password),
                  m_servers->port(QStringLiteral("slow")));
    QPointer<Tmeetdocs_FM> form = new Tmeetdocs_FM(window.page);
    m_form = form;
    m_form->create();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    m_form->shown();
    waitForTheTree();
    select(QStringLiteral("a"));
    // Starts true so a timer that never fired fails the check below.
    bool closedMeanwhile = true;
    bool busyMeanwhile = false;
    QTimer::singleShot(300, m_form, [&] {
        busyMeanwhile = m_form->busy();
        // close() returns false when the close is not carried out.
        closedMeanwhile = window.close();
    });
    m_dialogs->inputs << std::optional<QString>(QStringLiteral("新目录"));
    m_form->XJML_Button->click(); // creates it, then lists slowly
    const auto tidy = qScopeGuard([&] {
        QDir(m_servers->root(QStringLiteral("slow")) + QStringLiteral("/a/新目录"))
            .removeRecursively();
    });
    QVERIFY(busyMeanwhile);
    QVERIFY(!closedMeanwhile);
    QCOMPARE(window.closes, 0);
    QVERIFY(window.isVisible());
    QVERIFY(form);
    // 200 ms more shows the dropped close is not replayed later.
    QTest::qWait(200);
    QVERIFY(window.isVisible());
    QVERIFY(window.close());
    QCOMPARE(window.closes, 1);
    QVERIFY(!window.isVisible());
    // The form went with the page, which the QPointer sees as null.
    QVERIFY(!form);
    m_form = nullptr;
}

// A slow server (every listing held): the form is there at once, its tree follows, and the
// waiting picture's painted pixels change while the tree is built.
void MeetdocsForm::pageShowsAtOnceAndThePictureTurns()
{
    setParameters(QStringLiteral("%1,%2,%3").arg(Host, User, Password),
                  m_servers->port(QStringLiteral("slow")));
    m_page = std::make_unique<QWidget>();
    m_page->resize(1000, 700);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    m_form = new Tmeetdocs_FM(m_page.get());
    m_form->create();
    m_form->show();
    m_form->shown(); // as the plug-in frame opens it; the host shows the page after this
    // Back before the server has answered a listing.
    QCOMPARE(m_form->Directory_TreeView->topLevelItemCount(), 0);
    QVERIFY(m_form->treePending());
    QVERIFY(m_form->TreeImage->isVisible());

    // What the window shows of the picture, as painted.
    QList<QImage> frames;
    QTimer grabber;
    connect(&grabber, &QTimer::timeout, this, [&] {
        // Frames are grabbed only while busy and the picture shows, so grabs after the tree is
        // done do not count.
        if (!m_form->busy() || !m_form->TreeImage->isVisible())
            return;
        const QRect r(m_form->TreeImage->mapTo(m_page.get(), QPoint(0, 0)),
                      m_form->TreeImage->size());
        frames << m_page->screen()
                      ->grabWindow(m_page->winId(), r.x(), r.y(), r.width(), r.height())
                      .toImage();
    });
    // Every 130 ms against the picture's 100 ms tick, so most consecutive grabs fall on different
    // frames.
    grabber.start(130);
    waitForTheTree();
    grabber.stop();
    QVERIFY(findNode(m_form->Directory_TreeView, QStringLiteral("a/b/c.txt")));
    QVERIFY(m_form->TreeImage->isHidden());
    QVERIFY2(frames.size() >= 4, qPrintable(QString::number(frames.size())));
    int changes = 0;
    for (qsizetype i = 1; i < frames.size(); ++i)
        changes += frames.at(i) != frames.at(i - 1) ? 1 : 0;
    // At least half the neighbouring pairs must differ, leaving room for grabs that land within
    // the same frame.
    QVERIFY2(changes >= frames.size() / 2,
             qPrintable(QStringLiteral("%1 of %2").arg(changes).arg(frames.size())));
}

// MKD, DELE and RMD act in the folder meant also on a connection made anew for them: the
// server hangs up after every change of folder, so the command goes out on a new one.
void MeetdocsForm::commandsNameTheFullPath()
{
    const QString root = m_servers->root(QStringLiteral("unix"));
    writeFile(root + QStringLiteral("/a/old.txt"), "old");
    QDir().mkpath(root + QStringLiteral("/a/oldfolder"));
    const auto tidy = qScopeGuard([&] {
        QDir(root + QStringLiteral("/a/made")).removeRecursively();
        QDir(root + QStringLiteral("/made")).removeRecursively();
        QFile::remove(root + QStringLiteral("/a/old.txt"));
        QDir(root + QStringLiteral("/a/oldfolder")).removeRecursively();
    });
    // An FtpClient used directly, without the form.
    meetdocs::FtpClient ftp;
    meetdocs::FtpClient::Account account;
    account.host = Host;
    account.port = m_servers->port(QStringLiteral("hangup"));
    account.user = User;
    account.password = Password;
    // Opens, changes into /a and waits 200 ms so the server has hung up; if the command fails on
    // the dead connection, a second try must succeed on a new one.
    const auto step = [&](const std::function<bool()> &command) {
        QCOMPARE(ftp.open(account), meetdocs::FtpClient::OpenResult::Ready);
        QVERIFY(ftp.changeDir(QStringLiteral("/a")));
        QTest::qWait(200);
        if (!command()) // the dead connection fails the command: the next one is new
            QVERIFY(command());
    };
    step([&] { return ftp.makeDir(QStringLiteral("/a"), QStringLiteral("made")); });
    QVERIFY(QFileInfo(root + QStringLiteral("/a/made")).isDir());
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/made")));
    step([&] { return ftp.remove(QStringLiteral("/a"), QStringLiteral("old.txt"), false); });
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/a/old.txt")));
    step([&] { return ftp.remove(QStringLiteral("/a"), QStringLiteral("oldfolder"), true); });
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/a/oldfolder")));
}

void MeetdocsForm::failuresSayInChineseWhatFailed_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("says");
    QTest::newRow("a folder name in use")
        << "new folder"
        << "b" << QStringList{"新建目录“/a/b”失败", "同名", "请换一个目录名", "550"};
    // 300 wide characters, a name the server refuses with 550.
    QTest::newRow("an overlong folder name")
        << "new folder" << QString(300, u'长')
        << QStringList{"新建目录“/a/长长", "名字太长", "请换一个目录名", "550"};
    QTest::newRow("a wrong password")
        << "log in"
        << "" << QStringList{"登录文档服务器 127.0.0.61 失败", "用户名或密码", "管理员", "530"};
    // No server was reached, so no reply code is expected.
    QTest::newRow("no server") << "no server"
                               << "" << QStringList{"连接不上文档服务器", "请检查网络"};
    QTest::newRow("a file gone from the server")
        << "download"
        << "gone.txt" << QStringList{"下载文件“/gone.txt”失败", "服务器上没有这个文件", "550"};
    QTest::newRow("the server hangs up during the download")
        << "cut off"
        << "top.txt"
        << QStringList{"下载文件“/top.txt”失败", "连接中断", "本机原有的文件没有改动",
                       "请检查网络"};
    QTest::newRow("a file gone, viewed")
        << "view"
        << "gone.txt" << QStringList{"文件“/gone.txt”没能取来显示", "服务器上没有这个文件"};
}

void MeetdocsForm::failuresSayInChineseWhatFailed()
{
    QFETCH(QString, action);
    QFETCH(QString, name);
    QFETCH(QStringList, says);
    const QString root = m_servers->root(QStringLiteral("unix"));
    const auto tidy = qScopeGuard([&] { QFile::remove(root + QStringLiteral("/gone.txt")); });
    if (action == QLatin1String("log in")) {
        setParameters(QStringLiteral("%1,%2,wrong-pass").arg(Host, User),
                      m_servers->port(QStringLiteral("unix")));
        openForm(QString());
    } else if (action == QLatin1String("no server")) {
        QTcpServer closed; // a port nobody listens on once it is closed
        QVERIFY(closed.listen(QHostAddress(Host)));
        const int port = closed.serverPort();
        // Closed before use, so the port refuses connections.
        closed.close();
        setParameters(QStringLiteral("%1,%2,%3").arg(Host, User, Password), port);
        openForm(QString());
    } else if (action == QLatin1String("cut off")) {
        openForm(QStringLiteral("cutoff"));
        select(name);
        QTemporaryDir local;
        m_dialogs->files << local.path();
        m_form->XZWJ_Button->click();
    } else if (action == QLatin1String("new folder")) {
        openForm();
        select(QStringLiteral("a"));
        m_dialogs->inputs << std::optional<QString>(name);
        m_form->XJML_Button->click();
    } else {
        writeFile(root + QStringLiteral("/gone.txt"), "gone");
        openForm();
        // Removed after the listing, so the node exists while the file is gone.
        QFile::remove(root + QStringLiteral("/gone.txt"));
        if (action == QLatin1String("view")) {
            m_form->cpmc_CB->setChecked(true);
            select(name);
        } else {
            select(name);
            QTemporaryDir local;
            m_dialogs->files << local.path();
            m_form->XZWJ_Button->click();
        }
    }
    QStringList boxes;
    for (const auto &s : std::as_const(m_dialogs->shown)) {
        if (s.kind == QLatin1String("message"))
            boxes << s.text;
    }
    // Exactly one message box for each failure.
    QCOMPARE(boxes.size(), 1);
    const QString text = boxes.at(0);
    for (const QString &part : std::as_const(says))
        QVERIFY2(text.contains(part), qPrintable(text));
    // Outside the server's bracketed reply and the quoted names no English: no library text
    // reaches the box.
    QString own = text.left(text.indexOf(QStringLiteral("（服务器答复：")));
    own.remove(QRegularExpression(QStringLiteral("“[^”]*”")));
    QVERIFY2(!own.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}"))), qPrintable(text));
    QVERIFY(!text.contains(Password));
}

// The server's answer stays in the box when it holds the password, short or a plain word as
// it may be; the password itself is masked wherever the answer has it.
void MeetdocsForm::refusalsKeepTheServersWordsNotThePassword_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("says");
    // The reply must keep "uthentic" while holding no "a" of either case, so even a one-letter
    // password is masked where it appears instead of the reply being dropped.
    QTest::newRow("a one-letter password") << "unix"
                                           << "a"
                                           << "uthentic";
    // A password that is also a word of the reply is masked there as well.
    QTest::newRow("a plain word") << "unix"
                                  << "failed"
                                  << "530 Authentication ***.";
    // The echo server repeats the password in another case, so masking must ignore case.
    QTest::newRow("echoed, in another case") << "echo"
                                             << "Secret-1"
                                             << "530 Password *** is wrong";
}

void MeetdocsForm::refusalsKeepTheServersWordsNotThePassword()
{
    QFETCH(QString, server);
    QFETCH(QString, password);
    QFETCH(QString, says);
    setParameters(QStringLiteral("%1,%2,%3").arg(Host, User, password), m_servers->port(server));
    openForm(QString());
    QCOMPARE(messages().size(), 1);
    const QString text = messages().at(0);
    const QString opening = QStringLiteral("（服务器答复：");
    QVERIFY2(text.contains(opening), qPrintable(text));
    // The reply is whatever follows the opening bracket text.
    const QString reply = text.mid(text.indexOf(opening) + opening.size());
    QVERIFY2(reply.startsWith(QStringLiteral("530 ")), qPrintable(text));
    QVERIFY2(reply.contains(says), qPrintable(text));
    QVERIFY2(!reply.contains(password, Qt::CaseInsensitive), qPrintable(text));
}

// The server hangs up after every listing and download (or as the next command arrives), so
// nearly every command goes out on a connection made anew: each is set up as the first was,
// UTF-8 where the server announced it and GBK (no OPTS UTF8 ON, which would switch the
// server) where not.
void MeetdocsForm::reconnectsInTheMiddleKeepTheEncoding_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("UTF8 announced") << "reconnect" << true;
    QTest::newRow("no UTF8 announced") << "reconnectgbk" << false;
    QTest::newRow("hung up as the next command went out") << "reconnectlate" << true;
}

void MeetdocsForm::reconnectsInTheMiddleKeepTheEncoding()
{
    QFETCH(QString, server);
    QFETCH(bool, utf8);
    const QString root = m_servers->root(server);
    writeFile(root + QStringLiteral("/比赛文件/日程/安排.txt"), "schedule");
    writeFile(root + QStringLiteral("/比赛文件/秩序册.txt"), "order");
    const auto tidy =
        qScopeGuard([&] { QDir(root + QStringLiteral("/比赛文件")).removeRecursively(); });
    const int logins = m_servers->events(server, QStringLiteral("login"));
    openForm(server);
    QVERIFY2(messages().isEmpty(), qPrintable(messages().join(u'|')));
    QCOMPARE(m_form->ftp().utf8(), utf8);
    QCOMPARE(childTexts(m_form->Directory_TreeView->topLevelItem(0)), QStringList{"比赛文件"});
    QVERIFY(findNode(m_form->Directory_TreeView, QStringLiteral("比赛文件/日程/安排.txt")));
    QVERIFY(findNode(m_form->Directory_TreeView, QStringLiteral("比赛文件/秩序册.txt")));
    // More than three logins during the tree build shows the server did hang up between listings.
    QVERIFY(m_servers->events(server, QStringLiteral("login")) - logins > 3);
    // Right after the last listing hung up.
    QTemporaryDir local;
    select(QStringLiteral("比赛文件/日程/安排.txt"));
    m_dialogs->files << local.path();
    m_form->XZWJ_Button->click();
    QCOMPARE(messages(), QStringList{"下载完成！"});
    QCOMPARE(readFile(local.filePath(QStringLiteral("安排.txt"))), QByteArray("schedule"));
    m_form->cpmc_CB->setChecked(true);
    select(QStringLiteral("比赛文件/秩序册.txt"));
    // Still only the download's box: viewing adds none, and the viewer shows the file's text.
    QCOMPARE(messages(), QStringList{"下载完成！"});
    QCOMPARE(m_form->NR_Browser->shownText(), QStringLiteral("order"));
}

void MeetdocsForm::oneLogInAfterAnError()
{
    const QString kind = QStringLiteral("unix");
    openForm(kind);
    // Counted after opening, so only logins caused by the refusal and the view count.
    const int logins = m_servers->events(kind, QStringLiteral("login"));
    select(QString());
    m_dialogs->inputs << std::optional<QString>(QStringLiteral("a")); // in use: refused
    m_form->XJML_Button->click();
    QCOMPARE(messages().size(), 1);
    m_dialogs->clear();
    m_form->cpmc_CB->setChecked(true);
    select(QStringLiteral("top.txt"));
    QVERIFY2(messages().isEmpty(), qPrintable(messages().join(u'|')));
    QCOMPARE(m_form->NR_Browser->shownText(), QStringLiteral("top"));
    // The refused command may cost at most one new login.
    QVERIFY2(
        m_servers->events(kind, QStringLiteral("login")) - logins <= 1,
        qPrintable(QString::number(m_servers->events(kind, QStringLiteral("login")) - logins)));
}

void MeetdocsForm::openWithoutAProgramSaysSo_data()
{
    QTest::addColumn<QString>("opener"); // the desktop's xdg-open script; empty: none at all
    QTest::addColumn<bool>("says");      // the operator is told nothing could open it
    QTest::addColumn<bool>("closes");    // the page closes while the opener or its box is up
    QTest::newRow("no xdg-open") << QString() << true << false;
    QTest::newRow("no program for the kind") << "exit 3" << true << false;
    QTest::newRow("the program failed") << "exit 4" << true << false;
    QTest::newRow("opened") << "exit 0" << false << false;
    QTest::newRow("the page closes during the box") << "exit 3" << true << true;
    // exec runs a 30-second sleep in the shell's place, so the opener is still running when the
    // page closes.
    QTest::newRow("the page closes while it runs") << "exec /bin/sleep 30" << false << true;
}

// The desktop's own program for a kind the viewer cannot show. xdg-open (a script of the
// test standing for the desktop) tells by its exit status whether a program took the file.
void MeetdocsForm::openWithoutAProgramSaysSo()
{
    QFETCH(QString, opener);
    QFETCH(bool, says);
    QFETCH(bool, closes);
    const QString root = m_servers->root(QStringLiteral("unix"));
    writeFile(root + QStringLiteral("/form.doc"), QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"));
    const auto tidy = qScopeGuard([&] { QFile::remove(root + QStringLiteral("/form.doc")); });
    openForm();
    // The form's sockets to the unix server, found before anything is opened.
    const QSet<QString> server = socketsTo(Host, m_servers->port(QStringLiteral("unix")));
    QVERIFY(!server.isEmpty());
    m_form->cpmc_CB->setChecked(true);
    select(QStringLiteral("form.doc"));
    QVERIFY(m_form->NR_Browser->offersOpen());
    QTemporaryDir desktop;
    const QString arguments = desktop.filePath(QStringLiteral("arguments"));
    if (!opener.isEmpty()) {
        const QString script = desktop.filePath(QStringLiteral("xdg-open"));
        // The script written as xdg-open saves its open descriptors and its arguments, then runs
        // the case's command, whose exit status tells the outcome.
        writeFile(script, QStringLiteral("#!/bin/sh\n/bin/ls -l /proc/$$/fd > '%1.fds'\n"
                                         "printf '%s\\n' \"$@\" > '%1'\n%2\n")
                              .arg(arguments, opener)
                              .toUtf8());
        // Owner-executable, so the PATH lookup can run it.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    // PATH holds only the desktop folder, so without the script no xdg-open can be found; the
    // guard puts PATH back.
    qputenv("PATH", desktop.path().toUtf8());
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    // The box comes once the opener has ended; the page may be closed while it is up.
    BoxHook hook(*m_dialogs);
    if (closes)
        hook.onMessage = [this] {
            m_page.reset();
            m_form = nullptr;
        };
    auto *desktopOpener = m_form->NR_Browser->findChild<meetdocs::DesktopOpener *>();
    QVERIFY(desktopOpener);
    auto *open = m_form->NR_Browser->findChild<QPushButton *>(QStringLiteral("openButton"));
    QVERIFY(open);
    const QString shown = m_temp + QStringLiteral("/form.doc");
    open->click();
    if (!opener.isEmpty())
        QTRY_VERIFY(QFile::exists(arguments));
    if (!opener.isEmpty()) {
        QTRY_COMPARE(readFile(arguments), QFileInfo(shown).absoluteFilePath().toUtf8() + "\n");
        // The program the desktop starts does not hold the server's connection open.
        const QSet<QString> held =
            socketsIn(QString::fromUtf8(readFile(arguments + QStringLiteral(".fds"))));
        // None of the form's server sockets among the program's descriptors: the connection is not
        // passed on to it.
        QVERIFY(!held.intersects(server));
    }
    if (closes && !says) {
        QVERIFY(desktopOpener->running());
        QElapsedTimer clock;
        clock.start();
        m_page.reset();
        m_form = nullptr;
        // Closing the page while the opener runs must return within 5 seconds, not wait out the
        // 30-second sleep.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }
    if (says) {
        QTRY_COMPARE(messages().size(), 1);
        QVERIFY2(messages().at(0).contains(QStringLiteral("本机没有能打开“form.doc”的程序")),
                 qPrintable(messages().at(0)));
    } else {
        if (m_form)
            QTRY_VERIFY(!desktopOpener->running());
        QTest::qWait(50);
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join(u'|')));
    }
    // The form is gone exactly in the cases that close the page.
    QCOMPARE(m_form == nullptr, closes);
}

void MeetdocsForm::treeScrollsSidewaysBesideTheViewer()
{
    const QString root = m_servers->root(QStringLiteral("unix"));
    const QString deep = QStringLiteral("/deep/第二层目录/第三层目录/第四层目录");
    const QString name = QStringLiteral("二〇二六年全市中学生田径运动会竞赛规程及补充通知.txt");
    writeFile(root + deep + QLatin1Char('/') + name, "rules");
    const auto tidy =
        qScopeGuard([&] { QDir(root + QStringLiteral("/deep")).removeRecursively(); });
    openForm();
    m_form->cpmc_CB->setChecked(true);
    // The file sits four folders below the root, so its row is indented far into the narrow tree.
    select(deep.mid(1) + QLatin1Char('/') + name);
    QVERIFY(!m_form->NR_Browser->isHidden());
    QTreeWidget *tree = m_form->Directory_TreeView;
    tree->expandAll();
    QCoreApplication::processEvents();
    QTreeWidgetItem *node = tree->currentItem();
    QCOMPARE(node->text(0), name);
    // The column is as wide as the deepest name needs, not cut to the narrow tree.
    const int needed = tree->visualItemRect(node).left() + tree->iconSize().width() +
                       tree->fontMetrics().horizontalAdvance(name);
    QVERIFY2(tree->header()->sectionSize(0) >= needed,
             qPrintable(QStringLiteral("%1 < %2").arg(tree->header()->sectionSize(0)).arg(needed)));
    // The section is wider than the tree beside the viewer, so the horizontal scroll bar is shown.
    QVERIFY(tree->horizontalScrollBar()->maximum() > 0);
    QVERIFY(tree->horizontalScrollBar()->isVisible());
}

QTEST_MAIN(MeetdocsForm)
#include "tst_meetdocs_form.moc"
