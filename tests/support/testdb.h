#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct st_mysql;

// Direct access to the private MariaDB server of the test fixture, on Connector/C, so tests can
// prepare rows and check what the system wrote.
namespace kvltest {

struct DbSettings
{
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString database; // the fixture's database with db/schema.sql loaded
};

// Reads the settings the fixture wrote (the file named by KVL_TEST_DB).
DbSettings dbSettings();

// A file of the source tree (KVL_SOURCE_DIR, else the tree this helper was built from).
QString sourcePath(const QString &relative);
QString schemaPath(); // db/schema.sql
// The demo meet: db/demo.sql, then each module's db/demo-*.sql in name order (relative paths).
QStringList demoSqlFiles();

using Row = std::vector<std::optional<QString>>; // nullopt is SQL NULL

class TestDb
{
public:
    // Connects to the fixture's database, or to `database` when given.
    explicit TestDb(const QString &database = {});
    ~TestDb();
    TestDb(const TestDb &) = delete;
    TestDb &operator=(const TestDb &) = delete;

    // A database of its own for one test program (dropped and made anew, schema loaded), so
    // test programs running side by side never see each other's rows. Returns its settings.
    static DbSettings freshDatabase(const QString &name);
    // The same, then the SQL files given (paths relative to the source tree, e.g. "db/demo.sql").
    static DbSettings freshDatabase(const QString &name, const QStringList &sqlFiles);

    void exec(const QString &sql);           // throws std::runtime_error with the server's message
    void execScript(const QString &sqlText); // several statements separated by ";"
    void execFile(const QString &path);      // a script file, UTF-8
    std::vector<Row> query(const QString &sql);        // throws on error
    std::optional<QString> scalar(const QString &sql); // first column of the first row
    qint64 count(const QString &sql);                  // scalar as a number
    quint64 affectedRows() const;                      // rows the last exec changed

    const DbSettings &settings() const { return m_settings; }

private:
    DbSettings m_settings;
    st_mysql *m_conn = nullptr;
};

} // namespace kvltest
