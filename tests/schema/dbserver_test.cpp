#include "testdb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <string>

using kvltest::TestDb;

namespace {

struct Outcome
{
    int exitCode = -1;
    QString output;
};

Outcome dbserver(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(kvltest::sourcePath(QStringLiteral("scripts/dbserver")), args);
    if (!p.waitForFinished(120000))
        p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAll())};
}

QString setting(const QString &file, const char *key)
{
    QSettings ini(file, QSettings::IniFormat);
    return ini.value(QStringLiteral("database/") + QString::fromUtf8(key)).toString();
}

// A process that has ended but is not reaped yet (a zombie) counts as gone.
bool processAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.size() > close + 2 && text.at(close + 2) != 'Z';
}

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
    explicit Server(const QString &dir) : m_dir(dir), m_ini(dir + QStringLiteral("/db.ini")) {}
    ~Server() { dbserver({QStringLiteral("stop"), m_dir}); }
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    Outcome start(const QStringList &sqlFiles = {})
    {
        return dbserver(QStringList{QStringLiteral("start"), m_dir, m_ini} + sqlFiles);
    }
    Outcome stop() { return dbserver({QStringLiteral("stop"), m_dir}); }
    int port() const { return setting(m_ini, "port").toInt(); }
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

QString writeSql(const QTemporaryDir &tmp, const char *name, const char *sql)
{
    const QString path = tmp.filePath(QString::fromUtf8(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(sql);
    return path;
}

TEST(DbServer, StartsLoadsWritesSettingsAndStopsTwice)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString a =
        writeSql(tmp, "a.sql", "CREATE TABLE Upper_T (id INT PRIMARY KEY, s VARCHAR(9));");
    const QString b = writeSql(tmp, "b.sql", "INSERT INTO upper_t VALUES (1, '田径🏃');");
    Server server(tmp.filePath(QStringLiteral("srv")));
    const Outcome started = server.start({a, b});
    ASSERT_EQ(started.exitCode, 0) << started.output.toStdString();

    EXPECT_EQ(setting(server.ini(), "host"), QStringLiteral("127.0.0.1"));
    EXPECT_GT(server.port(), 0);
    EXPECT_NE(server.port(), 3306);
    EXPECT_EQ(setting(server.ini(), "database"), QStringLiteral("kvl_test"));
    EXPECT_FALSE(setting(server.ini(), "password").isEmpty());
    EXPECT_FALSE(QFile::permissions(server.ini()) & QFileDevice::ReadOther);
    const qint64 pid = server.pid();
    EXPECT_TRUE(processAlive(pid));

    qputenv("KVL_TEST_DB", server.ini().toUtf8());
    {
        TestDb db;
        // The files ran in order, in the fixture's database, names folded to lower case.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT s FROM UPPER_T WHERE id = 1")),
                  QStringLiteral("田径🏃"));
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

    const int port = server.port();
    EXPECT_EQ(server.stop().exitCode, 0);
    EXPECT_FALSE(processAlive(pid));
    EXPECT_FALSE(portAnswers(port));
    EXPECT_FALSE(QFile::exists(server.ini())); // nothing points at the stopped server
    const Outcome again = server.stop();
    EXPECT_EQ(again.exitCode, 0) << again.output.toStdString();
}

TEST(DbServer, TwoServersSideBySideDoNotCollide)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    Server one(tmp.filePath(QStringLiteral("one")));
    Server two(tmp.filePath(QStringLiteral("two")));
    QProcess p1, p2; // started together
    p1.start(kvltest::sourcePath(QStringLiteral("scripts/dbserver")),
             {QStringLiteral("start"), one.dir(), one.ini()});
    p2.start(kvltest::sourcePath(QStringLiteral("scripts/dbserver")),
             {QStringLiteral("start"), two.dir(), two.ini()});
    ASSERT_TRUE(p1.waitForFinished(120000));
    ASSERT_TRUE(p2.waitForFinished(120000));
    ASSERT_EQ(p1.exitCode(), 0) << p1.readAll().toStdString();
    ASSERT_EQ(p2.exitCode(), 0) << p2.readAll().toStdString();
    EXPECT_NE(one.port(), two.port());
    EXPECT_NE(one.pid(), two.pid());
    EXPECT_TRUE(portAnswers(one.port()));
    EXPECT_TRUE(portAnswers(two.port()));
    EXPECT_EQ(one.stop().exitCode, 0);
    EXPECT_TRUE(portAnswers(two.port())); // stopping one leaves the other running
}

TEST(DbServer, StartingAgainReplacesTheOldServerAndItsData)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString a = writeSql(tmp, "a.sql", "CREATE TABLE t (id INT);");
    Server server(tmp.filePath(QStringLiteral("srv")));
    ASSERT_EQ(server.start({a}).exitCode, 0);
    const qint64 first = server.pid();
    const Outcome again = server.start();
    ASSERT_EQ(again.exitCode, 0) << again.output.toStdString();
    EXPECT_FALSE(processAlive(first));
    EXPECT_TRUE(processAlive(server.pid()));
    qputenv("KVL_TEST_DB", server.ini().toUtf8());
    TestDb db;
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE "
                                      "table_schema = DATABASE()")),
              0);
}

TEST(DbServer, DeepFolderGetsItsSocketElsewhere)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString deep = tmp.filePath(QString(90, QLatin1Char('d')) + QStringLiteral("/srv"));
    Server server(deep);
    const Outcome started = server.start();
    ASSERT_EQ(started.exitCode, 0) << started.output.toStdString();
    const QString sock = setting(server.ini(), "socket");
    EXPECT_LE(sock.size(), 107);
    EXPECT_TRUE(QFile::exists(sock));
    EXPECT_EQ(server.stop().exitCode, 0);
    EXPECT_FALSE(QFile::exists(sock));
}

struct BadStart
{
    const char *label;
    const char *sql; // nullptr: a file that does not exist
    const char *says;
};

void PrintTo(const BadStart &c, std::ostream *os)
{
    *os << c.label;
}

class DbServerRefuses : public ::testing::TestWithParam<BadStart>
{
};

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
    EXPECT_FALSE(QFile::exists(server.ini()));
    const qint64 pid = server.pid();
    EXPECT_EQ(server.stop().exitCode, 0);
    EXPECT_FALSE(processAlive(pid));
}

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

TEST(DbServer, UsageErrorsAreRefused)
{
    for (const QStringList &args :
         {QStringList{}, QStringList{QStringLiteral("start")},
          QStringList{QStringLiteral("start"), QStringLiteral("/tmp/x")},
          QStringList{QStringLiteral("stop")},
          QStringList{QStringLiteral("restart"), QStringLiteral("/tmp/x")}}) {
        const Outcome o = dbserver(args);
        EXPECT_NE(o.exitCode, 0) << args.join(' ').toStdString();
        EXPECT_TRUE(o.output.contains(QStringLiteral("usage"))) << o.output.toStdString();
    }
}

} // namespace
