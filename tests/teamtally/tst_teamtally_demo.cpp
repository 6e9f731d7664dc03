// The demo meet's tallies: what the walk-through through the four tables needs, and sums and
// ranks that agree with each other, over every demo file in the order the demo loads them.

#include "testdb.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using kvltest::TestDb;

namespace {

// Every case of this suite and of TallyDemoRows shares one database, built once in SetUpTestSuite
// and held in the static s_db. A case that changed the demo rows would change what the later cases
// see.
class TallyDemo : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The database is loaded with every demo file in kvltest::demoSqlFiles(), and only its
        // database name is handed on to the shared TestDb.
        const kvltest::DbSettings s =
            TestDb::freshDatabase(QStringLiteral("kvl_teamtally_demo"), kvltest::demoSqlFiles());
        s_db = std::make_unique<TestDb>(s.database);
    }
    static void TearDownTestSuite() { s_db.reset(); }

    // Each $MEET in the statement is replaced by the kMeet subquery before it runs, so a case
    // names the demo meet without knowing its id. QString::replace changes its string, so the
    // const argument is copied first.
    static qint64 count(const QString &sql)
    {
        return s_db->count(QString(sql).replace(QStringLiteral("$MEET"), QString::fromUtf8(kMeet)));
    }

    // The meet is looked up in kvl_dqkvl by FN_SYDW_ID 1001 rather than written as a number. Used
    // as a scalar subquery after "=", it must give exactly one row: more is an SQL error, and none
    // gives NULL, which no FN_KVL_ID equals.
    static constexpr const char *kMeet =
        "(SELECT FN_KVL_ID FROM kvl_dqkvl WHERE FN_SYDW_ID = 1001)";
    static std::unique_ptr<TestDb> s_db;
};
std::unique_ptr<TestDb> TallyDemo::s_db;

struct DemoCase
{
    const char *what;
    const char *sql; // $MEET is the current meet
    qint64 expected;
};

// Google Test prints a parameter with this function in test names and failure messages, so a
// failing case shows its label rather than raw bytes.
void PrintTo(const DemoCase &c, std::ostream *os)
{
    *os << c.what;
}

class TallyDemoRows : public TallyDemo, public ::testing::WithParamInterface<DemoCase>
{
};

// The statement runs through count, so its $MEET becomes the current meet's subquery before it is
// compared with the expected count.
TEST_P(TallyDemoRows, Hold)
{
    EXPECT_EQ(count(QString::fromUtf8(GetParam().sql)), GetParam().expected);
}

// Most statements count rows that break a rule, so 0 means every row keeps it. Ranks are 1 plus
// the number of rows with a strictly higher total, so ties share a rank: totals 100, 100, 80 give
// ranks 1, 1, 3. The group-coverage cases join each unit with each group, so with three groups
// each unit needs three matching rows.
const DemoCase kCases[] = {
    {"three tally groups",
     "SELECT COUNT(DISTINCT FC_fzm) FROM kvl_ttzfxm WHERE FN_KVL_ID = $MEET AND FN_XMLB_ID = 1", 3},
    {"eight place columns", "SELECT COUNT(*) FROM kvl_dict WHERE code = '102011' AND lemma = '8'",
     1},
    {"every unit in table 1",
     "SELECT COUNT(*) FROM kvl_csdwb C WHERE C.FN_KVL_ID = $MEET AND NOT EXISTS (SELECT 1 FROM "
     "kvl_ttzfb1 T WHERE T.FN_KVL_ID = C.FN_KVL_ID AND T.FN_XMLB_ID = 1 AND T.FC_dwmc = "
     "C.FC_CSDW_NAME)",
     0},
    {"every unit in every group of table 2",
     "SELECT COUNT(*) FROM kvl_csdwb C JOIN kvl_ttzfxm G ON G.FN_KVL_ID = C.FN_KVL_ID WHERE "
     "C.FN_KVL_ID = $MEET AND NOT EXISTS (SELECT 1 FROM kvl_ttzfb2 T WHERE T.FN_KVL_ID = "
     "C.FN_KVL_ID AND T.FN_XMLB_ID = 1 AND T.FC_dwmc = C.FC_CSDW_NAME AND T.FN_tjfzbh = "
     "G.FN_tjfzbh AND T.FC_tjzffz = G.FC_fzm)",
     0},
    {"every unit in every group of table 3",
     "SELECT COUNT(*) FROM kvl_csdwb C JOIN kvl_ttzfxm G ON G.FN_KVL_ID = C.FN_KVL_ID WHERE "
     "C.FN_KVL_ID = $MEET AND NOT EXISTS (SELECT 1 FROM kvl_ttzfb3 T WHERE T.FN_KVL_ID = "
     "C.FN_KVL_ID AND T.FN_XMLB_ID = 1 AND T.FC_dwmc = C.FC_CSDW_NAME AND T.FN_tjfzbh = "
     "G.FN_tjfzbh AND T.FC_tjzffz = G.FC_fzm)",
     0},
    {"every unit in every group of the medal table",
     "SELECT COUNT(*) FROM kvl_csdwb C JOIN kvl_ttzfxm G ON G.FN_KVL_ID = C.FN_KVL_ID WHERE "
     "C.FN_KVL_ID = $MEET AND NOT EXISTS (SELECT 1 FROM kvl_ttzfb5 T WHERE T.FN_KVL_ID = "
     "C.FN_KVL_ID AND T.FN_XMLB_ID = 1 AND T.FC_dwmc = C.FC_CSDW_NAME AND T.FN_tjfzbh = "
     "G.FN_tjfzbh AND T.FC_tjzffz = G.FC_fzm)",
     0},
    {"every table-3 row has its events",
     "SELECT COUNT(*) FROM kvl_ttzfb3 T WHERE T.FN_KVL_ID = $MEET AND (SELECT COUNT(*) FROM "
     "kvl_ttzfb4 D WHERE D.FN_KVL_ID = T.FN_KVL_ID AND D.FN_XMLB_ID = T.FN_XMLB_ID AND "
     "D.FN_ttzfb_id = T.FN_ID) < 4",
     0},
    {"details add up to their table-3 row",
     "SELECT COUNT(*) FROM kvl_ttzfb3 T WHERE T.FN_KVL_ID = $MEET AND (T.FN_xmjfxj <> T.FN_nxjf + "
     "T.FN_fxjf OR T.FN_jljfxj <> T.FN_nxjlf + T.FN_fxjlf OR T.FN_JFHJ <> T.FN_xmjfxj + "
     "T.FN_jljfxj + T.FN_JJF OR (T.FN_nxjf, T.FN_fxjf, T.FN_nxjlf, T.FN_fxjlf) <> (SELECT "
     "SUM(D.FN_xmmjf), SUM(D.FN_xmfjf), SUM(D.FN_jlmjf), SUM(D.FN_jlfjf) FROM kvl_ttzfb4 D "
     "WHERE D.FN_ttzfb_id = T.FN_ID))",
     0},
    {"detail sums",
     "SELECT COUNT(*) FROM kvl_ttzfb4 WHERE FN_KVL_ID = $MEET AND (FN_xmjfxj <> FN_xmmjf + "
     "FN_xmfjf OR FN_jljfxj <> FN_jlmjf + FN_jlfjf OR FN_jfhj <> FN_xmjfxj + FN_jljfxj)",
     0},
    {"table 1 group scores are the group totals",
     "SELECT COUNT(*) FROM kvl_ttzfb1 A WHERE A.FN_KVL_ID = $MEET AND (A.FN_zf1, A.FN_zf2, "
     "A.FN_zf3) <> (SELECT (SELECT FN_JFHJ FROM kvl_ttzfb2 WHERE FN_KVL_ID = A.FN_KVL_ID AND "
     "FC_dwmc = A.FC_dwmc AND FN_tjfzbh = 1), (SELECT FN_JFHJ FROM kvl_ttzfb2 WHERE FN_KVL_ID = "
     "A.FN_KVL_ID AND FC_dwmc = A.FC_dwmc AND FN_tjfzbh = 2), (SELECT FN_JFHJ FROM kvl_ttzfb2 "
     "WHERE FN_KVL_ID = A.FN_KVL_ID AND FC_dwmc = A.FC_dwmc AND FN_tjfzbh = 3))",
     0},
    {"table 1 totals add up and ranks follow them",
     "SELECT COUNT(*) FROM kvl_ttzfb1 A WHERE A.FN_KVL_ID = $MEET AND (A.FN_JFHJ <> A.FN_BSF + "
     "A.FN_JJF + A.FN_pjljf OR A.FN_zfmc <> 1 + (SELECT COUNT(*) FROM kvl_ttzfb1 B WHERE "
     "B.FN_KVL_ID = A.FN_KVL_ID AND B.FN_XMLB_ID = A.FN_XMLB_ID AND B.FN_JFHJ > A.FN_JFHJ))",
     0},
    {"group ranks follow the group totals in tables 2, 3 and the medal table",
     "SELECT COUNT(*) FROM kvl_ttzfb2 A JOIN kvl_ttzfb3 T ON T.FN_KVL_ID = A.FN_KVL_ID AND "
     "T.FN_tjfzbh = A.FN_tjfzbh AND T.FC_dwmc = A.FC_dwmc JOIN kvl_ttzfb5 M ON M.FN_KVL_ID = "
     "A.FN_KVL_ID AND M.FN_tjfzbh = A.FN_tjfzbh AND M.FC_dwmc = A.FC_dwmc WHERE A.FN_KVL_ID = "
     "$MEET AND (A.FN_zfmc <> 1 + (SELECT COUNT(*) FROM kvl_ttzfb2 B WHERE B.FN_KVL_ID = "
     "A.FN_KVL_ID AND B.FN_tjfzbh = A.FN_tjfzbh AND B.FN_JFHJ > A.FN_JFHJ) OR T.FN_zfmc <> "
     "A.FN_zfmc OR M.FN_zfmc <> A.FN_zfmc OR T.FN_JFHJ <> A.FN_JFHJ OR M.FN_ttzf <> A.FN_JFHJ "
     "OR A.FN_JFHJ <> A.FN_BSF + A.FN_JJF + A.FN_pjljf)",
     0},
    {"medals are the first three places and add up",
     "SELECT COUNT(*) FROM kvl_ttzfb5 M JOIN kvl_ttzfb2 A ON A.FN_KVL_ID = M.FN_KVL_ID AND "
     "A.FN_tjfzbh = M.FN_tjfzbh AND A.FC_dwmc = M.FC_dwmc WHERE M.FN_KVL_ID = $MEET AND "
     "((M.FN_jps, M.FN_yps, M.FN_tps) <> (A.FN_d1ms, A.FN_d2ms, A.FN_d3ms) OR M.FN_jpzs <> "
     "M.FN_jps + M.FN_yps + M.FN_tps)",
     0},
};

// ValuesIn makes one Hold test for each element of kCases, in array order.
INSTANTIATE_TEST_SUITE_P(Walkthrough, TallyDemoRows, ::testing::ValuesIn(kCases));

// Loading demo-teamtally.sql a second time over the loaded database must leave the kvl_ttzfb4 row
// count of all meets and the current meet's three groups unchanged. The file must therefore
// replace its own rows rather than add to them, and the other cases see the same data whichever
// order they run in.
TEST_F(TallyDemo, LoadsAgainOverItself)
{
    const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM kvl_ttzfb4"));
    s_db->execFile(kvltest::sourcePath(QStringLiteral("db/demo-teamtally.sql")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM kvl_ttzfb4")), before);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM kvl_ttzfxm WHERE FN_KVL_ID = $MEET")), 3);
}

} // namespace
