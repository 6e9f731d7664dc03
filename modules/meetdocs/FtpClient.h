#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QThread;
class QObject;

namespace meetdocs {

// One FTP connection on libcurl, kept for the client's life: passive, binary, IPv4. Every
// command runs on a worker thread while the calling (UI) thread waits in a local event loop
// that paints and runs timers but holds back user input, so the window stays drawn and no
// second action starts. Names travel in UTF-8 when the server announces UTF8, otherwise in
// the station's ANSI code page.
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

    enum class OpenResult
    {
        Refused,    // no connection or no log-in: errorText() says why
        RootDenied, // logged in, but "/" cannot be entered
        Ready
    };
    // Ends any previous connection, connects, logs in, reads FEAT and enters "/".
    OpenResult open(const Account &account);
    // The control connection is believed open (logged in and not seen to drop).
    bool isOpen() const { return m_open; }
    // Checks an open connection with NOOP; a dropped one is opened again (log-in and
    // "/"). False with errorText() when that fails.
    bool ensureOpen();
    void close();

    bool changeDir(const QString &path); // CWD path
    QString currentDir() const { return m_cwd; }
    bool list(QStringList &lines);     // LIST of the current directory
    bool nameList(QStringList &names); // NLST of the current directory
    enum class FolderListing
    {
        NotEntered, // CWD refused (or no connection)
        Failed,     // entered, but LIST or NLST failed: errorText() says why
        Listed
    };
    // CWD path, LIST and NLST in one go.
    FolderListing listFolder(const QString &path, QStringList &details, QStringList &names);
    bool makeDir(const QString &name);             // MKD name in the current directory
    bool remove(const QString &name, bool folder); // DELE or RMD name
    bool upload(const QString &localFile, const QString &name);
    // RETR name of the current directory into localFile, replacing it only once the whole
    // file has arrived.
    bool download(const QString &name, const QString &localFile);

    bool utf8() const { return m_utf8; }
    // libcurl's text for the last failure; never holds the password.
    QString errorText() const { return m_error; }
    // Runs `job` on the worker thread and waits for it as the commands do.
    void runOffThread(const std::function<void()> &job);

private:
    struct Request;
    bool perform(Request &request);
    void execute(Request &request); // on the worker thread
    int transfer(void *curl);       // on the worker thread: one request to its end
    bool settle(const Request &request);
    QByteArray encodeName(const QString &name) const;
    QString decode(const QByteArray &bytes) const;
    QString dirUrl(const QString &dir) const;
    QString fileUrl(const QString &dir, const QString &name) const;
    bool setUp();

    void *m_curl = nullptr;
    void *m_multi = nullptr; // holds the live connection between requests
    std::unique_ptr<QThread> m_thread;
    QObject *m_context = nullptr; // lives in m_thread
    Account m_account;
    QString m_cwd;
    QString m_error;
    bool m_open = false;
    bool m_utf8 = false;
};

} // namespace meetdocs
