/*
 * Talks to the fixture's MariaDB server through Connector/C. dbSettings() reads host, port, user
 * and database from the INI file the fixture wrote, and each TestDb opens one connection with
 * them, optionally to another database. freshDatabase() uses a short-lived admin connection to
 * drop and recreate a database, then loads the schema and any listed files through execScript().
 * exec(), query(), scalar() and count() send one statement each and throw std::runtime_error on
 * failure, with the server's message and a shortened copy of the SQL.
 */
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>

#include <mysql.h>

#include <stdexcept>

namespace kvltest {

namespace {

[[noreturn]] void fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

QString shortened(const QString &sql)
{
    // Example: a 450-character statement becomes its first 300 characters followed by "..."; 300
    // or fewer stay whole.
    constexpr int limit = 300;
    return sql.size() <= limit ? sql : sql.left(limit) + QStringLiteral("...");
}

[[noreturn]] void failOn(st_mysql *conn, const QString &sql)
{
    fail(QStringLiteral("%1 (error %2) in: %3")
             .arg(QString::fromUtf8(mysql_error(conn)))
             .arg(mysql_errno(conn))
             .arg(shortened(sql)));
}

// Database names end up in statements: only plain identifiers are accepted.
void checkName(const QString &name)
{
    // Example: "kvl_team_stations" passes; an empty name, one over 64 characters, or one holding a
    // backquote or hyphen throws.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    if (!plain.match(name).hasMatch())
        fail(QStringLiteral("not a plain database name: \"%1\"").arg(name));
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

// Frees a result set on every path out.
struct Result
{
    MYSQL_RES *res = nullptr;
    ~Result()
    {
        if (res)
            mysql_free_result(res);
    }
};

} // namespace

DbSettings dbSettings()
{
    const QString path = qEnvironmentVariable("KVL_TEST_DB");
    // Each check throws at the first missing piece: no variable, then no file, then an incomplete
    // group.
    if (path.isEmpty())
        fail(QStringLiteral("KVL_TEST_DB is not set: run the test through CTest"));
    if (!QFile::exists(path))
        fail(QStringLiteral("no database settings at %1: the mariadb fixture did not run")
                 .arg(path));
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("database"));
    DbSettings s;
    s.host = ini.value(QStringLiteral("host")).toString();
    bool portOk = false;
    s.port = ini.value(QStringLiteral("port")).toInt(&portOk);
    s.user = ini.value(QStringLiteral("user")).toString();
    s.password = ini.value(QStringLiteral("password")).toString();
    s.database = ini.value(QStringLiteral("database")).toString();
    // Only the password may be empty; a port that is not a number or not above zero is refused.
    if (s.host.isEmpty() || !portOk || s.port <= 0 || s.user.isEmpty() || s.database.isEmpty())
        fail(QStringLiteral("incomplete database settings in %1").arg(path));
    return s;
}

QString sourcePath(const QString &relative)
{
    QString dir = qEnvironmentVariable("KVL_SOURCE_DIR");
    // The environment variable wins over the path fixed at build time, so a test binary can be
    // pointed at another source tree.
    if (dir.isEmpty())
        dir = QStringLiteral(KVL_TESTDB_SOURCE_DIR);
    return QDir(dir).filePath(relative);
}

QString schemaPath()
{
    return sourcePath(QStringLiteral("db/schema.sql"));
}

QStringList demoSqlFiles()
{
    QStringList files{QStringLiteral("db/demo.sql")};
    const QDir db(sourcePath(QStringLiteral("db")));
    // QDir::Name sorts the matches, so the demo-*.sql files follow db/demo.sql in name order; the
    // list holds relative paths for sourcePath.
    for (const QString &name :
         db.entryList({QStringLiteral("demo-*.sql")}, QDir::Files, QDir::Name))
        files << QStringLiteral("db/") + name;
    return files;
}

TestDb::TestDb(const QString &database) : m_settings(dbSettings())
{
    if (!database.isEmpty()) {
        // The name is checked before it replaces the fixture's database, since it is sent to the
        // server.
        checkName(database);
        m_settings.database = database;
    }
    // The library's global set-up is not thread-safe; do it once, before any connection.
    static const bool libraryReady = mysql_library_init(0, nullptr, nullptr) == 0;
    if (!libraryReady)
        fail(QStringLiteral("mysql_library_init failed"));
    m_conn = mysql_init(nullptr);
    if (!m_conn)
        fail(QStringLiteral("mysql_init failed"));
    mysql_options(m_conn, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const unsigned int timeoutSeconds = 30;
    // A server that does not answer fails the connect after 30 seconds instead of stalling the
    // test.
    mysql_options(m_conn, MYSQL_OPT_CONNECT_TIMEOUT, &timeoutSeconds);
    // The byte arrays live until mysql_real_connect returns, so the pointers it gets stay valid.
    const QByteArray host = m_settings.host.toUtf8(), user = m_settings.user.toUtf8(),
                     password = m_settings.password.toUtf8(), db = m_settings.database.toUtf8();
    if (!mysql_real_connect(m_conn, host.constData(), user.constData(), password.constData(),
                            db.constData(), static_cast<unsigned>(m_settings.port), nullptr, 0)) {
        // The message is built before mysql_close because mysql_error reads the handle that is
        // about to be closed.
        const QString message =
            QStringLiteral("cannot connect to %1:%2/%3: %4")
                .arg(m_settings.host)
                .arg(m_settings.port)
                .arg(m_settings.database, QString::fromUtf8(mysql_error(m_conn)));
        mysql_close(m_conn);
        m_conn = nullptr;
        fail(message);
    }
}

TestDb::~TestDb()
{
    if (m_conn)
        mysql_close(m_conn);
}

DbSettings TestDb::freshDatabase(const QString &name)
{
    return freshDatabase(name, {});
}

DbSettings TestDb::freshDatabase(const QString &name, const QStringList &sqlFiles)
{
    checkName(name);
    {
        TestDb admin;
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
        admin.exec(
            QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci")
                .arg(name));
    }
    TestDb db(name);
    // The schema always comes first, then the files in the order given; a failing file throws with
    // its path.
    db.execFile(schemaPath());
    for (const QString &file : sqlFiles)
        db.execFile(sourcePath(file));
    return db.settings();
}

void TestDb::exec(const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(m_conn, text.constData(), static_cast<unsigned long>(text.size())) != 0)
        failOn(m_conn, sql);
    // A statement that returns rows (a SELECT run through exec) must not leave them pending.
    Result r{mysql_store_result(m_conn)};
    // A null result with no columns means a statement without rows, such as an INSERT; a null
    // result with columns means reading the rows failed.
    if (!r.res && mysql_field_count(m_conn) != 0)
        failOn(m_conn, sql);
}

void TestDb::execScript(const QString &sqlText)
{
    const QByteArray text = sqlText.toUtf8();
    // Multi-statements are on for this call only and are turned off below even after an error, so
    // exec and query go on sending single statements.
    mysql_set_server_option(m_conn, MYSQL_OPTION_MULTI_STATEMENTS_ON);
    // Statements are split by the server, which knows quotes and comments.
    int status =
        mysql_real_query(m_conn, text.constData(), static_cast<unsigned long>(text.size()));
    QString error;
    if (status != 0)
        error = QString::fromUtf8(mysql_error(m_conn));
    // mysql_next_result gives 0 while another result follows, -1 when none is left and a positive
    // value on error, which ends the loop with that error kept; each result is stored and freed so
    // the next can be read.
    while (status == 0) {
        Result r{mysql_store_result(m_conn)};
        status = mysql_next_result(m_conn);
        if (status > 0)
            error = QString::fromUtf8(mysql_error(m_conn));
    }
    mysql_set_server_option(m_conn, MYSQL_OPTION_MULTI_STATEMENTS_OFF);
    if (!error.isEmpty())
        fail(QStringLiteral("%1 in script: %2").arg(error, shortened(sqlText)));
}

void TestDb::execFile(const QString &path)
{
    try {
        // A read failure and a script error both throw runtime_error and get the file's path put
        // in front.
        execScript(readText(path));
    } catch (const std::runtime_error &e) {
        fail(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(e.what())));
    }
}

std::vector<Row> TestDb::query(const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(m_conn, text.constData(), static_cast<unsigned long>(text.size())) != 0)
        failOn(m_conn, sql);
    Result r{mysql_store_result(m_conn)};
    std::vector<Row> rows;
    if (!r.res) {
        if (mysql_field_count(m_conn) != 0)
            failOn(m_conn, sql);
        return rows;
    }
    const unsigned columns = mysql_num_fields(r.res);
    rows.reserve(mysql_num_rows(r.res));
    while (MYSQL_ROW row = mysql_fetch_row(r.res)) {
        // Lengths are used instead of the terminating zero, so a value holding zero bytes stays
        // whole; a null column pointer is SQL NULL and becomes nullopt.
        const unsigned long *lengths = mysql_fetch_lengths(r.res);
        Row out;
        out.reserve(columns);
        for (unsigned i = 0; i < columns; ++i) {
            if (row[i])
                out.emplace_back(QString::fromUtf8(row[i], static_cast<qsizetype>(lengths[i])));
            else
                out.emplace_back(std::nullopt);
        }
        rows.push_back(std::move(out));
    }
    return rows;
}

std::optional<QString> TestDb::scalar(const QString &sql)
{
    const std::vector<Row> rows = query(sql);
    // No row, no column or a NULL first value all give nullopt.
    if (rows.empty() || rows.front().empty())
        return std::nullopt;
    return rows.front().front();
}

qint64 TestDb::count(const QString &sql)
{
    const std::optional<QString> value = scalar(sql);
    if (!value)
        fail(QStringLiteral("no number from: %1").arg(shortened(sql)));
    bool ok = false;
    // Only a whole number passes: "12" gives 12, while "12.5" or a NULL throws.
    const qint64 n = value->toLongLong(&ok);
    if (!ok)
        fail(QStringLiteral("\"%1\" is no whole number, from: %2").arg(*value, shortened(sql)));
    return n;
}

quint64 TestDb::affectedRows() const
{
    // This covers the connection's last statement, so it belongs right after the exec it is about.
    return mysql_affected_rows(m_conn);
}

} // namespace kvltest
