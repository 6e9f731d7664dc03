#include "FtpClient.h"

#include "FtpNames.h"
#include "inputevents.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QThread>

#include <curl/curl.h>

#include <cstring>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <netinet/in.h>
#endif

namespace meetdocs {

namespace {

// The longest file name most servers' disks take, in bytes.
constexpr qsizetype MaxNameBytes = 255;

CURL *handle(void *curl)
{
    return static_cast<CURL *>(curl);
}

size_t appendTo(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    return size * count;
}

size_t writeTo(char *data, size_t size, size_t count, void *target)
{
    return size_t(static_cast<QIODevice *>(target)->write(data, qint64(size * count)));
}

size_t readFrom(char *data, size_t size, size_t count, void *source)
{
    const qint64 n = static_cast<QIODevice *>(source)->read(data, qint64(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

// How a reused connection that the server has hung up fails the next command.
bool hungUpOn(CURLcode code)
{
    return code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING;
}

// Errors after which the control connection is not to be trusted any more.
bool dropsConnection(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_LOGIN_DENIED:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_WEIRD_SERVER_REPLY:
        return true;
    default:
        return false;
    }
}

FtpClient::Failure failureOf(CURLcode code)
{
    using F = FtpClient::Failure;
    switch (code) {
    case CURLE_OK:
        return F::None;
    case CURLE_URL_MALFORMAT:
        return F::BadAddress;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return F::Unreachable;
    case CURLE_LOGIN_DENIED:
        return F::LoginDenied;
    case CURLE_OPERATION_TIMEDOUT:
        return F::TimedOut;
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_FILE_EXISTS:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_QUOTE_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_FTP_COULDNT_SET_TYPE:
        return F::Refused;
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return F::Interrupted;
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
        return F::LocalFile;
    default:
        return F::Other;
    }
}

// The last refusal among the server's replies ("550 File exists."): a line of a 4xx or 5xx
// code. A server may echo what was typed at the log-in, in another case even: the password
// is masked wherever it stands, before the line is cut short, so the operator still reads
// the answer and never the password. The replies are decoded as the password went out.
QString refusalIn(const QByteArray &replies, const QString &password)
{
    static const QRegularExpression refusal(QStringLiteral("^[45][0-9][0-9][ -]"));
    QString last;
    for (const QByteArray &raw : replies.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (refusal.match(line).hasMatch())
            last = line;
    }
    const QString mask = QStringLiteral("***");
    if (!password.isEmpty())
        last.replace(password, mask, Qt::CaseInsensitive);
    if (const QString bare = password.trimmed(); !bare.isEmpty() && bare != password)
        last.replace(bare, mask, Qt::CaseInsensitive);
    return last.left(200);
}

// Drops the operator's input while a command runs: a click or a key would otherwise run a
// second action in the middle of this one, or once it ends (a click on another page closes
// this one), and a window closed meanwhile would leave the waiting handler returning into a
// form (or library) that is gone.
class InputBlocker final : public QObject
{
public:
    InputBlocker() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputBlocker() override { QCoreApplication::instance()->removeEventFilter(this); }
    Q_DISABLE_COPY_MOVE(InputBlocker)

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return kvl::isOperatorInput(event->type());
    }
};

} // namespace

struct FtpClient::Request
{
    QString url;
    bool noBody = false;
    bool nameListOnly = false;
    QList<QByteArray> quote;
    QByteArray *body = nullptr;
    QIODevice *sink = nullptr;
    QIODevice *source = nullptr;
    qint64 sourceSize = 0;
    bool setUp = false;      // the connection's set-up goes first even where it is reused
    bool repeatable = false; // reads only: may go again on a new connection
    QByteArray replies;
    CURLcode result = CURLE_OK;
};

// Where libcurl is about to open a socket for a request: a new control connection may be
// refused until the request carries the connection's set-up (data connections go to another
// port). Every socket is closed on exec, so a program started from the viewer does not hold
// the server's connections open.
struct FtpClient::Connecting
{
    int controlPort = 0;
    bool mayConnect = true;
    bool refused = false;
    bool opened = false; // a new control connection

    curl_socket_t open(const curl_sockaddr *address)
    {
        if (portOf(address) == controlPort) {
            refused = !mayConnect;
            opened = mayConnect;
            if (refused)
                return CURL_SOCKET_BAD;
        }
        int type = address->socktype;
#ifdef SOCK_CLOEXEC
        type |= SOCK_CLOEXEC;
#endif
        return socket(address->family, type, address->protocol);
    }

    static int portOf(const curl_sockaddr *address)
    {
        if (address->family != AF_INET || address->addrlen < sizeof(sockaddr_in))
            return 0;
        sockaddr_in in{};
        std::memcpy(&in, &address->addr, sizeof in);
        const auto *bytes = reinterpret_cast<const unsigned char *>(&in.sin_port);
        return bytes[0] << 8 | bytes[1];
    }
};

FtpClient::FtpClient()
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    m_curl = curl_easy_init();
    m_multi = curl_multi_init();
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("ftp"));
    m_context = new QObject;
    m_context->moveToThread(m_thread.get());
    m_thread->start();
}

FtpClient::~FtpClient()
{
    close();
    m_thread->quit();
    m_thread->wait();
    delete m_context; // its thread has ended: nothing runs in it any more
    curl_multi_cleanup(static_cast<CURLM *>(m_multi));
    curl_easy_cleanup(handle(m_curl));
    curl_global_cleanup();
}

void FtpClient::runOffThread(const std::function<void()> &job)
{
    QEventLoop loop;
    std::unique_ptr<InputBlocker> blocker;
    if (QCoreApplication::instance())
        blocker = std::make_unique<InputBlocker>();
    QMetaObject::invokeMethod(
        m_context,
        [&job, &loop] {
            job();
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    // All events: input that waited in the queue would run once the command has ended.
    loop.exec(QEventLoop::AllEvents);
}

bool FtpClient::perform(Request &r)
{
    runOffThread([this, &r] { execute(r); });
    return settle(r);
}

bool FtpClient::settle(const Request &r)
{
    if (r.result == CURLE_OK)
        return true;
    m_failure = failureOf(r.result);
    m_reply = refusalIn(r.replies, m_account.password);
    if (dropsConnection(r.result))
        m_open = false;
    return false;
}

// Every connection gets the set-up the first one had. libcurl opens a new one in the middle
// of a request where the server has hung up: that try is stopped before it connects, so no
// name goes out in the wrong encoding, and the request goes again with the set-up in front.
// A reused connection that the server hung up as the command went out (it said nothing to
// this request) is made anew too where the request only reads.
void FtpClient::execute(Request &r)
{
    Connecting connecting;
    connecting.controlPort = m_account.port;
    connecting.mayConnect = r.setUp || !m_utf8;
    attempt(r, r.setUp && m_utf8, connecting);
    const bool hungUp = r.repeatable && !connecting.opened && r.replies.isEmpty() &&
                        hungUpOn(r.result) && (!r.sink || r.sink->pos() == 0);
    if (!connecting.refused && !hungUp)
        return;
    r.replies.clear();
    if (r.body)
        r.body->clear();
    connecting = Connecting{};
    connecting.controlPort = m_account.port;
    attempt(r, m_utf8, connecting);
}

void FtpClient::attempt(Request &r, bool setUp, Connecting &connecting)
{
    CURL *c = handle(m_curl);
    // A reset keeps the live connection, so every command reuses it.
    curl_easy_reset(c);
    const QByteArray url = r.url.toUtf8();
    const QByteArray user = m_account.user.toUtf8();
    const QByteArray password = m_account.password.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, CURLFTPMETHOD_SINGLECWD);
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, appendTo);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &r.replies);
    curl_opensocket_callback open = [](void *context, curlsocktype, curl_sockaddr *address) {
        return static_cast<Connecting *>(context)->open(address);
    };
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, open);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &connecting);
    curl_slist *quote = nullptr;
    // Servers that speak UTF-8 anyway may refuse the option.
    if (setUp)
        quote = curl_slist_append(quote, "*OPTS UTF8 ON");
    for (const QByteArray &q : std::as_const(r.quote))
        quote = curl_slist_append(quote, q.constData());
    if (quote)
        curl_easy_setopt(c, CURLOPT_QUOTE, quote);
    if (r.noBody)
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    if (r.nameListOnly)
        curl_easy_setopt(c, CURLOPT_DIRLISTONLY, 1L);
    if (r.body) {
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, appendTo);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, r.body);
    } else if (r.sink) {
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeTo);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, r.sink);
    }
    if (r.source) {
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, readFrom);
        curl_easy_setopt(c, CURLOPT_READDATA, r.source);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(r.sourceSize));
    }
    r.result = CURLcode(transfer(c));
    curl_easy_setopt(c, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(quote);
}

int FtpClient::transfer(void *curl)
{
    CURLM *multi = static_cast<CURLM *>(m_multi);
    CURL *c = handle(curl);
    if (!multi || curl_multi_add_handle(multi, c) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    for (bool done = false; !done;) {
        int running = 0;
        if (const CURLMcode failure = curl_multi_perform(multi, &running); failure != CURLM_OK) {
            result = failure == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg *message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == c) {
                result = message->data.result;
                done = true;
            }
        }
        if (done)
            break;
        if (running == 0) {
            result = CURLE_GOT_NOTHING;
            break;
        }
        long timeout = -1;
        curl_multi_timeout(multi, &timeout);
        fd_set readable, writable, failed;
        FD_ZERO(&readable);
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        int highest = -1;
        curl_multi_fdset(multi, &readable, &writable, &failed, &highest);
        // Now and then, after a passive-mode reply, libcurl waits on no socket and sets no
        // timer although it only needs another turn; the easy interface gives it that turn
        // a second later, so a folder listing took a second. Waiting on nothing means: turn
        // again within a millisecond.
        int wait = timeout < 0 || timeout > 1000 ? 1000 : int(timeout);
        if (highest < 0)
            wait = wait < 1 ? wait : 1;
        curl_multi_poll(multi, nullptr, 0, wait, nullptr);
    }
    curl_multi_remove_handle(multi, c);
    return result;
}

QString FtpClient::nameEncoding() const
{
    return m_utf8 ? QStringLiteral("UTF-8") : m_account.ansiCodePage;
}

QString FtpClient::charactersOutside(const QString &name) const
{
    return meetdocs::charactersOutside(name, nameEncoding());
}

QByteArray FtpClient::encodeName(const QString &name) const
{
    return encodedName(name, nameEncoding());
}

// A name with "?" in place of what the code page lacks would create, replace or fetch another
// file than the one meant.
bool FtpClient::sendable(std::initializer_list<QString> names)
{
    for (const QString &name : names) {
        if (!charactersOutside(name).isEmpty()) {
            failLocally(Failure::Unsendable);
            return false;
        }
    }
    return true;
}

QString FtpClient::decode(const QByteArray &bytes) const
{
    QStringDecoder decoder(m_utf8 ? "UTF-8" : m_account.ansiCodePage.toLatin1().constData());
    if (!decoder.isValid())
        return QString::fromUtf8(bytes);
    return decoder.decode(bytes);
}

QString FtpClient::dirUrl(const QString &dir) const
{
    // The whole path in one escaped piece: libcurl sends it as one "CWD /a/b".
    return QStringLiteral("ftp://%1:%2/%3/")
        .arg(m_account.host)
        .arg(m_account.port)
        .arg(QString::fromLatin1(encodeName(dir).toPercentEncoding()));
}

QString FtpClient::fileUrl(const QString &dir, const QString &name) const
{
    return dirUrl(dir) + QString::fromLatin1(encodeName(name).toPercentEncoding());
}

void FtpClient::failLocally(Failure failure)
{
    m_failure = failure;
    m_reply.clear();
}

FtpClient::OpenResult FtpClient::open(const Account &account)
{
    close();
    m_account = account;
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9.-]*$"));
    if (!hostName.match(account.host).hasMatch()) {
        failLocally(Failure::BadAddress);
        return OpenResult::Refused;
    }
    return greet();
}

// FEAT, the encoding and "/" on the connection the next request uses: libcurl logs in first
// when it has none.
FtpClient::OpenResult FtpClient::greet()
{
    m_utf8 = false;
    Request hello;
    hello.url = QStringLiteral("ftp://%1:%2/").arg(m_account.host).arg(m_account.port);
    hello.noBody = true;
    // FEAT is optional (RFC 2389): a server that refuses it (500, 502) announces nothing,
    // so no UTF8.
    hello.quote = {QByteArrayLiteral("*FEAT")};
    if (!perform(hello))
        return OpenResult::Refused;
    m_open = true;
    for (const QByteArray &line : hello.replies.split('\n')) {
        if (line.trimmed().toUpper() == "UTF8")
            m_utf8 = true;
    }
    if (m_utf8) {
        Request on;
        on.url = hello.url;
        on.noBody = true;
        on.setUp = true;
        if (!perform(on))
            return OpenResult::Refused;
    }
    return changeDir(QStringLiteral("/")) ? OpenResult::Ready : OpenResult::RootDenied;
}

bool FtpClient::setUp()
{
    const Account account = m_account;
    return open(account) != OpenResult::Refused;
}

bool FtpClient::ensureOpen()
{
    if (!m_open)
        return setUp();
    Request noop;
    noop.url = dirUrl(m_cwd.isEmpty() ? QStringLiteral("/") : m_cwd);
    noop.noBody = true;
    noop.repeatable = true;
    noop.quote = {QByteArrayLiteral("NOOP")};
    // A connection libcurl makes anew for the NOOP (the old one dropped after a refused
    // command, say) gets the encoding as every new one does.
    return perform(noop) || setUp();
}

void FtpClient::close()
{
    if (!m_curl)
        return;
    if (m_open) {
        // Dropping the connections sends QUIT.
        runOffThread([this] {
            curl_multi_cleanup(static_cast<CURLM *>(m_multi));
            m_multi = curl_multi_init();
        });
    }
    m_open = false;
    m_cwd.clear();
}

bool FtpClient::changeDir(const QString &path)
{
    if (!m_open || !sendable({path}))
        return false;
    Request r;
    r.url = dirUrl(path);
    r.noBody = true;
    r.repeatable = true;
    if (!perform(r))
        return false;
    m_cwd = path;
    return true;
}

bool FtpClient::list(QStringList &lines)
{
    QByteArray body;
    Request r;
    r.url = dirUrl(m_cwd);
    r.body = &body;
    r.repeatable = true;
    if (!perform(r))
        return false;
    lines = listingLines(decode(body));
    return true;
}

bool FtpClient::nameList(QStringList &names)
{
    QByteArray body;
    Request r;
    r.url = dirUrl(m_cwd);
    r.body = &body;
    r.nameListOnly = true;
    r.repeatable = true;
    if (!perform(r))
        return false;
    names = listingLines(decode(body));
    return true;
}

FtpClient::FolderListing FtpClient::listFolder(const QString &path, QStringList &details,
                                               QStringList &names)
{
    if (!m_open || !sendable({path}))
        return FolderListing::NotEntered;
    // One trip to the worker for the three commands of a folder.
    QByteArray detailBytes, nameBytes;
    Request cwd, list, nlst;
    cwd.url = dirUrl(path);
    cwd.noBody = true;
    list.url = nlst.url = cwd.url;
    list.body = &detailBytes;
    nlst.body = &nameBytes;
    nlst.nameListOnly = true;
    cwd.repeatable = list.repeatable = nlst.repeatable = true;
    runOffThread([&] {
        execute(cwd);
        if (cwd.result == CURLE_OK)
            execute(list);
        if (list.result == CURLE_OK && cwd.result == CURLE_OK)
            execute(nlst);
    });
    if (!settle(cwd))
        return FolderListing::NotEntered;
    m_cwd = path;
    if (!settle(list) || !settle(nlst))
        return FolderListing::Failed;
    details = listingLines(decode(detailBytes));
    names = listingLines(decode(nameBytes));
    return FolderListing::Listed;
}

bool FtpClient::makeDir(const QString &folder, const QString &name)
{
    if (!sendable({folder, name}))
        return false;
    Request r;
    r.url = dirUrl(folder);
    r.noBody = true;
    r.quote = {QByteArrayLiteral("MKD ") + encodeName(joinFtpPath(folder, name))};
    return perform(r);
}

bool FtpClient::remove(const QString &folder, const QString &name, bool isFolder)
{
    if (!sendable({folder, name}))
        return false;
    Request r;
    r.url = dirUrl(folder);
    r.noBody = true;
    r.quote = {(isFolder ? QByteArrayLiteral("RMD ") : QByteArrayLiteral("DELE ")) +
               encodeName(joinFtpPath(folder, name))};
    return perform(r);
}

bool FtpClient::upload(const QString &localFile, const QString &name)
{
    m_partLeft.clear();
    const QString part = partName(name);
    if (!sendable({m_cwd, name, part}))
        return false;
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly)) {
        failLocally(Failure::LocalFile);
        return false;
    }
    const QString folder = m_cwd;
    // A name the suffix would make longer than a file name may be goes straight on.
    if (encodeName(part).size() > MaxNameBytes)
        return store(file, folder, name);
    if (!store(file, folder, part)) {
        discardPart(folder, part);
        return false;
    }
    if (renameOver(folder, part, name))
        return true;
    const bool noRename = m_failure == Failure::Refused;
    discardPart(folder, part);
    // A server without RNFR/RNTO (or one that will not rename over a file) gets the plain
    // STOR, as before: a transfer broken off then leaves what arrived in the earlier file's
    // place.
    if (!noRename || !file.seek(0))
        return false;
    return store(file, folder, name);
}

bool FtpClient::store(QFile &file, const QString &folder, const QString &name)
{
    Request r;
    r.url = fileUrl(folder, name);
    r.source = &file;
    r.sourceSize = file.size();
    return perform(r);
}

bool FtpClient::renameOver(const QString &folder, const QString &from, const QString &to)
{
    Request r;
    r.url = dirUrl(folder);
    r.noBody = true;
    r.quote = {QByteArrayLiteral("RNFR ") + encodeName(joinFtpPath(folder, from)),
               QByteArrayLiteral("RNTO ") + encodeName(joinFtpPath(folder, to))};
    return perform(r);
}

// The failure that is told stays the one that stopped the upload.
void FtpClient::discardPart(const QString &folder, const QString &part)
{
    const Failure failure = m_failure;
    const QString reply = m_reply;
    if (!ensureOpen()) {
        m_partLeft = joinFtpPath(folder, part);
    } else if (!remove(folder, part, false)) {
        // Refused, perhaps because the server never made the file.
        QStringList names;
        if (!changeDir(folder) || !nameList(names) || names.contains(part))
            m_partLeft = joinFtpPath(folder, part);
    }
    m_failure = failure;
    m_reply = reply;
}

bool FtpClient::download(const QString &name, const QString &localFile)
{
    // Written beside the target and put in its place only when complete, so a failed
    // transfer leaves an existing file as it was. No sync to disk: a viewed or exported copy
    // is not worth the wait.
    if (!sendable({m_cwd, name}))
        return false;
    const QFileInfo target(localFile);
    QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!file.open()) {
        failLocally(Failure::LocalFile);
        return false;
    }
    Request r;
    r.url = fileUrl(m_cwd, name);
    r.sink = &file;
    r.repeatable = true;
    if (!perform(r))
        return false;
    if (!file.flush()) {
        failLocally(Failure::LocalFile);
        return false;
    }
    file.close();
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(file.fileName().toStdU16String()),
                            std::filesystem::path(localFile.toStdU16String()), error);
    if (error) {
        failLocally(Failure::LocalFile);
        return false;
    }
    file.setAutoRemove(false);
    // A temporary file is private; the copy gets the usual permissions.
    QFile::setPermissions(localFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return true;
}

} // namespace meetdocs
