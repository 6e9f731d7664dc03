// The demo meet holds what the team walk-through needs: team events under their dictionary
// kind, relays of four with more registered runners than a team takes, an event of two teams
// per unit, and another unit's team with its members.

#include "testdb.h"

#include <gtest/gtest.h>

#include <memory>

using kvltest::TestDb;

namespace {

class TeamDemo : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const kvltest::DbSettings s =
            TestDb::freshDatabase(QStringLiteral("kvl_teamevt_demo"), kvltest::demoSqlFiles());
        s_db = std::make_unique<TestDb>(s.database);
    }
    static void TearDownTestSuite() { s_db.reset(); }
    static qint64 count(const char *sql) { return s_db->count(QString::fromUtf8(sql)); }

    static std::unique_ptr<TestDb> s_db;
};
std::unique_ptr<TestDb> TeamDemo::s_db;

// The team events of the current meet, as the form lists them.
constexpr const char *kTeamEvents =
    "FROM kvl_csbsxmb A LEFT JOIN kvl_dict B ON A.FN_CSXM_DM = B.CODE WHERE A.FN_KVL_ID = "
    "(SELECT FN_KVL_ID FROM kvl_dqkvl WHERE FN_SYDW_ID = 1001) AND A.FN_XMLB_ID = 1 AND B.MEMO "
    "LIKE '%X112002%'";

TEST_F(TeamDemo, RelaysOfFourForMenAndWomenAndAnEventOfTwoTeams)
{
    EXPECT_EQ(count((std::string("SELECT count(*) ") + kTeamEvents +
                     " AND A.FN_XMRS = 4 AND A.FC_CSXM_NAME IN ('男子4×100米接力', "
                     "'女子4×100米接力')")
                        .c_str()),
              2);
    EXPECT_EQ(count((std::string("SELECT count(*) ") + kTeamEvents + " AND A.FN_DWRS = 2").c_str()),
              1);
}

TEST_F(TeamDemo, TheDemoUnitHasMoreFreeRunnersThanATeamTakes)
{
    // Men of 江城市第一中学's 高中组 registered for the men's relay and in no team.
    EXPECT_GE(count("SELECT count(*) FROM kvl_ydyb A JOIN kvl_ydybsxmb B ON A.FN_ID = "
                    "B.FN_YDY_ID2 WHERE A.FN_YDY_DWID = 3001 AND A.FN_YDY_XBH = 1 AND "
                    "A.FN_YDY_JBID = 4001 AND B.FN_CSXM_DM = 100032 AND (B.FN_TTID IS NULL OR "
                    "B.FN_TTID = 0)"),
              5);
    EXPECT_GE(count("SELECT count(*) FROM kvl_ydyb A JOIN kvl_ydybsxmb B ON A.FN_ID = "
                    "B.FN_YDY_ID2 WHERE A.FN_YDY_DWID = 3001 AND A.FN_YDY_XBH = 0 AND "
                    "A.FN_YDY_JBID = 4001 AND B.FN_CSXM_DM = 100033 AND (B.FN_TTID IS NULL OR "
                    "B.FN_TTID = 0)"),
              5);
}

TEST_F(TeamDemo, AnotherUnitsTeamHoldsItsMembers)
{
    EXPECT_EQ(count("SELECT count(*) FROM kvl_ttxmb T JOIN kvl_ydybsxmb B ON B.FN_TTID = T.FN_ID "
                    "AND B.FC_TTBH = T.FC_TTBH JOIN kvl_ydyb A ON A.FN_ID = B.FN_YDY_ID2 AND "
                    "A.FN_YDY_DWID = T.FN_DW_ID WHERE T.FN_DW_ID = 3002 AND T.FN_XM_DM = 100032"),
              2);
    // Every team link of the demo points at a stored team.
    EXPECT_EQ(count("SELECT count(*) FROM kvl_ydybsxmb B LEFT JOIN kvl_ttxmb T ON T.FN_ID = "
                    "B.FN_TTID WHERE B.FN_TTID > 0 AND T.FN_ID IS NULL"),
              0);
}

} // namespace
