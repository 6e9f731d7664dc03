/*
 * Checks the harness that the schema and migration tests rely on. The settings must name a private
 * loopback server, and that server must run with the table-name case, character set and SQL mode
 * the system needs. TestDb must return rows, NULLs, counts and errors in the form the other tests
 * expect. Most tests here work in a database that TestDb::freshDatabase makes anew under a fixed
 * name, so each run starts from the schema with no rows, while a default TestDb connects to the
 * fixture's own database. Failures must arrive as std::runtime_error carrying the server's
 * message, and the connection must stay usable afterwards.
 */
#include "testdb.h"

#include <gtest/gtest.h>

#include <QFile>

#include <ostream>
#include <stdexcept>
#include <string>

using kvltest::TestDb;

namespace {

// What any test may rely on: the fixture's settings point at a private server of our own.
TEST(Harness, SettingsNameAPrivateLoopbackServer)
{
    // Port 3306 is the server's usual default and root its usual administrator; requiring neither
    // keeps the tests on a server set up for them alone.
    const kvltest::DbSettings s = kvltest::dbSettings();
    EXPECT_EQ(s.host, QStringLiteral("127.0.0.1"));
    EXPECT_GT(s.port, 0);
    EXPECT_NE(s.port, 3306);
    EXPECT_FALSE(s.user.isEmpty());
    EXPECT_NE(s.user, QStringLiteral("root"));
    EXPECT_FALSE(s.password.isEmpty());
    EXPECT_FALSE(s.database.isEmpty());
    EXPECT_TRUE(QFile::exists(kvltest::schemaPath()));
}

TEST(Harness, ServerRunsWithTheSettingsTheSystemNeeds)
{
    TestDb db;
    // A value of 1 makes table names compare without case, which the system's statements need
    // since they write KVL_DICT as well as kvl_dict.
    EXPECT_EQ(db.count(QStringLiteral("SELECT @@lower_case_table_names")), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT @@character_set_server")),
              QStringLiteral("utf8mb4"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT @@character_set_connection")),
              QStringLiteral("utf8mb4"));
    // value_or turns a NULL result into an empty text, so the checks below fail plainly.
    // ONLY_FULL_GROUP_BY must be off because the system groups by one column while selecting
    // others; strict mode must be on so a bad integer is refused, as the strict-mode failing case
    // expects.
    const QString mode = db.scalar(QStringLiteral("SELECT @@sql_mode")).value_or(QString());
    EXPECT_FALSE(mode.contains(QStringLiteral("ONLY_FULL_GROUP_BY"))) << mode.toStdString();
    EXPECT_TRUE(mode.contains(QStringLiteral("STRICT_TRANS_TABLES"))) << mode.toStdString();
    // The fixture's own database carries the schema.
    EXPECT_EQ(
        db.count(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables "
                                "WHERE table_schema = DATABASE() AND table_name = 'kvl_ydyb'")),
        1);
}

TEST(Harness, TextsRoundTripAsUtf8mb4)
{
    TestDb db(TestDb::freshDatabase(QStringLiteral("kvl_harness_text")).database);
    const QString name = QStringLiteral("张三丰 Ölçü 🏃 'q' \\ end");
    db.exec(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, s VARCHAR(50))"));
    // Quotes are doubled for SQL, and the backslash is escaped once for C++ and once for the
    // server: the four backslashes in the source become two in the statement and one stored
    // backslash, matching the single one in name.
    db.exec(QStringLiteral("INSERT INTO t VALUES (1, '张三丰 Ölçü 🏃 ''q'' \\\\ end'), (2, NULL)"));
    const std::vector<kvltest::Row> rows =
        db.query(QStringLiteral("SELECT id, s FROM t ORDER BY id"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], QStringLiteral("1"));
    EXPECT_EQ(rows[0][1], name);
    EXPECT_EQ(rows[1][1], std::nullopt);
    // scalar gives std::nullopt both for a NULL value and for no row at all, while query gives an
    // empty vector when nothing matches.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT s FROM t WHERE id = 2")), std::nullopt);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT s FROM t WHERE id = 3")), std::nullopt);
    EXPECT_TRUE(db.query(QStringLiteral("SELECT s FROM t WHERE id = 3")).empty());
    db.exec(QStringLiteral("UPDATE t SET s = 'x' WHERE id IN (1, 2)"));
    // Both rows really change, one from text and one from NULL, so the count is 2 whether the
    // server reports matched or changed rows.
    EXPECT_EQ(db.affectedRows(), 2u);
}

struct FailingCase
{
    const char *label;
    const char *sql;
    const char *serverSays; // part of the server's own message
};

// googletest finds this through argument-dependent lookup, so a failing case prints its label
// instead of raw struct bytes.
void PrintTo(const FailingCase &c, std::ostream *os)
{
    *os << c.label;
}

class HarnessErrors : public ::testing::TestWithParam<FailingCase>
{
};

TEST_P(HarnessErrors, CarryTheServerMessage)
{
    TestDb db(TestDb::freshDatabase(QStringLiteral("kvl_harness_errors")).database);
    const FailingCase &c = GetParam();
    // The statement goes through exec, query and execScript in turn on one connection; ADD_FAILURE
    // is reached only when a call returns normally.
    for (int how = 0; how < 3; ++how) {
        try {
            if (how == 0)
                db.exec(QString::fromUtf8(c.sql));
            else if (how == 1)
                db.query(QString::fromUtf8(c.sql));
            else
                db.execScript(QString::fromUtf8(c.sql));
            ADD_FAILURE() << c.label << " did not throw (" << how << ")";
        } catch (const std::runtime_error &e) {
            // A generic message would lack the fragment, so this shows the server's own text is
            // passed on.
            EXPECT_NE(std::string(e.what()).find(c.serverSays), std::string::npos)
                << c.label << ": " << e.what();
        }
    }
    // The connection stays usable after a failure.
    EXPECT_EQ(db.count(QStringLiteral("SELECT 1 + 1")), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, HarnessErrors,
    ::testing::Values(
        FailingCase{"missing table", "SELECT * FROM no_such_table", "doesn't exist"},
        FailingCase{"missing column", "SELECT no_such_column FROM kvl_ydyb", "Unknown column"},
        FailingCase{"syntax", "SELEC 1", "SQL syntax"},
        FailingCase{"strict mode", "INSERT INTO kvl_ydyb (FN_ID, FN_YDY_XBH) VALUES (1, 'x')",
                    "Incorrect integer value"}),
    [](const auto &info) {
        // Test names may hold only letters, digits and underscores, so "missing table" becomes
        // missing_table.
        std::string n = info.param.label;
        for (char &ch : n)
            if (ch == ' ')
                ch = '_';
        return n;
    });

TEST(Harness, ScriptsRunEveryStatementAndStopAtTheFirstError)
{
    TestDb db(TestDb::freshDatabase(QStringLiteral("kvl_harness_script")).database);
    // Separators inside quotes and comments are no statement ends.
    db.execScript(QStringLiteral("CREATE TABLE s (id INT PRIMARY KEY, v VARCHAR(20));\n"
                                 "-- a comment; with a separator\n"
                                 "INSERT INTO s VALUES (1, 'a;b');\n"
                                 "INSERT INTO s VALUES (2, 'c'); SELECT * FROM s;\n"));
    // 'a;b' stored whole shows that a separator inside quotes ends no statement; the trailing
    // SELECT's rows must also be consumed without error.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT v FROM s WHERE id = 1")), QStringLiteral("a;b"));
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM s")), 2);

    EXPECT_THROW(db.execScript(QStringLiteral("INSERT INTO s VALUES (3, 'x');"
                                              "INSERT INTO s VALUES (1, 'dup');"
                                              "INSERT INTO s VALUES (4, 'y');")),
                 std::runtime_error);
    // The duplicate key fails the second statement: the first stays stored and the third is never
    // tried.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM s WHERE id = 3")), 1);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM s WHERE id = 4")), 0);
    // Multi-statements are off again: a plain exec of two statements is refused.
    EXPECT_THROW(db.exec(QStringLiteral("SELECT 1; SELECT 2")), std::runtime_error);
}

TEST(Harness, CountRefusesWhatIsNoNumber)
{
    TestDb db;
    // 9007199254740993 is 2^53 + 1, the first integer a double cannot hold, so count must parse
    // the text as a 64-bit integer; read through a double it would come back ending in 992.
    EXPECT_EQ(db.count(QStringLiteral("SELECT 9007199254740993")), 9007199254740993LL);
    EXPECT_THROW(db.count(QStringLiteral("SELECT 'abc'")), std::runtime_error);
    EXPECT_THROW(db.count(QStringLiteral("SELECT NULL")), std::runtime_error);
}

TEST(Harness, FreshDatabasesAreIsolatedAndStartEmpty)
{
    const kvltest::DbSettings a = TestDb::freshDatabase(QStringLiteral("kvl_harness_a"));
    const kvltest::DbSettings b = TestDb::freshDatabase(QStringLiteral("kvl_harness_b"));
    EXPECT_EQ(a.database, QStringLiteral("kvl_harness_a"));
    EXPECT_EQ(b.database, QStringLiteral("kvl_harness_b"));
    {
        TestDb dbA(a.database);
        dbA.exec(QStringLiteral("INSERT INTO kvl_xx (FN_ID, FN_KVL_ID) VALUES (1, 7)"));
        TestDb dbB(b.database);
        EXPECT_EQ(dbB.count(QStringLiteral("SELECT COUNT(*) FROM kvl_xx")), 0);
        EXPECT_EQ(dbA.count(QStringLiteral("SELECT COUNT(*) FROM kvl_xx")), 1);
        // The fixture's own database is separate too, so the row put into kvl_harness_a does not
        // show there.
        TestDb fixture;
        EXPECT_EQ(fixture.count(QStringLiteral("SELECT COUNT(*) FROM kvl_xx WHERE FN_ID = 1 AND "
                                               "FN_KVL_ID = 7")),
                  0);
    }
    // Made anew: the rows are gone, the schema is back.
    TestDb::freshDatabase(QStringLiteral("kvl_harness_a"));
    // Calling freshDatabase again with a used name empties its tables and restores the schema.
    TestDb again(QStringLiteral("kvl_harness_a"));
    EXPECT_EQ(again.count(QStringLiteral("SELECT COUNT(*) FROM kvl_xx")), 0);
}

TEST(Harness, DatabaseNamesMustBePlain)
{
    // Empty names, separators, backticks, spaces, path parts and non-ASCII letters are all
    // refused, by freshDatabase and by the constructor alike.
    for (const char *bad : {"", "a;b", "a`b", "x y", "../etc", "名字"})
        EXPECT_THROW(TestDb::freshDatabase(QString::fromUtf8(bad)), std::runtime_error) << bad;
    EXPECT_THROW(TestDb(QStringLiteral("a`b")), std::runtime_error);
}

TEST(Harness, MissingDatabaseIsReportedOnConnect)
{
    try {
        TestDb db(QStringLiteral("kvl_no_such_database"));
        ADD_FAILURE() << "connected to a database that does not exist";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("kvl_no_such_database"), std::string::npos)
            << e.what();
    }
}

} // namespace
