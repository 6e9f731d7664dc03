// The demo meet holds what the results walk-through needs: results of both levels and sexes,
// a timed event in two rounds with several groups, a field event ranked larger-is-better, a
// match event with heats and points, records, standards, "*" texts and rows without a result.

#include "testdb.h"

#include <gtest/gtest.h>

#include <memory>

using kvltest::TestDb;

namespace {

// The fixture shares one database across every test of the suite; it is built once before the
// first test and dropped after the last, so no test may change it.
class ResultsDemo : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // freshDatabase builds a new database under this name from the demo SQL files, and only
        // its database setting is kept to open the shared connection.
        const kvltest::DbSettings s =
            TestDb::freshDatabase(QStringLiteral("kvl_resultq_demo"), kvltest::demoSqlFiles());
        s_db = std::make_unique<TestDb>(s.database);
    }
    static void TearDownTestSuite() { s_db.reset(); }

    // A count over the current meet's results (A) and their groupings (B).
    static qint64 results(const char *where)
    {
        // The caller's condition is appended after "AND ", so it must be a complete SQL condition;
        // only rows of category 1 in the meet named by kvl_dqkvl are counted.
        return s_db->count(
            QStringLiteral("SELECT COUNT(*) FROM kvl_bscj A JOIN kvl_bsfz B ON A.FN_CSFZ_ID = "
                           "B.FN_ID WHERE A.FN_KVL_ID = (SELECT FN_KVL_ID FROM kvl_dqkvl) AND "
                           "A.FN_XMLB_ID = 1 AND ") +
            QString::fromUtf8(where));
    }

    static std::unique_ptr<TestDb> s_db;
};
std::unique_ptr<TestDb> ResultsDemo::s_db;

TEST_F(ResultsDemo, BothLevelsAndSexesHaveResults)
{
    // Each of the four level and sex pairs must hold more than five results; the streamed
    // condition names the pair that fails.
    for (const char *where :
         {"B.FN_CSJB_ID = 4001 AND B.FN_XB_ID = 1", "B.FN_CSJB_ID = 4001 AND B.FN_XB_ID = 0",
          "B.FN_CSJB_ID = 4002 AND B.FN_XB_ID = 1", "B.FN_CSJB_ID = 4002 AND B.FN_XB_ID = 0"})
        EXPECT_GT(results(where), 5) << where;
}

TEST_F(ResultsDemo, ATimedEventRunsInTwoRoundsAndSeveralGroups)
{
    EXPECT_EQ(s_db->count(QStringLiteral(
                  "SELECT COUNT(DISTINCT A.FN_FZ_BH) FROM kvl_bscj A JOIN kvl_bsfz B ON "
                  "A.FN_CSFZ_ID = B.FN_ID WHERE B.FN_CSJB_ID = 4002 AND B.FN_XB_ID = 0 AND "
                  "B.FN_CSXM_ID = 100001 AND B.FN_SC = 1")),
              3);
    // count() reads the single value of the MAX, so this checks that the event's highest round
    // number is 2.
    EXPECT_EQ(s_db->count(QStringLiteral("SELECT MAX(FN_ZSC) FROM kvl_bsfz WHERE FN_CSJB_ID = "
                                         "4002 AND FN_CSXM_ID = 100001")),
              2);
    EXPECT_GT(results("B.FN_CSJB_ID = 4002 AND B.FN_CSXM_ID = 100001 AND B.FN_SC = 2"), 5);
    // The event ranks smaller-is-better.
    EXPECT_TRUE(s_db->scalar(QStringLiteral("SELECT memo FROM kvl_dict WHERE code = 100001"))
                    ->contains(QStringLiteral("[A1]")));
}

TEST_F(ResultsDemo, AFieldEventRanksLargerIsBetter)
{
    EXPECT_GT(results("B.FN_CSJB_ID = 4002 AND B.FN_CSXM_ID = 100010"), 5);
    // The memo lacking "[A1]" is the counterpart of the timed event's check above.
    EXPECT_FALSE(s_db->scalar(QStringLiteral("SELECT memo FROM kvl_dict WHERE code = 100010"))
                     ->contains(QStringLiteral("[A1]")));
}

TEST_F(ResultsDemo, AMatchEventHasHeatsPointsAndOutcomes)
{
    const char *match = "B.FN_CSJB_ID = 4002 AND B.FN_XB_ID = 1 AND B.FN_CSXM_ID = 100031 AND "
                        "B.FN_SC = 1 AND A.FN_FZ_BH = 1 AND B.FN_fzzl = 2";
    // Only heat numbers above 0 count, and group 1 of round 1 must hold exactly three of them.
    EXPECT_EQ(s_db->count(QStringLiteral("SELECT COUNT(DISTINCT A.FN_BSLS) FROM kvl_bscj A JOIN "
                                         "kvl_bsfz B ON A.FN_CSFZ_ID = B.FN_ID WHERE A.FN_BSLS > "
                                         "0 AND ") +
                          QString::fromUtf8(match)),
              3);
    for (const char *outcome :
         {"A.FN_SFHS = 1", "A.FN_SFHS = 2", "A.FN_SFHS = 3", "A.FN_BS_FS > 0"})
        EXPECT_GT(results((std::string(match) + " AND " + outcome).c_str()), 0) << outcome;
}

TEST_F(ResultsDemo, RecordsStandardsStarTextsAndRowsWithoutAResult)
{
    EXPECT_GT(results("A.FC_JLMC <> ''"), 1);
    EXPECT_GT(results("A.FN_SF_DB = 1"), 1);
    EXPECT_GT(results("LOCATE('*', A.FC_BS_CJ) > 0"), 1);
    // More than one row must hold a negative value.
    EXPECT_GT(results("A.FD_BSCJ < 0"), 1);
    EXPECT_GT(results("A.FD_BSCJ = 999999999"), 0);
}

} // namespace
