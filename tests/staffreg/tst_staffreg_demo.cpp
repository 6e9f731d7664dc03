// The demo meet holds what the staff walk-through needs: posts for the meet's category and a
// few staff of the sign-on unit, each with a post the drop-down offers.

#include "testdb.h"

#include <gtest/gtest.h>

#include <memory>

using kvltest::TestDb;

namespace {

// Builds one database from the demo SQL files for the whole suite and shares it through s_db.
// Every test only reads it, except the reload test, and that one must leave the counts as they
// were.
class StaffDemo : public ::testing::Test
{
protected:
    // Runs once before the first test. freshDatabase creates the database from demoSqlFiles and
    // returns its settings, and the shared TestDb then opens that database by name.
    static void SetUpTestSuite()
    {
        const kvltest::DbSettings s =
            TestDb::freshDatabase(QStringLiteral("kvl_staffreg_demo"), kvltest::demoSqlFiles());
        s_db = std::make_unique<TestDb>(s.database);
    }
    static void TearDownTestSuite() { s_db.reset(); }

    // Takes raw UTF-8 text so that queries with Chinese literals can be passed as plain char
    // strings.
    static qint64 count(const char *sql) { return s_db->count(QString::fromUtf8(sql)); }

    static std::unique_ptr<TestDb> s_db;
};
std::unique_ptr<TestDb> StaffDemo::s_db;

// The sign-on unit's staff in the organisation's current meet, category 1.
constexpr const char *kUnitStaff =
    " FROM kvl_hwryb H JOIN kvl_csdwb U ON U.FN_ID = H.FN_DW_ID AND U.FN_KVL_ID = H.FN_KVL_ID"
    " WHERE U.FC_CSDW_NAME = '江城市第一中学' AND H.FN_XMLB_ID = 1"
    " AND H.FN_KVL_ID = (SELECT FN_KVL_ID FROM kvl_dqkvl)";

// Each post must appear exactly once among the 会务人员 entries whose memo holds [L1]. A duplicate
// entry counts 2 and a missing one counts 0, and the failure message names the post.
TEST_F(StaffDemo, PostsOfTheMeetsCategoryAreOfferedOnce)
{
    for (const char *post : {"领队", "教练员", "队医"}) {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM KVL_DICT WHERE TRIM(category) = "
                                           "'会务人员' AND MEMO like '%[L1]%' AND lemma = '%1'")
                                .arg(QString::fromUtf8(post));
        EXPECT_EQ(s_db->count(sql), 1) << post;
    }
}

// The first query needs at least four staff of the unit. The second adds a NOT EXISTS filter, so
// it counts only staff whose FC_ZM matches no offered post, and that count must be 0.
TEST_F(StaffDemo, TheSignOnUnitHasStaffWithOfferedPosts)
{
    EXPECT_GE(s_db->count(QStringLiteral("SELECT COUNT(*)") + QString::fromUtf8(kUnitStaff)), 4);
    EXPECT_EQ(s_db->count(QStringLiteral("SELECT COUNT(*)") + QString::fromUtf8(kUnitStaff) +
                          QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM KVL_DICT D WHERE "
                                         "TRIM(D.category) = '会务人员' AND D.memo LIKE '%[L1]%' "
                                         "AND D.lemma = H.FC_ZM)")),
              0);
}

// Runs the staff demo script again over the loaded database. Both counts must stay the same, so
// the script must add no posts or staff when it runs a second time.
TEST_F(StaffDemo, LoadingTheStaffRowsAgainAddsNothing)
{
    const qint64 posts = count("SELECT COUNT(*) FROM KVL_DICT WHERE TRIM(category) = '会务人员'");
    const qint64 staff = count("SELECT COUNT(*) FROM kvl_hwryb");
    s_db->execFile(kvltest::sourcePath(QStringLiteral("db/demo-staffreg.sql")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM KVL_DICT WHERE TRIM(category) = '会务人员'"), posts);
    EXPECT_EQ(count("SELECT COUNT(*) FROM kvl_hwryb"), staff);
}

} // namespace
