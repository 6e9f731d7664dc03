// The MySQL service with statements that hand back more than one result (stored procedures)
// and with a server that reads backslashes as ordinary characters.

#include "UniIterfaceRealization.h"
#include "dataset.h"
#include "sqlquote.h"
#include "testdb.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kvl::ComPtr;
using kvl::DataSet;
using kvl::UniDataIF;

// Hands the QString's own UTF-16 buffer to the service without copying, so the pointer is valid
// only while that QString lives; load and exec pass their argument, which outlives the call.
const char16_t *u16(const QString &s)
{
    return reinterpret_cast<const char16_t *>(s.utf16());
}

class UniResults : public testing::Test
{
protected:
    // gtest runs this once per suite, so UniResults, UniCalls and UniQuotingMode each get a fresh
    // database, schema, procedures and service connection, and TearDownTestSuite closes them again
    // before the next suite starts.
    static void SetUpTestSuite()
    {
        // The schema and procedures are created through the separate TestDb connection, so the
        // service under test connects only once everything it reads already exists.
        s_settings = kvltest::TestDb::freshDatabase(QStringLiteral("kvl_unidata_results"));
        s_db = std::make_unique<kvltest::TestDb>(s_settings.database);
        s_db->execScript(QStringLiteral(
            "CREATE TABLE t_text (id INT PRIMARY KEY, txt TEXT) DEFAULT CHARSET=utf8mb4;"
            "CREATE TABLE t_log (id INT PRIMARY KEY);"
            "CREATE TABLE t_order (id INT PRIMARY KEY, name VARCHAR(20));"
            "INSERT INTO t_order VALUES (1,'甲'),(2,'乙'),(3,'丙')"));
        s_db->exec(QStringLiteral("CREATE PROCEDURE two_results() BEGIN "
                                  "SELECT id, name FROM t_order ORDER BY id; "
                                  "SELECT 'second' AS tag, 99 AS n; END"));
        s_db->exec(QStringLiteral("CREATE PROCEDURE one_result() BEGIN "
                                  "SELECT name FROM t_order WHERE id = 2; END"));
        s_db->exec(QStringLiteral("CREATE PROCEDURE no_result() BEGIN "
                                  "REPLACE INTO t_log VALUES (7); END"));
        // The first SELECT sends a complete result before SIGNAL raises the error, so a reader
        // that stops after the first result would miss the failure.
        s_db->exec(
            QStringLiteral("CREATE PROCEDURE result_then_error() BEGIN "
                           "SELECT id FROM t_order; "
                           "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'late failure'; END"));
        // ASSERT_TRUE in a static void function only returns from it; when the connect fails, the
        // tests still run against an unconnected service and fail there.
        s_uni = ComPtr<UniDataIF>(new kvl::TUniData);
        ASSERT_TRUE(
            kvl::ConnectUni(s_uni.get(), {s_settings.host, s_settings.user, s_settings.password,
                                          s_settings.database, QString::number(s_settings.port)}));
    }
    // UniFree closes the connection before the ComPtr is released; setBackslashEscapes(true) puts
    // the quoting helper's process-wide mode back, because UniQuotingMode changes it through the
    // session's sql_mode.
    static void TearDownTestSuite()
    {
        s_uni->UniFree();
        s_uni.reset();
        s_db.reset();
        kvl::sql::setBackslashEscapes(true);
    }

    static bool load(const QString &sql, DataSet &ds) { return s_uni->GetDATA(u16(sql), &ds); }
    static bool exec(const QString &sql) { return s_uni->DoSQL(u16(sql)); }

    // The shared connection still answers: a plain query and a plain statement both work.
    static void expectConnectionInStep()
    {
        DataSet ds;
        ASSERT_TRUE(load(QStringLiteral("SELECT name FROM t_order WHERE id = 3"), ds));
        EXPECT_EQ(ds.field(QStringLiteral("name")).asString(), QStringLiteral("丙"));
        EXPECT_TRUE(exec(QStringLiteral("DELETE FROM t_log WHERE id = -1")));
        EXPECT_GT(s_uni->GetUUID(), 0);
    }

    // Static members, so every test in a suite shares one database, one TestDb and one service
    // connection, and one test's leftovers can reach the next.
    static kvltest::DbSettings s_settings;
    static std::unique_ptr<kvltest::TestDb> s_db;
    static ComPtr<UniDataIF> s_uni;
};

kvltest::DbSettings UniResults::s_settings;
std::unique_ptr<kvltest::TestDb> UniResults::s_db;
ComPtr<UniDataIF> UniResults::s_uni;

TEST_F(UniResults, GetDataOfACallTakesTheFirstResultAndKeepsTheConnectionInStep)
{
    DataSet ds;
    // two_results sends three rows of (id, name) and then one row of (tag, n); only the first
    // result may reach the dataset.
    ASSERT_TRUE(load(QStringLiteral("CALL two_results()"), ds));
    ASSERT_EQ(ds.fieldCount(), 2);
    EXPECT_TRUE(ds.hasField(QStringLiteral("name")));
    EXPECT_FALSE(ds.hasField(QStringLiteral("tag")));
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.field(QStringLiteral("name")).asString(), QStringLiteral("甲"));
    expectConnectionInStep();
}

struct CallCase
{
    const char *name;
    const char *sql;
    bool doSql;   // what DoSQL answers
    bool getData; // what GetDATA answers
};

// Lets gtest print a parameter by its name instead of dumping its bytes.
std::ostream &operator<<(std::ostream &os, const CallCase &c)
{
    return os << c.name;
}

class UniCalls : public UniResults, public testing::WithParamInterface<CallCase>
{
};

TEST_P(UniCalls, DoSqlAndGetDataReadEveryResult)
{
    // For no_result, DoSQL succeeds while GetDATA gives false, because the call sends no rows
    // back; the connection check after each call shows that every result was drained.
    EXPECT_EQ(exec(QString::fromLatin1(GetParam().sql)), GetParam().doSql);
    expectConnectionInStep();
    DataSet ds;
    EXPECT_EQ(load(QString::fromLatin1(GetParam().sql), ds), GetParam().getData);
    expectConnectionInStep();
}

INSTANTIATE_TEST_SUITE_P(
    Procedures, UniCalls,
    testing::Values(CallCase{"two_results", "CALL two_results()", true, true},
                    CallCase{"one_result", "CALL one_result()", true, true},
                    CallCase{"no_result", "CALL no_result()", true, false},
                    CallCase{"result_then_error", "CALL result_then_error()", false, false},
                    CallCase{"unknown_procedure", "CALL no_such_procedure()", false, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(UniResults, AFailureAfterTheFirstResultLeavesNoHalfAnswer)
{
    DataSet ds;
    // The three rows of the first SELECT arrive before the error, yet the dataset must end with no
    // records rather than those three.
    EXPECT_FALSE(load(QStringLiteral("CALL result_then_error()"), ds));
    EXPECT_EQ(ds.recordCount(), 0);
}

struct ModeCase
{
    const char *name;
    QString text;
};

std::ostream &operator<<(std::ostream &os, const ModeCase &c)
{
    return os << c.name;
}

// Each hostile text goes in through the quoting helper and comes back byte for byte, under the
// default sql_mode and under NO_BACKSLASH_ESCAPES.
class UniQuotingMode : public UniResults,
                       public testing::WithParamInterface<std::tuple<bool, ModeCase>>
{
protected:
    // NULLIF turns an empty global mode into NULL, which CONCAT_WS skips: '' gives
    // 'NO_BACKSLASH_ESCAPES', while 'STRICT_TRANS_TABLES' gives
    // 'STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES' with no stray comma.
    void SetUp() override
    {
        const bool noBackslash = std::get<0>(GetParam());
        ASSERT_TRUE(exec(
            noBackslash ? QStringLiteral("SET SESSION sql_mode = CONCAT_WS(',', "
                                         "NULLIF(@@GLOBAL.sql_mode, ''), 'NO_BACKSLASH_ESCAPES')")
                        : QStringLiteral("SET SESSION sql_mode = DEFAULT")));
    }
    // Runs even after a failed test, so the next case starts from the server's default mode; its
    // result is ignored.
    void TearDown() override { exec(QStringLiteral("SET SESSION sql_mode = DEFAULT")); }
};

TEST_P(UniQuotingMode, StoresAndFindsTheTextExactlyAsTyped)
{
    const bool noBackslash = std::get<0>(GetParam());
    const QString &typed = std::get<1>(GetParam()).text;
    // The service updates the quoting helper's mode from the session's sql_mode, so quote() writes
    // literals in the style the session now reads.
    EXPECT_EQ(kvl::sql::backslashEscapes(), !noBackslash);
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM t_text")));
    ASSERT_TRUE(exec(
        QStringLiteral("INSERT INTO t_text (id, txt) VALUES (1, %1)").arg(kvl::sql::quote(typed))));
    DataSet ds;
    // The WHERE clause reuses the quoted literal, so a match shows the text was quoted the same
    // way on the way in and on the way back.
    ASSERT_TRUE(load(QStringLiteral("SELECT txt, HEX(txt) AS hx FROM t_text WHERE txt = %1")
                         .arg(kvl::sql::quote(typed)),
                     ds));
    EXPECT_EQ(ds.recordCount(), 1);
    // Compares bytes, not just decoded text: "abc\" must store 61 62 63 5C, and HEX must give
    // 6162635C; both sides are upper-cased before the comparison.
    EXPECT_EQ(ds.field(QStringLiteral("hx")).asString().toUpper(),
              QString::fromLatin1(typed.toUtf8().toHex().toUpper()));
    EXPECT_EQ(ds.field(QStringLiteral("txt")).asString(), typed);
}

const ModeCase modeCases[] = {
    {"quotes", QStringLiteral("O'Brien ''x'' '")},
    {"injection", QStringLiteral("x'); DELETE FROM t_text; --")},
    {"backslashes", QStringLiteral("C:\\kvl\\DOC\\")},
    {"trailing_backslash", QStringLiteral("abc\\")},
    {"backslash_before_quote", QStringLiteral("a\\'b\\''")},
    {"double_quotes", QStringLiteral("\"quoted\" \\\"")},
    {"escapes_as_text", QStringLiteral("\\n\\r\\0\\Z\\%\\_")},
    {"controls", QStringLiteral("1\n2\r3\t4") + QChar(0x1A)},
    {"chinese", QStringLiteral("张'三\\（田径）")},
};

// Combine crosses both modes with the nine texts, giving 18 tests named like no_backslash_quotes
// or default_chinese.
INSTANTIATE_TEST_SUITE_P(Modes, UniQuotingMode,
                         testing::Combine(testing::Bool(), testing::ValuesIn(modeCases)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param) ? "no_backslash_"
                                                                        : "default_") +
                                    std::get<1>(info.param).name;
                         });

} // namespace
