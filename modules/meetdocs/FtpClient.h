#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>

class QFile;
class QThread;
class QObject;

namespace meetdocs {

// One FTP connection on libcurl, kept for the client's life: passive, binary, IPv4. Every
// command runs on a worker thread while the calling (UI) thread waits in a local event loop
// that paints and runs timers but drops the operator's input (clicks, keys, closing a
// window), so the window stays drawn and nothing starts meanwhile or afterwards. Names travel
// in UTF-8 when the server announces UTF8 in FEAT, otherwise (no UTF8, or FEAT refused) in
// the station's ANSI code page; that choice holds for the client's connection, and every
// connection libcurl makes anew (after a hang-up, also in the middle of a command) is set up
// for it before a name goes out.
class FtpClient final
{
public:
    struct Account
    {
        QString host;
        int port = 21;
        QString user;
        QString password;
        QString ansiCodePage = QStringLiteral("GBK");
    };

    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient &) = delete;
    FtpClient &operator=(const FtpClient &) = delete;

    // What went wrong in the last failed command.
    enum class Failure
    {
        None,
        BadAddress,  // the server address is no host name or address
        Unreachable, // no connection to the server
        LoginDenied, // user or password refused
        TimedOut,    // the server stopped answering
        Refused,     // the server refused the command: serverReply() says how
        Interrupted, // the connection broke off, a transfer ended early
        LocalFile,   // the local file could not be read or written
        Unsendable,  // a name the connection's encoding cannot carry: nothing went out
        Other
    };

    enum class OpenResult
    {
        Refused,    // no connection or no log-in: failure() says why
        RootDenied, // logged in, but "/" cannot be entered
        Ready
    };
    // Ends any previous connection, connects, logs in, reads FEAT and enters "/".
    OpenResult open(const Account &account);
    // The control connection is believed open (logged in and not seen to drop).
    bool isOpen() const { return m_open; }
    // Checks an open connection with NOOP; a dropped one is opened again (log-in and
    // "/"). False with failure() when that fails.
    bool ensureOpen();
    void close();

    bool changeDir(const QString &path); // CWD path
    QString currentDir() const { return m_cwd; }
    bool list(QStringList &lines);     // LIST of the current directory
    bool nameList(QStringList &names); // NLST of the current directory
    enum class FolderListing
    {
        NotEntered, // CWD refused (or no connection)
        Failed,     // entered, but LIST or NLST failed: failure() says why
        Listed
    };
    // CWD path, LIST and NLST in one go.
    FolderListing listFolder(const QString &path, QStringList &details, QStringList &names);
    // MKD, DELE and RMD name the full path: a connection libcurl makes anew for the command
    // stands in the log-in folder when the command goes out.
    bool makeDir(const QString &folder, const QString &name);
    bool remove(const QString &folder, const QString &name, bool isFolder);
    // STOR into the current directory through a temporary name beside the target, renamed
    // over it only once the whole file has arrived, so a broken-off upload leaves an earlier
    // file of that name whole. A failure removes the temporary file where the server still
    // answers; partLeft() names it when it stays.
    bool upload(const QString &localFile, const QString &name);
    QString partLeft() const { return m_partLeft; }
    static QString partName(const QString &name) { return name + QStringLiteral(".kvlpart"); }
    // RETR name of the current directory into localFile, replacing it only once the whole
    // file has arrived.
    bool download(const QString &name, const QString &localFile);

    bool utf8() const { return m_utf8; }
    // How names travel on this connection: "UTF-8" or the ANSI code page ("GBK").
    QString nameEncoding() const;
    // The characters of `name` (or of a path) that this connection cannot carry; empty when
    // it goes out as it is. Commands with such a name fail with Unsendable and send nothing.
    QString charactersOutside(const QString &name) const;
    Failure failure() const { return m_failure; }
    // The server's own reply to the refused command ("550 File exists."), or empty; never
    // holds the password.
    QString serverReply() const { return m_reply; }
    QString host() const { return m_account.host; }
    int port() const { return m_account.port; }
    // Runs `job` on the worker thread and waits for it as the commands do.
    void runOffThread(const std::function<void()> &job);

private:
    struct Request;
    struct Connecting;
    bool perform(Request &request);
    void execute(Request &request);                                     // on the worker thread
    void attempt(Request &request, bool setUp, Connecting &connecting); // on the worker thread
    int transfer(void *curl); // on the worker thread: one request to its end
    bool settle(const Request &request);
    QByteArray encodeName(const QString &name) const;
    bool sendable(std::initializer_list<QString> names);
    QString decode(const QByteArray &bytes) const;
    QString dirUrl(const QString &dir) const;
    QString fileUrl(const QString &dir, const QString &name) const;
    bool setUp();
    OpenResult greet();
    void failLocally(Failure failure);
    bool store(QFile &file, const QString &folder, const QString &name);
    bool renameOver(const QString &folder, const QString &from, const QString &to);
    void discardPart(const QString &folder, const QString &part);

    void *m_curl = nullptr;
    void *m_multi = nullptr; // holds the live connection between requests
    std::unique_ptr<QThread> m_thread;
    QObject *m_context = nullptr; // lives in m_thread
    Account m_account;
    QString m_cwd;
    Failure m_failure = Failure::None;
    QString m_reply;
    QString m_partLeft;
    bool m_open = false;
    bool m_utf8 = false;
};

} // namespace meetdocs
