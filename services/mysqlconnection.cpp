#include "mysqlconnection.h"

#include "resultfill.h"
#include "serverwait.h"
#include "sqlquote.h"

#include <errmsg.h>
#include <mysql.h>

namespace kvl {

namespace {

constexpr qint64 SlowConnectMs = 1000;

} // namespace

std::optional<unsigned> parsePort(const QString &text)
{
    const std::optional<qint64> n = sql::parseInteger(text);
    if (!n || *n < 1 || *n > 65535)
        return std::nullopt;
    return static_cast<unsigned>(*n);
}

MySqlConnection::MySqlConnection() = default;

MySqlConnection::~MySqlConnection()
{
    close();
}

bool MySqlConnection::open(const MySqlParams &params)
{
    close();
    const std::optional<unsigned> port = parsePort(params.port);
    if (!port) {
        m_lastError = QStringLiteral("the port is not a whole number from 1 to 65535");
        return false;
    }
    MYSQL *mysql = mysql_init(nullptr);
    if (!mysql) {
        m_lastError = QStringLiteral("out of memory");
        return false;
    }
    // TCP always, so the stored port counts even for "localhost"; no silent reconnect inside
    // the client library (it would lose a transaction unnoticed): the service reconnects
    // itself where that is safe; no LOCAL INFILE from this station.
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    const my_bool off = 0;
    const unsigned noLocalInfile = 0;
    mysql_options(mysql, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &m_timeouts.connect);
    mysql_options(mysql, MYSQL_OPT_READ_TIMEOUT, &m_timeouts.read);
    mysql_options(mysql, MYSQL_OPT_WRITE_TIMEOUT, &m_timeouts.write);
    mysql_options(mysql, MYSQL_OPT_RECONNECT, &off);
    mysql_options(mysql, MYSQL_OPT_LOCAL_INFILE, &noLocalInfile);
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // Every wait for the server goes through the wait box's loop.
    mysql_optionsv(mysql, MARIADB_OPT_IO_WAIT, &ServerWait::waitForSocket);

    const QByteArray host = params.server.trimmed().toUtf8();
    const QByteArray user = params.user.toUtf8();
    const QByteArray password = params.password.toUtf8();
    const QByteArray database = params.database.toUtf8();
    if (!mysql_real_connect(mysql, host.constData(), user.constData(), password.constData(),
                            database.constData(), *port, nullptr, 0)) {
        // The client's message names user and host, never the password.
        m_lastError = QString::fromUtf8(mysql_error(mysql));
        mysql_close(mysql);
        return false;
    }
    m_mysql = mysql;
    m_params = params;
    m_sinceFailedReconnect.invalidate();
    // The error number stays: after a reconnect the caller still learns that the call which
    // found the connection lost failed.
    m_lastError.clear();
    followQuotingMode(m_mysql);
    return true;
}

bool MySqlConnection::reconnect()
{
    if (!m_params)
        return false;
    if (m_sinceFailedReconnect.isValid() &&
        m_sinceFailedReconnect.elapsed() < qint64(m_timeouts.retryAfter) * 1000) {
        close();
        return false;
    }
    const MySqlParams params = *m_params;
    QElapsedTimer attempt;
    attempt.start();
    if (open(params))
        return true;
    // A server that refuses at once costs nothing to ask again, so the call after it comes
    // back already works; only an attempt that waited (a hung server, a network gone) holds
    // the calls off.
    if (attempt.elapsed() >= SlowConnectMs)
        m_sinceFailedReconnect.start();
    return false;
}

void MySqlConnection::close()
{
    if (m_mysql) {
        mysql_close(m_mysql);
        m_mysql = nullptr;
    }
}

void MySqlConnection::giveUp()
{
    close();
    if (m_params)
        m_sinceFailedReconnect.start();
}

void MySqlConnection::takeError()
{
    m_lastError =
        m_mysql ? QString::fromUtf8(mysql_error(m_mysql)) : QStringLiteral("not connected");
    // Without a handle the connection is as good as lost.
    m_lastErrorNo = m_mysql ? static_cast<int>(mysql_errno(m_mysql)) : CR_SERVER_GONE_ERROR;
}

void MySqlConnection::noteFailure()
{
    takeError();
    m_affectedRows = -1;
}

void MySqlConnection::noteSuccess()
{
    m_lastError.clear();
    m_lastErrorNo = 0;
}

void MySqlConnection::noteTransactionLost(int errorNo)
{
    m_lastErrorNo = errorNo;
    m_lastError =
        errorNo == CR_SERVER_LOST || errorNo == CR_SERVER_GONE_ERROR
            ? QStringLiteral("the connection was lost inside a transaction")
            : QStringLiteral("the server rolled the transaction back (error %1)").arg(errorNo);
    m_affectedRows = -1;
}

bool MySqlConnection::transactionStillOpen()
{
    if (!m_mysql)
        return false;
    // DO reads no table: it neither waits for a lock nor begins a transaction.
    static const char probe[] = "DO 0";
    if (mysql_real_query(m_mysql, probe, sizeof probe - 1))
        return false;
    return inTransaction();
}

void MySqlConnection::noteBusy()
{
    m_lastError = QStringLiteral("another call of this station is still waiting for the server");
    m_lastErrorNo = CR_COMMANDS_OUT_OF_SYNC;
    m_affectedRows = -1;
}

bool MySqlConnection::inTransaction() const
{
    unsigned int status = 0;
    return m_mysql && mariadb_get_infov(m_mysql, MARIADB_CONNECTION_SERVER_STATUS, &status) == 0 &&
           (status & SERVER_STATUS_IN_TRANS) != 0;
}

bool MySqlConnection::exec(const QString &sql)
{
    m_affectedRows = -1;
    if (!m_mysql) {
        takeError();
        return false;
    }
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(m_mysql, text.constData(), static_cast<unsigned long>(text.size()))) {
        takeError();
        return false;
    }
    const my_ulonglong changed = mysql_affected_rows(m_mysql);
    // A statement may still hand back results (a SELECT given to DoSQL, a CALL): read and drop
    // every one, so the connection is ready for the next statement.
    bool ok = true;
    if (MYSQL_RES *res = mysql_store_result(m_mysql))
        mysql_free_result(res);
    else if (mysql_field_count(m_mysql) != 0)
        ok = false;
    ok = drainResults(m_mysql) && ok;
    followQuotingMode(m_mysql);
    if (!ok) {
        takeError();
        return false;
    }
    noteSuccess();
    m_affectedRows = changed == static_cast<my_ulonglong>(-1) ? -1 : static_cast<qint64>(changed);
    return true;
}

QStringList MySqlConnection::tables()
{
    QStringList names;
    if (!m_mysql)
        return names;
    MYSQL_RES *res = mysql_list_tables(m_mysql, nullptr);
    if (!res) {
        takeError();
        return names;
    }
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long *lengths = mysql_fetch_lengths(res);
        if (row[0])
            names.append(QString::fromUtf8(row[0], static_cast<qsizetype>(lengths[0])));
    }
    mysql_free_result(res);
    return names;
}

} // namespace kvl
