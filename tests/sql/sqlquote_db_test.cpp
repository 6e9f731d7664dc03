/*
 * Writes awkward texts into a real server through kvl::sql::quote and checks they come back byte
 * for byte. Each case empties the table quoted, inserts one row with the quoted literal, and
 * compares the stored UTF-8 bytes through HEX. It then finds the row again with the same literal
 * in a WHERE clause. The database and table are made once in SetUpTestSuite and shared through
 * s_db, which is why each test first clears the table.
 */
#include "sqlquote.h"
#include "testdb.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct StoredCase
{
    // This becomes the test name, so it should hold only letters, digits and underscores.
    const char *name;
    QString text;
};

std::ostream &operator<<(std::ostream &os, const StoredCase &c)
{
    return os << c.name;
}

// Every nasty text goes into a real server through the helper and must come back byte for
// byte, with the statement around it unchanged (the row count proves nothing leaked out).
class QuotedStoreTest : public testing::TestWithParam<StoredCase>
{
protected:
    static void SetUpTestSuite()
    {
        const auto settings = kvltest::TestDb::freshDatabase(QStringLiteral("kvl_sql_quote"));
        s_db = std::make_unique<kvltest::TestDb>(settings.database);
        // utf8mb4 stores the text as UTF-8, which is what lets HEX(txt) be compared with
        // QString::toUtf8().
        s_db->exec(QStringLiteral("CREATE TABLE quoted (id INT PRIMARY KEY, txt TEXT) "
                                  "DEFAULT CHARSET=utf8mb4"));
    }
    static void TearDownTestSuite() { s_db.reset(); }

    static std::unique_ptr<kvltest::TestDb> s_db;
};

std::unique_ptr<kvltest::TestDb> QuotedStoreTest::s_db;

TEST_P(QuotedStoreTest, StoresTheTextExactlyAsTyped)
{
    s_db->exec(QStringLiteral("DELETE FROM quoted"));
    s_db->exec(QStringLiteral("INSERT INTO quoted (id, txt) VALUES (1, %1)")
                   .arg(kvl::sql::quote(GetParam().text)));
    // If a literal broke out of its quotes, the injection case would delete rows or add
    // statements, and the count would differ from 1.
    EXPECT_EQ(s_db->count(QStringLiteral("SELECT COUNT(*) FROM quoted")), 1);
    const auto hex = s_db->scalar(QStringLiteral("SELECT HEX(txt) FROM quoted WHERE id = 1"));
    ASSERT_TRUE(hex.has_value());
    // Comparing hex avoids any conversion by the driver. For example, "a" gives "61", and the
    // empty case gives an empty string on both sides.
    EXPECT_EQ(hex->toUpper(), QString::fromLatin1(GetParam().text.toUtf8().toHex().toUpper()));
    // The same literal finds the row again in a condition.
    EXPECT_EQ(s_db->count(QStringLiteral("SELECT COUNT(*) FROM quoted WHERE txt = %1")
                              .arg(kvl::sql::quote(GetParam().text))),
              1);
}

const StoredCase storedCases[] = {
    {"empty", QString()},
    {"quotes", QStringLiteral("O'Brien ''x'' '")},
    {"injection", QStringLiteral("x'); DELETE FROM quoted; --")},
    {"backslashes", QStringLiteral("C:\\kvl\\DOC\\")},
    {"trailing_backslash", QStringLiteral("abc\\")},
    {"backslash_before_quote", QStringLiteral("a\\'b")},
    {"double_quotes", QStringLiteral("\"quoted\" \\\"")},
    {"nul", QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
    {"controls", QStringLiteral("1\n2\r3\t4") + QChar(0x1A)},
    {"chinese", QStringLiteral("确定要删除选择的记录吗?（田径）")},
    {"percent", QStringLiteral("%[L1]%_")},
};

INSTANTIATE_TEST_SUITE_P(Texts, QuotedStoreTest, testing::ValuesIn(storedCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
