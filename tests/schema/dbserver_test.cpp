/*
 * Drives the dbserver script as a child process and checks what it leaves behind: the settings
 * file it writes, the running server's pid and port, the accounts it creates, and that nothing
 * remains after stop. dbserver runs the script and collects its merged output. Server ties one
 * server folder to a stop in its destructor, so a failed assertion still shuts the server down.
 * The tests then connect through TestDb, which reads the settings file named by KVL_TEST_DB, so
 * that variable must be set before each connection is made. Helpers parse error numbers from
 * refused statements and check process and port liveness from outside.
 */
#include "testdb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>

using kvltest::TestDb;

namespace {

// Result of one dbserver run: the exit code, and stdout and stderr interleaved as one text.
struct Outcome
{
    // Stays -1 when the script did not end normally, so a crash or a kill never reads as success.
    int exitCode = -1;
    QString output;
};

// Runs the script with the given arguments and blocks until it ends or two minutes pass.
Outcome dbserver(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(kvltest::sourcePath(QStringLiteral("scripts/dbserver")), args);
    // On timeout the process is killed rather than left running.
    if (!p.waitForFinished(120000))
        p.kill();
    // Merged channels let readAll return the error text along with normal output, which assertions
    // print on failure.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAll())};
}

// Reads `key` from `section` of an INI file. A missing file or key gives an empty string, which
// toInt turns into 0.
QString setting(const QString &file, const char *key, const char *section = "database")
{
    QSettings ini(file, QSettings::IniFormat);
    // QSettings addresses a key inside a group as "group/key".
    return ini.value(QString::fromUtf8(section) + QLatin1Char('/') + QString::fromUtf8(key))
        .toString();
}

// A settings file for TestDb: the [database] of `from` with the user, port and database given.
QString settingsFor(const QTemporaryDir &tmp, const QString &from, const QString &name,
                    const QString &user, const QString &password, const QString &port)
{
    // The file is named after `name`, so several settings files can sit side by side in the same
    // temporary folder.
    const QString path = tmp.filePath(name + QStringLiteral(".ini"));
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("database"));
    ini.setValue(QStringLiteral("host"), setting(from, "host"));
    ini.setValue(QStringLiteral("port"), port);
    ini.setValue(QStringLiteral("user"), user);
    ini.setValue(QStringLiteral("password"), password);
    ini.setValue(QStringLiteral("database"), setting(from, "database"));
    ini.endGroup();
    // sync writes the file to disk before the path is returned, so a TestDb built right after can
    // read it.
    ini.sync();
    return path;
}

// A connection to the server of `settingsFile` (TestDb reads the file KVL_TEST_DB names).
std::unique_ptr<TestDb> connectTo(const QString &settingsFile)
{
    // The variable is process-wide and replaces any earlier value, so every later TestDb built
    // without a new value connects to this same server.
    qputenv("KVL_TEST_DB", settingsFile.toUtf8());
    return std::make_unique<TestDb>();
}

// The server's error number of a statement that must fail, 0 when it did not.
int refusal(TestDb &db, const QString &sql)
{
    // Exceptions other than std::runtime_error pass on to the caller.
    try {
        db.exec(sql);
    } catch (const std::runtime_error &e) {
        const QString text = QString::fromUtf8(e.what());
        // Looks for the number inside "(error N)" in the message; -1 means the message holds no
        // such marker.
        const qsizetype at = text.indexOf(QStringLiteral("(error "));
        // 7 is the length of "(error ". For "... (error 1142) ..." the rest begins "1142) ...",
        // and the text before the first ')' converts to 1142.
        return at < 0 ? -1 : text.mid(at + 7).section(QLatin1Char(')'), 0, 0).toInt();
    }
    return 0;
}

// A process that has ended but is not reaped yet (a zombie) counts as gone.
bool processAlive(qint64 pid)
{
    // A pid of 0 is what Server::pid returns when there is no pid file, so it counts as gone.
    if (pid <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // In /proc/<pid>/stat the command name sits in parentheses and may itself contain ')'.
    // Searching from the end finds the closing one.
    const qsizetype close = text.lastIndexOf(')');
    // The state letter comes two characters after the ')'. For "1234 (srv) S ..." close is 9 and
    // index 11 holds 'S'; 'Z' marks a zombie.
    return close > 0 && text.size() > close + 2 && text.at(close + 2) != 'Z';
}

// True when something accepts a TCP connection on loopback at `port` within two seconds.
bool portAnswers(int port)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    return s.waitForConnected(2000);
}

// One private server in a folder of its own, stopped whatever the test does.
class Server
{
public:
    // The settings file lives inside the server's own folder, so every Server in a test has its
    // own.
    explicit Server(const QString &dir) : m_dir(dir), m_ini(dir + QStringLiteral("/db.ini")) {}
    // Stopping here covers every early return from a failed ASSERT. The tests show that stop on an
    // already stopped folder still exits 0.
    ~Server() { dbserver({QStringLiteral("stop"), m_dir}); }
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    Outcome start(const QStringList &sqlFiles = {})
    {
        return dbserver(QStringList{QStringLiteral("start"), m_dir, m_ini} + sqlFiles);
    }
    Outcome stop() { return dbserver({QStringLiteral("stop"), m_dir}); }
    // Read from the settings file on each call, so it is 0 once stop has removed that file.
    int port() const { return setting(m_ini, "port").toInt(); }
    // Reads the pid the script leaves in the folder; 0 when there is no pid file.
    qint64 pid() const
    {
        QFile f(m_dir + QStringLiteral("/server.pid"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
    }
    const QString &ini() const { return m_ini; }
    const QString &dir() const { return m_dir; }

private:
    QString m_dir;
    QString m_ini;
};

// Writes `sql` to a file named `name` in the temporary folder and returns its path.
QString writeSql(const QTemporaryDir &tmp, const char *name, const char *sql)
{
    const QString path = tmp.filePath(QString::fromUtf8(name));
    QFile f(path);
    // EXPECT rather than ASSERT, because a gtest ASSERT can only return from a void function. The
    // path is returned even if the write failed.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(sql);
    return path;
}

// One run through a server's life: start with two SQL files, check settings and accounts, stop,
// and stop again.
TEST(DbServer, StartsLoadsWritesSettingsAndStopsTwice)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString a =
        writeSql(tmp, "a.sql", "CREATE TABLE Upper_T (id INT PRIMARY KEY, s VARCHAR(9));");
    // The table name differs in case from the CREATE in a.sql. The value mixes multi-byte
    // characters with one outside the Basic Multilingual Plane, which must fit the nine-character
    // column.
    const QString b = writeSql(tmp, "b.sql", "INSERT INTO upper_t VALUES (1, '田径🏃');");
    Server server(tmp.filePath(QStringLiteral("srv")));
    const Outcome started = server.start({a, b});
    ASSERT_EQ(started.exitCode, 0) << started.output.toStdString();

    EXPECT_EQ(setting(server.ini(), "host"), QStringLiteral("127.0.0.1"));
    EXPECT_GT(server.port(), 0);
    EXPECT_NE(server.port(), 3306);
    EXPECT_EQ(setting(server.ini(), "database"), QStringLiteral("kvl_test"));
    EXPECT_FALSE(setting(server.ini(), "password").isEmpty());
    // The settings file holds passwords, so others must not be able to read it.
    EXPECT_FALSE(QFile::permissions(server.ini()) & QFileDevice::ReadOther);
    const qint64 pid = server.pid();
    EXPECT_TRUE(processAlive(pid));

    // Points TestDb at this server's admin settings before the scoped connection below is made.
    qputenv("KVL_TEST_DB", server.ini().toUtf8());
    {
        // The block closes this connection before the station account is tried.
        TestDb db;
        // The files ran in order, in the fixture's database, names folded to lower case.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT s FROM UPPER_T WHERE id = 1")),
                  QStringLiteral("田径🏃"));
        // Exactly one table must exist in the database, under its lower-case name.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                           "table_schema = DATABASE()")),
                  QStringLiteral("upper_t"));
        // The user may make databases of its own.
        db.exec(QStringLiteral("CREATE DATABASE kvl_other"));
        db.exec(QStringLiteral("DROP DATABASE kvl_other"));
        // Only the socket gives root access; over the network it is refused.
        EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE user = 'root' AND "
                                          "host <> 'localhost'")),
                  0);
    }
    // The station account: the rows of the one database and nothing more.
    const QString station = setting(server.ini(), "user", "station");
    EXPECT_EQ(station, QStringLiteral("kvl_station"));
    const QString stationPassword = setting(server.ini(), "password", "station");
    EXPECT_FALSE(stationPassword.isEmpty());
    EXPECT_NE(stationPassword, setting(server.ini(), "password"));
    {
        auto db = connectTo(settingsFor(tmp, server.ini(), QStringLiteral("station"), station,
                                        stationPassword, QString::number(server.port())));
        // Each grant is cut at " IDENTIFIED", so the comparison does not depend on any password
        // clause the server appends.
        std::vector<QString> grants;
        for (const kvltest::Row &row : db->query(QStringLiteral("SHOW GRANTS")))
            grants.push_back(
                row.at(0).value_or(QString()).section(QStringLiteral(" IDENTIFIED"), 0, 0));
        EXPECT_EQ(grants,
                  (std::vector<QString>{
                      QStringLiteral("GRANT USAGE ON *.* TO `kvl_station`@`127.0.0.1`"),
                      QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON `kvl_test`.* TO "
                                     "`kvl_station`@`127.0.0.1`")}));
        // Row changes succeed for the station account, while the two statements below must fail
        // with the expected error numbers.
        db->exec(QStringLiteral("UPDATE upper_t SET s = 'x' WHERE id = 1"));
        EXPECT_EQ(refusal(*db, QStringLiteral("DROP TABLE upper_t")), 1142);
        EXPECT_EQ(refusal(*db, QStringLiteral("CREATE DATABASE kvl_other")), 1044);
    }

    // Read before stop, because stop deletes the settings file and port() would then give 0.
    const int port = server.port();
    EXPECT_EQ(server.stop().exitCode, 0);
    EXPECT_FALSE(processAlive(pid));
    EXPECT_FALSE(portAnswers(port));
    EXPECT_FALSE(QFile::exists(server.ini())); // nothing points at the stopped server
    // A second stop finds nothing running and must still exit 0.
    const Outcome again = server.stop();
    EXPECT_EQ(again.exitCode, 0) << again.output.toStdString();
}

// Starts two servers at the same time and checks they get their own ports and pids and stop
// independently.
TEST(DbServer, TwoServersSideBySideDoNotCollide)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    Server one(tmp.filePath(QStringLiteral("one")));
    Server two(tmp.filePath(QStringLiteral("two")));
    // QProcess is used directly because dbserver() blocks, which would run the two starts one
    // after the other.
    QProcess p1, p2; // started together
    p1.start(kvltest::sourcePath(QStringLiteral("scripts/dbserver")),
             {QStringLiteral("start"), one.dir(), one.ini()});
    p2.start(kvltest::sourcePath(QStringLiteral("scripts/dbserver")),
             {QStringLiteral("start"), two.dir(), two.ini()});
    ASSERT_TRUE(p1.waitForFinished(120000));
    ASSERT_TRUE(p2.waitForFinished(120000));
    ASSERT_EQ(p1.exitCode(), 0) << p1.readAll().toStdString();
    ASSERT_EQ(p2.exitCode(), 0) << p2.readAll().toStdString();
    // Both settings files were written by the concurrent starts, and their ports and pids must
    // differ. The Server destructors stop both servers at the end.
    EXPECT_NE(one.port(), two.port());
    EXPECT_NE(one.pid(), two.pid());
    EXPECT_TRUE(portAnswers(one.port()));
    EXPECT_TRUE(portAnswers(two.port()));
    EXPECT_EQ(one.stop().exitCode, 0);
    EXPECT_TRUE(portAnswers(two.port())); // stopping one leaves the other running
}

// A second start on the same folder kills the first server and begins with empty data.
TEST(DbServer, StartingAgainReplacesTheOldServerAndItsData)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString a = writeSql(tmp, "a.sql", "CREATE TABLE t (id INT);");
    Server server(tmp.filePath(QStringLiteral("srv")));
    ASSERT_EQ(server.start({a}).exitCode, 0);
    const qint64 first = server.pid();
    // No SQL files this time, so the table made by a.sql must be gone afterwards.
    const Outcome again = server.start();
    ASSERT_EQ(again.exitCode, 0) << again.output.toStdString();
    EXPECT_FALSE(processAlive(first));
    EXPECT_TRUE(processAlive(server.pid()));
    qputenv("KVL_TEST_DB", server.ini().toUtf8());
    TestDb db;
    // DATABASE() is the database named in the settings file, and after the restart it must hold no
    // tables.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE "
                                      "table_schema = DATABASE()")),
              0);
}

// A very deep folder must not stop the server from creating its socket.
TEST(DbServer, DeepFolderGetsItsSocketElsewhere)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // Ninety characters in one path component push the folder path well past what a socket path
    // may hold.
    const QString deep = tmp.filePath(QString(90, QLatin1Char('d')) + QStringLiteral("/srv"));
    Server server(deep);
    const Outcome started = server.start();
    ASSERT_EQ(started.exitCode, 0) << started.output.toStdString();
    const QString sock = setting(server.ini(), "socket");
    // A Unix socket path must fit the 108-byte sun_path, which includes the terminating NUL.
    EXPECT_LE(sock.size(), 107);
    EXPECT_TRUE(QFile::exists(sock));
    EXPECT_EQ(server.stop().exitCode, 0);
    EXPECT_FALSE(QFile::exists(sock));
}

// One way for start to fail, paired with the text its output must contain.
struct BadStart
{
    const char *label;
    const char *sql; // nullptr: a file that does not exist
    const char *says;
};

// Makes gtest show the label instead of a byte dump when it reports a case.
void PrintTo(const BadStart &c, std::ostream *os)
{
    *os << c.label;
}

class DbServerRefuses : public ::testing::TestWithParam<BadStart>
{
};

// Each failed start must exit non-zero and explain itself. It must leave no settings file and no
// running process, and a later stop must still succeed.
TEST_P(DbServerRefuses, WithAMessageAndNoServerLeft)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const BadStart &c = GetParam();
    const QString file =
        c.sql ? writeSql(tmp, "bad.sql", c.sql) : tmp.filePath(QStringLiteral("none.sql"));
    Server server(tmp.filePath(QStringLiteral("srv")));
    const Outcome o = server.start({file});
    EXPECT_NE(o.exitCode, 0);
    EXPECT_TRUE(o.output.contains(QString::fromUtf8(c.says))) << o.output.toStdString();
    // No settings file means nothing points at a server that failed to start.
    EXPECT_FALSE(QFile::exists(server.ini()));
    // The pid is 0 when no pid file was left, and processAlive treats that as gone.
    const qint64 pid = server.pid();
    EXPECT_EQ(server.stop().exitCode, 0);
    EXPECT_FALSE(processAlive(pid));
}

// The name generator replaces spaces with '_', because gtest only accepts letters, digits and
// underscores in parameter names.
INSTANTIATE_TEST_SUITE_P(Cases, DbServerRefuses,
                         ::testing::Values(BadStart{"missing file", nullptr, "cannot read"},
                                           BadStart{"failing statement",
                                                    "SELECT * FROM no_such_table;", "loading"}),
                         [](const auto &info) {
                             std::string n = info.param.label;
                             for (char &ch : n)
                                 if (ch == ' ')
                                     ch = '_';
                             return n;
                         });

// Each argument list either lacks a required folder or settings path, or names a command the
// script does not take. All must fail and print usage.
TEST(DbServer, UsageErrorsAreRefused)
{
    for (const QStringList &args :
         {QStringList{}, QStringList{QStringLiteral("start")},
          QStringList{QStringLiteral("start"), QStringLiteral("/tmp/x")},
          QStringList{QStringLiteral("cluster"), QStringLiteral("/tmp/x")},
          QStringList{QStringLiteral("stop")},
          QStringList{QStringLiteral("restart"), QStringLiteral("/tmp/x")}}) {
        const Outcome o = dbserver(args);
        EXPECT_NE(o.exitCode, 0) << args.join(' ').toStdString();
        EXPECT_TRUE(o.output.contains(QStringLiteral("usage"))) << o.output.toStdString();
    }
}

// Data made before there was a station account gets one when it is served again, and keeps
// its password from then on.
TEST(DbServer, ResumeMakesTheStationAccountThatOlderDataLacks)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString a = writeSql(tmp, "a.sql", "CREATE TABLE t (id INT);");
    Server server(tmp.filePath(QStringLiteral("srv")));
    ASSERT_EQ(server.start({a}).exitCode, 0);
    // Drops both station users and removes the station_ lines from the credentials file, which
    // leaves data that looks as if it was made before the station account existed. Empty lines are
    // dropped too.
    connectTo(server.ini())
        ->exec(QStringLiteral("DROP USER 'kvl_station'@'127.0.0.1', 'kvl_station'@'localhost'"));
    QFile credentials(server.dir() + QStringLiteral("/credentials"));
    ASSERT_TRUE(credentials.open(QIODevice::ReadOnly));
    QByteArray older;
    for (const QByteArray &line : credentials.readAll().split('\n'))
        if (!line.startsWith("station_") && !line.isEmpty())
            older += line + '\n';
    credentials.close();
    ASSERT_TRUE(credentials.open(QIODevice::WriteOnly | QIODevice::Truncate));
    credentials.write(older);
    credentials.close();
    // Stopped so that the loop below can bring the same data back with resume.
    ASSERT_EQ(server.stop().exitCode, 0);

    QString password;
    // The first round must create the station account and its password. The second must find the
    // same password again and still allow row changes and refuse DROP.
    for (int round = 0; round < 2; ++round) {
        const Outcome resumed = dbserver({QStringLiteral("resume"), server.dir(), server.ini()});
        ASSERT_EQ(resumed.exitCode, 0) << resumed.output.toStdString();
        const QString now = setting(server.ini(), "password", "station");
        ASSERT_FALSE(now.isEmpty());
        // Only the second round has an earlier password to compare with.
        if (round == 1) {
            EXPECT_EQ(now, password);
        }
        password = now;
        auto db = connectTo(settingsFor(tmp, server.ini(), QStringLiteral("station"),
                                        setting(server.ini(), "user", "station"), password,
                                        QString::number(server.port())));
        db->exec(QStringLiteral("INSERT INTO t VALUES (1)"));
        EXPECT_EQ(refusal(*db, QStringLiteral("DROP TABLE t")), 1142);
        ASSERT_EQ(server.stop().exitCode, 0);
    }
}

// Three Galera nodes on loopback: a row written on one node is read on another, each node
// hands out uuid_short() ids of its own, the station account holds on every node, and the
// cluster stops like one server.
TEST(DbServer, ClusterOfThreeNodesReplicatesAndStops)
{
    // Starts three nodes as one cluster and checks replication, per-node ids, the station account
    // on each node, and a joint stop.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // Run as root, the nodes run as the server's own account, which must reach their folder.
    QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ExeOther);
    const QString sql = writeSql(
        tmp, "t.sql", "CREATE TABLE t (id BIGINT UNSIGNED PRIMARY KEY, node INT, s VARCHAR(9));");
    const QString dir = tmp.filePath(QStringLiteral("cluster"));
    const QString ini = tmp.filePath(QStringLiteral("cluster.ini"));
    // Stops the cluster if an ASSERT ends the test early. After the explicit stop below it runs
    // again on a stopped folder, which the script accepts.
    const auto stop = qScopeGuard([&] { dbserver({QStringLiteral("stop"), dir}); });
    const Outcome started = dbserver({QStringLiteral("cluster"), dir, ini, sql});
    ASSERT_EQ(started.exitCode, 0) << started.output.toStdString();
    // The [database] section points at the first node.
    EXPECT_EQ(setting(ini, "port"), setting(ini, "port", "node1"));

    constexpr int Nodes = 3;
    std::vector<std::unique_ptr<TestDb>> stations;
    std::vector<int> ports;
    std::vector<qint64> pids;
    // For each node, reads its port and pid, checks through a short-lived admin connection that
    // its server id is n and that it sees all three nodes, and keeps a station connection open.
    for (int n = 1; n <= Nodes; ++n) {
        const QByteArray node = "node" + QByteArray::number(n);
        ports.push_back(setting(ini, "port", node.constData()).toInt());
        ASSERT_GT(ports.back(), 0);
        QFile pid(dir + QStringLiteral("/node%1/server.pid").arg(n));
        ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
        pids.push_back(pid.readAll().trimmed().toLongLong());
        // Each node gets a settings file of its own; only the port differs from the shared values.
        auto admin =
            connectTo(settingsFor(tmp, ini, QStringLiteral("admin%1").arg(n), setting(ini, "user"),
                                  setting(ini, "password"), QString::number(ports.back())));
        EXPECT_EQ(admin->count(QStringLiteral("SELECT @@server_id")), n);
        EXPECT_EQ(admin->count(QStringLiteral(
                      "SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS WHERE "
                      "VARIABLE_NAME = 'WSREP_CLUSTER_SIZE'")),
                  Nodes);
        stations.push_back(connectTo(settingsFor(
            tmp, ini, QStringLiteral("station%1").arg(n), setting(ini, "user", "station"),
            setting(ini, "password", "station"), QString::number(ports.back()))));
    }
    // Putting the ports in a set removes duplicates, so three distinct ports leave a set of size
    // three.
    EXPECT_EQ(std::set<int>(ports.begin(), ports.end()).size(), size_t(Nodes));

    // Writes go to nodes 1 and 2 while the read below happens on node 3, so the rows can only be
    // there through replication.
    stations[0]->exec(QStringLiteral("INSERT INTO t VALUES (uuid_short(), 1, '一号')"));
    stations[1]->exec(QStringLiteral("INSERT INTO t VALUES (uuid_short(), 2, '二号')"));
    // A read that waits until the node has applied what the cluster committed before it.
    stations[2]->exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
    const std::vector<kvltest::Row> rows =
        stations[2]->query(QStringLiteral("SELECT node, id >> 56, s FROM t ORDER BY node"));
    ASSERT_EQ(rows.size(), 2u);
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(rows[n - 1][0], QString::number(n));
        EXPECT_EQ(rows[n - 1][1], QString::number(n)) << "the id's top byte is the server id";
    }
    EXPECT_EQ(rows[0][2], QStringLiteral("一号"));
    EXPECT_EQ(rows[1][2], QStringLiteral("二号"));
    EXPECT_EQ(refusal(*stations[2], QStringLiteral("DROP TABLE t")), 1142);
    EXPECT_EQ(refusal(*stations[2], QStringLiteral("CREATE TABLE u (i INT)")), 1142);
    // Closes every station connection before the cluster is stopped.
    stations.clear();

    // Stopping the folder stops all three nodes, which the loop below checks by pid and port.
    const Outcome stopped = dbserver({QStringLiteral("stop"), dir});
    EXPECT_EQ(stopped.exitCode, 0) << stopped.output.toStdString();
    for (int n = 0; n < Nodes; ++n) {
        EXPECT_FALSE(processAlive(pids[n])) << "node " << n + 1;
        EXPECT_FALSE(portAnswers(ports[n])) << "node " << n + 1;
    }
    // The cluster's settings file is removed, as for a single server.
    EXPECT_FALSE(QFile::exists(ini));
}

} // namespace
