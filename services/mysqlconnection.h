#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <optional>

struct st_mysql;

namespace kvl {

// What the service connects with. The password is never part of a message or a log line.
struct MySqlParams
{
    QString server;
    QString user;
    QString password;
    QString database;
    QString port; // decimal text as stored
};

// How long the client library waits for the server, in seconds, so that a server that stops
// answering (stopped, hung, its network gone) ends a call with an error instead of freezing the
// station for good. A read waits for the first answer to a statement, which may come only once
// the server's own lock wait (innodb_lock_wait_timeout, 50 s by default) has ended it; rows
// that stream in never wait that long. After a reconnect that failed only once it had waited
// (a hung server, a network gone), calls fail at once for `retryAfter` seconds: each call of a
// form would otherwise cost its own connect timeout. A server that refuses at once is asked
// again by the next call.
struct MySqlTimeouts
{
    unsigned connect = 10;
    unsigned read = 90;
    unsigned write = 90;
    unsigned retryAfter = 5;
};

// The port text as a TCP port: a whole number 1..65535 (blanks around it allowed), else none.
std::optional<unsigned> parsePort(const QString &text);

// One MariaDB connection over TCP in utf8mb4, the server's default sql_mode kept (the outside
// libraries share the session). Closed when the object goes.
class MySqlConnection final
{
public:
    MySqlConnection();
    ~MySqlConnection();
    MySqlConnection(const MySqlConnection &) = delete;
    MySqlConnection &operator=(const MySqlConnection &) = delete;

    // False when the port text is no port or the server refuses; lastError() says why. The
    // parameters are kept for reconnect().
    bool open(const MySqlParams &params);
    // Opens again with the parameters of the last successful open(); false when there were
    // none, the server still refuses, or a slow failed attempt was less than retryAfter ago.
    bool reconnect();
    // Taken by the next open().
    void setTimeouts(const MySqlTimeouts &timeouts) { m_timeouts = timeouts; }
    const MySqlTimeouts &timeouts() const { return m_timeouts; }
    bool isOpen() const { return m_mysql != nullptr; }
    void close();
    // The operator gave a call up: the connection goes, and calls fail at once for retryAfter
    // seconds, as after a reconnect that waited in vain.
    void giveUp();

    // Runs one statement and drops whatever result it gives; true when the server executed it.
    bool exec(const QString &sql);
    // The rows the last successful exec() changed (matched rows are not counted); -1 after a
    // failure.
    qint64 affectedRows() const { return m_affectedRows; }
    // The session has an open transaction, as the server's last answer said.
    bool inTransaction() const;
    // Asks the server whether the session still has its transaction: an error answer carries no
    // status flags, so after a failure inside a transaction (the server may have rolled it back
    // whole) a statement that touches nothing brings them. The last error stays.
    bool transactionStillOpen();
    // Table names of the connected database, as the server lists them; empty on failure.
    QStringList tables();

    st_mysql *handle() const { return m_mysql; }
    QString lastError() const { return m_lastError; }
    // The error number of the last failure that exec() or noteFailure() saw; 0 after success.
    int lastErrorNo() const { return m_lastErrorNo; }
    // Takes the error of a call made on handle() by someone else (a SELECT), or clears it.
    void noteFailure();
    void noteSuccess();
    // Fails a call that is not sent: the transaction it belongs to is gone at the server (a
    // lost session, or `errorNo`, the error with which the server rolled it back).
    void noteTransactionLost(int errorNo);
    // Fails a call that is not sent: another call of this station still waits for the server.
    void noteBusy();

private:
    void takeError();

    st_mysql *m_mysql = nullptr;
    QString m_lastError;
    int m_lastErrorNo = 0;
    qint64 m_affectedRows = -1;
    std::optional<MySqlParams> m_params;
    MySqlTimeouts m_timeouts;
    QElapsedTimer m_sinceFailedReconnect; // invalid unless the last reconnect failed
};

} // namespace kvl
