/*
 * Loads the demo data into a database of its own and checks it as the program would read it. The
 * Demo fixture creates one fresh database per test suite and shares one connection among its
 * tests. The parameterised suites built on it each load their own copy in the same way. Tables of
 * SQL queries drive the parameterised tests: numeric dictionary settings checked against a range,
 * rule queries that must count zero offending rows, and list queries that must return a minimum
 * number of rows. $MEET in any query is replaced by a subquery for the organisation's current meet
 * before it runs.
 */
#include "testdb.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QStringList>

#include <memory>
#include <ostream>
#include <string>

using kvltest::TestDb;

namespace {

// The demo meet, loaded once into a database of its own.
class Demo : public ::testing::Test
{
protected:
    // gtest calls this once before the first test of each suite. DemoSetting, DemoRule and
    // DemoList inherit it, so each of them starts from a freshly loaded database too.
    static void SetUpTestSuite()
    {
        const kvltest::DbSettings s =
            TestDb::freshDatabase(QStringLiteral("kvl_demo_test"), {QStringLiteral("db/demo.sql")});
        // The connection goes to the database freshDatabase just created, not to the one named in
        // the settings file.
        s_db = std::make_unique<TestDb>(s.database);
    }
    // Closes the shared connection after the suite's last test.
    static void TearDownTestSuite() { s_db.reset(); }

    // Runs a counting query on the shared connection.
    static qint64 count(const char *sql) { return s_db->count(QString::fromUtf8(sql)); }
    // First value of the first row, with NULL or no row both turned into an empty string.
    static QString text(const char *sql)
    {
        return s_db->scalar(QString::fromUtf8(sql)).value_or(QString());
    }

    // Shared by every test of the suite, so a test that changes data affects the ones after it.
    static std::unique_ptr<TestDb> s_db;
};
// The static member needs this one definition outside the class.
std::unique_ptr<TestDb> Demo::s_db;

// The meet the program starts with: the organisation's current meet.
constexpr const char *kMeet = "(SELECT FN_KVL_ID FROM kvl_dqkvl WHERE FN_SYDW_ID = 1001)";

// Replaces each "$MEET" with the kMeet subquery. For example "WHERE FN_KVL_ID = $MEET" becomes
// "WHERE FN_KVL_ID = (SELECT FN_KVL_ID FROM kvl_dqkvl WHERE FN_SYDW_ID = 1001)".
QString withMeet(const char *sql)
{
    // The subquery must give exactly one row; with more rows the server rejects the statement.
    return QString::fromUtf8(sql).replace(QStringLiteral("$MEET"), QString::fromUtf8(kMeet));
}

TEST_F(Demo, TheOrganisationHoldsOneCurrentMeetWithItsWindowAroundToday)
{
    EXPECT_EQ(count("SELECT COUNT(*) FROM sydwid WHERE FN_ID = 1001"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM kvl_dqkvl WHERE FN_SYDW_ID = 1001"), 1);
    EXPECT_FALSE(text("SELECT FC_KVL_MC FROM kvl_dqkvl WHERE FN_SYDW_ID = 1001").isEmpty());
    // .at(0) throws rather than reading past the end if the meet has no kvl_xx row.
    const kvltest::Row xx =
        s_db->query(withMeet("SELECT FD_KVL_BMQSSJ, FD_KVL_BMJSSJ FROM kvl_xx WHERE FN_KVL_ID = "
                             "$MEET"))
            .at(0);
    // The server's own date is used, so the window is compared on the same clock that wrote it.
    const QDate today = QDate::fromString(text("SELECT CURDATE()"), Qt::ISODate);
    const QDate from = QDate::fromString(xx[0].value_or(QString()), Qt::ISODate);
    const QDate to = QDate::fromString(xx[1].value_or(QString()), Qt::ISODate);
    ASSERT_TRUE(from.isValid() && to.isValid() && today.isValid());
    EXPECT_LE(from, today);
    EXPECT_GE(to, today);
    // The dictionary's default window is two dates, also around today.
    const QStringList window = text("SELECT lemma FROM KVL_DICT WHERE code = 102016").split(',');
    ASSERT_EQ(window.size(), 2);
    EXPECT_LE(QDate::fromString(window[0], Qt::ISODate), today);
    EXPECT_GE(QDate::fromString(window[1], Qt::ISODate), today);
}

TEST_F(Demo, TheSignOnUnitIsOfferedAndItsPasswordMatchesExactly)
{
    // The query groups by unit name and sorts by unit number, so the third column of the first row
    // is the name of the lowest-numbered unit.
    const std::vector<kvltest::Row> list = s_db->query(
        withMeet("select * from kvl_csdwb where FN_KVL_ID = $MEET and FN_IF_BM = 1 group by "
                 "FC_CSDW_NAME order by FN_CSDW_BH"));
    // The minimum matches the "units in the sign-on list" case of kLists.
    ASSERT_GE(list.size(), 11u);
    EXPECT_EQ(list.front()[2], QStringLiteral("江城市第一中学"));
    // Both counts below use kvl_dqkvl without a filter and rely on it holding a single row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM kvl_csdwb WHERE FC_CSDW_NAME = '江城市第一中学' AND "
                    "FN_KVL_ID = (SELECT FN_KVL_ID FROM kvl_dqkvl) AND FC_LOGIN_PW = '123456'"),
              1);
    // Adding a trailing space must stop the match, which rules out a comparison that ignores
    // trailing spaces.
    EXPECT_EQ(count("SELECT COUNT(*) FROM kvl_csdwb WHERE FC_CSDW_NAME = '江城市第一中学' AND "
                    "FN_KVL_ID = (SELECT FN_KVL_ID FROM kvl_dqkvl) AND FC_LOGIN_PW = '123456 '"),
              0);
}

// A dictionary code whose lemma must parse as a whole number between min and max, inclusive.
struct SettingCase
{
    const char *code;
    int min; // the lemma is a whole number in [min, max]
    int max;
};

void PrintTo(const SettingCase &c, std::ostream *os)
{
    *os << c.code;
}

// Combines the shared-database fixture with a SettingCase parameter.
class DemoSetting : public Demo, public ::testing::WithParamInterface<SettingCase>
{
};

// Every numeric setting the program reads is there and in its range.
TEST_P(DemoSetting, IsAWholeNumberInRange)
{
    // The code is inserted into the SQL without quotes and compared as a number.
    const SettingCase &c = GetParam();
    // Exactly one dictionary row may carry the code.
    const std::vector<kvltest::Row> rows =
        s_db->query(QStringLiteral("SELECT lemma FROM KVL_DICT WHERE code = %1")
                        .arg(QString::fromUtf8(c.code)));
    ASSERT_EQ(rows.size(), 1u) << c.code;
    bool ok = false;
    // Surrounding blanks are trimmed before parsing, and toInt sets ok to false for anything that
    // is not an integer.
    const int value = rows[0][0].value_or(QString()).trimmed().toInt(&ok);
    ASSERT_TRUE(ok) << c.code;
    EXPECT_GE(value, c.min) << c.code;
    EXPECT_LE(value, c.max) << c.code;
}

// Test names become "code_" followed by the code.
INSTANTIATE_TEST_SUITE_P(
    Codes, DemoSetting,
    ::testing::Values(
        SettingCase{"102005", 0, 1}, SettingCase{"102006", 1, 20}, SettingCase{"102007", 1, 10},
        SettingCase{"102011", 0, 10}, SettingCase{"102012", 3, 6}, SettingCase{"102013", 0, 1},
        SettingCase{"102014", 6, 16}, SettingCase{"102018", 0, 1}, SettingCase{"102019", 0, 1},
        SettingCase{"102020", 0, 1}, SettingCase{"102021", 1, 10}, SettingCase{"102022", 0, 1},
        SettingCase{"102026", 0, 1}, SettingCase{"102027", 0, 1}, SettingCase{"102028", 0, 1},
        SettingCase{"102029", 0, 1}, SettingCase{"102033", 0, 1}),
    [](const auto &info) { return std::string("code_") + info.param.code; });

TEST_F(Demo, TextSettingsAreThere)
{
    // Only checks that the lemma is not blank.
    EXPECT_FALSE(text("SELECT lemma FROM KVL_DICT WHERE code = 102023").trimmed().isEmpty());
    // Both category and code are trimmed before comparing, so padded values still match.
    EXPECT_EQ(text("SELECT lemma FROM KVL_DICT WHERE TRIM(category)='系统参数' and "
                   "TRIM(CODE)='kvl_sys_cs@1'"),
              QStringLiteral("5050"));
    // Staff posts are dictionary rows in this category whose memo carries the [L1] tag; the staff
    // rule in kRules reads the same rows.
    EXPECT_GE(count("SELECT COUNT(*) FROM KVL_DICT WHERE TRIM(category) = '会务人员' AND MEMO like "
                    "'%[L1]%'"),
              4);
}

// A data rule with a query that counts the rows breaking it.
struct RuleCase
{
    const char *rule;
    const char *offenders; // counts the rows that break the rule; $MEET is the current meet
};

void PrintTo(const RuleCase &c, std::ostream *os)
{
    *os << c.rule;
}

// Combines the shared-database fixture with a RuleCase parameter.
class DemoRule : public Demo, public ::testing::WithParamInterface<RuleCase>
{
};

// The data hangs together the way the modules expect it.
TEST_P(DemoRule, Holds)
{
    // Any offender fails the test, and the rule's text is printed beside the count.
    EXPECT_EQ(s_db->count(withMeet(GetParam().offenders)), 0) << GetParam().rule;
}

// Several queries read tags from the event's dictionary memo. ",X" is followed by a kind code up
// to the next comma. ",Q" is followed by three digits that open a block of 1000 event codes; with
// ",Q123" the block runs from 123000 to 123999, and a code belongs to it when code DIV 1000 is
// 123. Overlap uses b1 <= e2 AND b2 <= e1. A.FN_ID < B.FN_ID counts each pair once and never pairs
// a row with itself. Ranks are 1 plus the number of higher totals, so totals 30, 30 and 20 rank 1,
// 1 and 3. Limits use the level's value when above 0, otherwise the dictionary default.
const RuleCase kRules[] = {
    {"every unit has a password and a number range of its own",
     "SELECT COUNT(*) FROM kvl_csdwb WHERE FN_KVL_ID = $MEET AND (IFNULL(FC_LOGIN_PW, '') = '' OR "
     "CAST(FC_CSDW_YDYBHB AS UNSIGNED) < 1 OR CAST(FC_CSDW_YDYBHE AS UNSIGNED) < "
     "CAST(FC_CSDW_YDYBHB AS UNSIGNED))"},
    {"number ranges of units do not overlap",
     "SELECT COUNT(*) FROM kvl_csdwb A JOIN kvl_csdwb B ON A.FN_KVL_ID = B.FN_KVL_ID AND A.FN_ID < "
     "B.FN_ID WHERE A.FN_KVL_ID = $MEET AND CAST(A.FC_CSDW_YDYBHB AS UNSIGNED) <= "
     "CAST(B.FC_CSDW_YDYBHE AS UNSIGNED) AND CAST(B.FC_CSDW_YDYBHB AS UNSIGNED) <= "
     "CAST(A.FC_CSDW_YDYBHE AS UNSIGNED)"},
    {"unit names and numbers are unique in the meet",
     "SELECT COUNT(*) FROM kvl_csdwb A JOIN kvl_csdwb B ON A.FN_KVL_ID = B.FN_KVL_ID AND A.FN_ID < "
     "B.FN_ID WHERE A.FN_KVL_ID = $MEET AND (A.FC_CSDW_NAME = B.FC_CSDW_NAME OR A.FN_CSDW_BH = "
     "B.FN_CSDW_BH)"},
    {"every event of the meet has a dictionary entry tagged for athletics with a kind",
     "SELECT COUNT(*) FROM kvl_csbsxmb A LEFT JOIN kvl_dict B ON A.FN_CSXM_DM = B.CODE LEFT JOIN "
     "kvl_dict K ON K.CODE = CAST(SUBSTRING_INDEX(SUBSTRING(B.MEMO, LOCATE(',X', B.MEMO) + 2), "
     "',', "
     "1) AS UNSIGNED) WHERE A.FN_KVL_ID = $MEET AND (B.FN_ID IS NULL OR B.MEMO NOT LIKE '%[L1]%' "
     "OR LOCATE(',X', B.MEMO) = 0 OR K.lemma NOT IN ('个人', '团体'))"},
    {"an all-round event has sub-events in its code block",
     "SELECT COUNT(*) FROM kvl_csbsxmb A JOIN kvl_dict B ON A.FN_CSXM_DM = B.CODE WHERE "
     "A.FN_KVL_ID = $MEET AND A.FN_ISQNXM = 1 AND (SELECT COUNT(*) FROM kvl_csbsxmb S WHERE "
     "S.FN_KVL_ID = A.FN_KVL_ID AND S.FN_ISQNXM = 2 AND S.FN_CSXM_DM BETWEEN 1000 * "
     "CAST(SUBSTRING(B.MEMO, LOCATE(',Q', B.MEMO) + 2, 3) AS UNSIGNED) AND 1000 * "
     "CAST(SUBSTRING(B.MEMO, LOCATE(',Q', B.MEMO) + 2, 3) AS UNSIGNED) + 999) = 0"},
    {"every sub-event lies in the block of an all-round event",
     "SELECT COUNT(*) FROM kvl_csbsxmb S WHERE S.FN_KVL_ID = $MEET AND S.FN_ISQNXM = 2 AND NOT "
     "EXISTS (SELECT 1 FROM kvl_csbsxmb A JOIN kvl_dict B ON A.FN_CSXM_DM = B.CODE WHERE "
     "A.FN_KVL_ID = S.FN_KVL_ID AND A.FN_ISQNXM = 1 AND S.FN_CSXM_DM DIV 1000 = "
     "CAST(SUBSTRING(B.MEMO, LOCATE(',Q', B.MEMO) + 2, 3) AS UNSIGNED))"},
    {"no ordinary event lies in a sub-event block",
     "SELECT COUNT(*) FROM kvl_csbsxmb S WHERE S.FN_KVL_ID = $MEET AND IFNULL(S.FN_ISQNXM, 0) <> 2 "
     "AND EXISTS (SELECT 1 FROM kvl_csbsxmb A JOIN kvl_dict B ON A.FN_CSXM_DM = B.CODE WHERE "
     "A.FN_KVL_ID = S.FN_KVL_ID AND A.FN_ISQNXM = 1 AND S.FN_CSXM_DM DIV 1000 = "
     "CAST(SUBSTRING(B.MEMO, LOCATE(',Q', B.MEMO) + 2, 3) AS UNSIGNED))"},
    {"athlete numbers are four digits within the unit's range",
     "SELECT COUNT(*) FROM kvl_ydyb A JOIN kvl_csdwb C ON C.FN_ID = A.FN_YDY_DWID WHERE "
     "A.FN_KVL_ID = $MEET AND (LENGTH(A.FC_YDY_ID) <> (SELECT lemma FROM kvl_dict WHERE code = "
     "102012) OR CAST(A.FC_YDY_ID AS UNSIGNED) NOT BETWEEN CAST(C.FC_CSDW_YDYBHB AS UNSIGNED) AND "
     "CAST(C.FC_CSDW_YDYBHE AS UNSIGNED) OR A.FN_YDY_DWH <> C.FN_CSDW_BH)"},
    {"athletes belong to units, levels of the meet",
     "SELECT COUNT(*) FROM kvl_ydyb A LEFT JOIN kvl_csdwb C ON C.FN_ID = A.FN_YDY_DWID AND "
     "C.FN_KVL_ID = A.FN_KVL_ID LEFT JOIN kvl_csjbb J ON J.FN_ID = A.FN_YDY_JBID AND J.FN_KVL_ID = "
     "A.FN_KVL_ID WHERE C.FN_ID IS NULL OR J.FN_ID IS NULL OR A.FN_YDY_JBH <> J.FN_JB_DM"},
    {"athlete numbers are unique in the meet",
     "SELECT COUNT(*) - COUNT(DISTINCT FC_YDY_ID) FROM kvl_ydyb WHERE FN_KVL_ID = $MEET"},
    {"athletes come from the registry",
     "SELECT COUNT(*) FROM kvl_ydyb A LEFT JOIN kvl_ydyzcb R ON R.FC_YDY_ZCH = A.FC_YDY_ZCM AND "
     "R.FN_XMLB_ID = A.FN_XMLB_ID WHERE R.FN_ID IS NULL"},
    {"registrations name an athlete and an event of the meet, with the athlete's number",
     "SELECT COUNT(*) FROM kvl_ydybsxmb R LEFT JOIN kvl_ydyb A ON A.FN_ID = R.FN_YDY_ID2 LEFT JOIN "
     "kvl_csbsxmb E ON E.FN_ID = R.FN_CSXM_ID WHERE A.FN_ID IS NULL OR E.FN_ID IS NULL OR "
     "E.FN_CSXM_DM <> R.FN_CSXM_DM OR E.FC_CSXM_NAME <> R.FC_CSXM_NAME OR R.FC_YDY_ID <> "
     "A.FC_YDY_ID OR R.FN_KVL_ID <> A.FN_KVL_ID"},
    {"no athlete is entered twice for one event",
     "SELECT COUNT(*) FROM (SELECT FN_YDY_ID2, FN_CSXM_DM FROM kvl_ydybsxmb GROUP BY FN_YDY_ID2, "
     "FN_CSXM_DM HAVING COUNT(*) > 1) D"},
    {"no athlete is entered for an event of the other sex",
     "SELECT COUNT(*) FROM kvl_ydybsxmb R JOIN kvl_ydyb A ON A.FN_ID = R.FN_YDY_ID2 JOIN kvl_dict "
     "B "
     "ON B.CODE = R.FN_CSXM_DM WHERE (A.FN_YDY_XBH = 1 AND B.MEMO LIKE '%[S0]%') OR (A.FN_YDY_XBH "
     "= "
     "0 AND B.MEMO LIKE '%[S1]%')"},
    {"an all-round entry comes with all its sub-events",
     "SELECT COUNT(*) FROM kvl_ydybsxmb R JOIN kvl_csbsxmb A ON A.FN_ID = R.FN_CSXM_ID AND "
     "A.FN_ISQNXM = 1 JOIN kvl_dict B ON B.CODE = A.FN_CSXM_DM JOIN kvl_csbsxmb S ON S.FN_KVL_ID = "
     "A.FN_KVL_ID AND S.FN_ISQNXM = 2 AND S.FN_CSXM_DM DIV 1000 = CAST(SUBSTRING(B.MEMO, "
     "LOCATE(',Q', B.MEMO) + 2, 3) AS UNSIGNED) WHERE NOT EXISTS (SELECT 1 FROM kvl_ydybsxmb T "
     "WHERE T.FN_YDY_ID2 = R.FN_YDY_ID2 AND T.FN_CSXM_DM = S.FN_CSXM_DM)"},
    {"individual entries per unit, level, sex and event keep to the limit",
     "SELECT COUNT(*) FROM (SELECT COUNT(*) AS N, MAX(IF(J.FN_MDMX_RS > 0, J.FN_MDMX_RS, (SELECT "
     "lemma FROM kvl_dict WHERE code = 102006))) AS L FROM kvl_ydybsxmb R JOIN kvl_ydyb A ON "
     "A.FN_ID = R.FN_YDY_ID2 JOIN kvl_csjbb J ON J.FN_ID = A.FN_YDY_JBID JOIN kvl_csbsxmb E ON "
     "E.FN_ID = R.FN_CSXM_ID JOIN kvl_dict B ON B.CODE = E.FN_CSXM_DM WHERE B.MEMO LIKE "
     "'%X112001%' AND IFNULL(E.FN_ISQNXM, 0) = 0 GROUP BY A.FN_YDY_DWID, A.FN_YDY_JBID, "
     "A.FN_YDY_XBH, R.FN_CSXM_DM) C WHERE C.N > C.L"},
    {"individual events per athlete keep to the limit",
     "SELECT COUNT(*) FROM (SELECT COUNT(*) AS N, MAX(IF(J.FN_MR_XMS > 0, J.FN_MR_XMS, (SELECT "
     "lemma FROM kvl_dict WHERE code = 102007))) AS L FROM kvl_ydybsxmb R JOIN kvl_ydyb A ON "
     "A.FN_ID = R.FN_YDY_ID2 JOIN kvl_csjbb J ON J.FN_ID = A.FN_YDY_JBID JOIN kvl_csbsxmb E ON "
     "E.FN_ID = R.FN_CSXM_ID JOIN kvl_dict B ON B.CODE = E.FN_CSXM_DM WHERE B.MEMO LIKE "
     "'%X112001%' AND IFNULL(E.FN_ISQNXM, 0) = 0 GROUP BY R.FN_YDY_ID2) C WHERE C.N > C.L"},
    {"team members are entered for the team's event, in the team's unit, under its number",
     "SELECT COUNT(*) FROM kvl_ydybsxmb R JOIN kvl_ydyb A ON A.FN_ID = R.FN_YDY_ID2 LEFT JOIN "
     "kvl_ttxmb T ON T.FN_ID = R.FN_TTID WHERE IFNULL(R.FN_TTID, 0) <> 0 AND (T.FN_ID IS NULL OR "
     "T.FN_XM_DM <> R.FN_CSXM_DM OR T.FN_DW_ID <> A.FN_YDY_DWID OR T.FC_TTBH <> R.FC_TTBH OR "
     "T.FN_XB <> A.FN_YDY_XBH)"},
    {"teams keep to their team size",
     "SELECT COUNT(*) FROM kvl_ttxmb T JOIN kvl_csbsxmb E ON E.FN_ID = T.FN_XM_ID WHERE (SELECT "
     "COUNT(*) FROM kvl_ydybsxmb R WHERE R.FN_TTID = T.FN_ID) > E.FN_XMRS"},
    {"results belong to groups of the meet and to known units and athletes",
     "SELECT COUNT(*) FROM kvl_bscj R LEFT JOIN kvl_bsfz G ON G.FN_ID = R.FN_CSFZ_ID LEFT JOIN "
     "kvl_csdwb C ON C.FN_ID = R.FN_DW_ID LEFT JOIN kvl_ydyb A ON A.FN_ID = R.FN_YDY_ID1 WHERE "
     "G.FN_ID IS NULL OR G.FN_KVL_ID <> R.FN_KVL_ID OR C.FN_ID IS NULL OR C.FC_CSDW_NAME <> "
     "R.FC_DW_MC OR (R.FN_YDY_ID1 <> 0 AND (A.FN_ID IS NULL OR A.FC_YDY_ID <> R.FC_YDY_BH1 OR "
     "A.FC_YDY_XM <> R.FC_YDY_XM OR A.FN_YDY_XBH <> G.FN_XB_ID))"},
    {"groups name events and levels of the meet",
     "SELECT COUNT(*) FROM kvl_bsfz G LEFT JOIN kvl_csbsxmb E ON E.FN_CSXM_DM = G.FN_CSXM_ID AND "
     "E.FN_KVL_ID = G.FN_KVL_ID LEFT JOIN kvl_csjbb J ON J.FN_ID = G.FN_CSJB_ID WHERE E.FN_ID IS "
     "NULL OR J.FN_ID IS NULL OR G.FN_SC > G.FN_ZSC"},
    {"places within a group follow the result order of the event",
     "SELECT COUNT(*) FROM kvl_bscj R1 JOIN kvl_bscj R2 ON R1.FN_CSFZ_ID = R2.FN_CSFZ_ID AND "
     "R1.FN_FZ_BH = R2.FN_FZ_BH AND R1.FN_BS_MC < R2.FN_BS_MC JOIN kvl_bsfz G ON G.FN_ID = "
     "R1.FN_CSFZ_ID JOIN kvl_dict B ON B.CODE = G.FN_CSXM_ID WHERE IF(B.MEMO LIKE '%[A1]%', "
     "R1.FD_BSCJ > R2.FD_BSCJ, R1.FD_BSCJ < R2.FD_BSCJ)"},
    {"tally details belong to rows of tally table 3",
     "SELECT COUNT(*) FROM kvl_ttzfb4 D LEFT JOIN kvl_ttzfb3 T ON T.FN_ID = D.FN_ttzfb_id WHERE "
     "T.FN_ID IS NULL OR D.FN_xmjfxj <> D.FN_xmmjf + D.FN_xmfjf"},
    {"tally table 1 totals add up and ranks follow them",
     "SELECT COUNT(*) FROM kvl_ttzfb1 A WHERE A.FN_JFHJ <> A.FN_BSF + A.FN_JJF + A.FN_pjljf OR "
     "A.FN_zfmc <> 1 + (SELECT COUNT(*) FROM kvl_ttzfb1 B WHERE B.FN_KVL_ID = A.FN_KVL_ID AND "
     "B.FN_JFHJ > A.FN_JFHJ)"},
    {"medal counts add up",
     "SELECT COUNT(*) FROM kvl_ttzfb5 WHERE FN_jpzs <> FN_jps + FN_yps + FN_tps"},
    {"staff hold posts of the dictionary",
     "SELECT COUNT(*) FROM kvl_hwryb H WHERE NOT EXISTS (SELECT 1 FROM kvl_dict D WHERE "
     "TRIM(D.category) = '会务人员' AND D.memo LIKE '%[L1]%' AND D.lemma = H.FC_ZM)"},
};

// Without a name generator gtest numbers these cases by their position in kRules. PrintTo shows
// the rule text in reports.
INSTANTIATE_TEST_SUITE_P(Rules, DemoRule, ::testing::ValuesIn(kRules));

// A list query paired with the least number it must return.
struct ShapeCase
{
    const char *what;
    const char *rows; // counts the rows of a list the program shows; $MEET is the current meet
    int atLeast;
};

void PrintTo(const ShapeCase &c, std::ostream *os)
{
    *os << c.what;
}

// Combines the shared-database fixture with a ShapeCase parameter.
class DemoList : public Demo, public ::testing::WithParamInterface<ShapeCase>
{
};

// Each screen has something to show.
TEST_P(DemoList, HasRows)
{
    // The query's single number must reach atLeast.
    EXPECT_GE(s_db->count(withMeet(GetParam().rows)), GetParam().atLeast) << GetParam().what;
}

// Most entries count rows; "free numbers left" computes end minus begin plus 1 minus the athletes
// already numbered. A range of 1 to 100 with 40 athletes leaves 100 - 1 + 1 - 40 = 60.
const ShapeCase kLists[] = {
    {"units in the sign-on list",
     "SELECT COUNT(DISTINCT FC_CSDW_NAME) FROM kvl_csdwb WHERE FN_KVL_ID = $MEET AND FN_IF_BM = 1",
     11},
    {"levels", "SELECT COUNT(*) FROM KVL_CSJBB WHERE FN_KVL_ID = $MEET AND FN_XMLB_ID = 1", 2},
    {"men's event list",
     "SELECT COUNT(*) FROM kvl_csbsxmb A LEFT JOIN kvl_dict B ON A.FN_CSXM_DM = B.CODE WHERE "
     "A.FN_KVL_ID = $MEET AND A.FN_XMLB_ID = 1 AND B.MEMO NOT lIKE '%[S0]%' AND "
     "ifnull(A.FN_ISQNXM,0) < 2",
     12},
    {"women's event list",
     "SELECT COUNT(*) FROM kvl_csbsxmb A LEFT JOIN kvl_dict B ON A.FN_CSXM_DM = B.CODE WHERE "
     "A.FN_KVL_ID = $MEET AND A.FN_XMLB_ID = 1 AND B.MEMO NOT lIKE '%[S1]%' AND "
     "ifnull(A.FN_ISQNXM,0) < 2",
     12},
    {"events for men only",
     "SELECT COUNT(*) FROM kvl_csbsxmb A JOIN kvl_dict B ON A.FN_CSXM_DM = B.CODE WHERE "
     "A.FN_KVL_ID = $MEET AND B.MEMO LIKE '%[S1]%' AND IFNULL(A.FN_ISQNXM, 0) < 2",
     2},
    {"events for women only",
     "SELECT COUNT(*) FROM kvl_csbsxmb A JOIN kvl_dict B ON A.FN_CSXM_DM = B.CODE WHERE "
     "A.FN_KVL_ID = $MEET AND B.MEMO LIKE '%[S0]%' AND IFNULL(A.FN_ISQNXM, 0) < 2",
     2},
    {"all-round events",
     "SELECT COUNT(*) FROM kvl_csbsxmb WHERE FN_KVL_ID = $MEET AND FN_ISQNXM = 1", 2},
    {"team events",
     "SELECT COUNT(*) FROM kvl_csbsxmb A LEFT JOIN kvl_dict B ON A.FN_CSXM_DM = B.CODE WHERE "
     "A.FN_KVL_ID = $MEET AND A.FN_XMLB_ID = 1 AND B.MEMO lIKE '%X112002%'",
     2},
    {"athletes of the sign-on unit",
     "SELECT COUNT(*) FROM kvl_ydyb WHERE FN_KVL_ID = $MEET AND FN_XMLB_ID = 1 AND FN_YDY_DWID = "
     "3001",
     6},
    {"free numbers left in the sign-on unit's range",
     "SELECT CAST(FC_CSDW_YDYBHE AS UNSIGNED) - CAST(FC_CSDW_YDYBHB AS UNSIGNED) + 1 - (SELECT "
     "COUNT(*) FROM kvl_ydyb WHERE FN_YDY_DWID = 3001) FROM kvl_csdwb WHERE FN_ID = 3001",
     50},
    {"registry entries not yet entered",
     "SELECT COUNT(*) FROM kvl_ydyzcb R WHERE NOT EXISTS (SELECT 1 FROM kvl_ydyb A WHERE "
     "A.FC_YDY_ZCM = R.FC_YDY_ZCH)",
     1},
    {"teams", "SELECT COUNT(*) FROM kvl_ttxmb WHERE FN_KVL_ID = $MEET AND FN_XMLB_ID = 1", 1},
    {"athletes free to join a relay team",
     "select COUNT(*) from kvl_ydyb A left join kvl_ydybsxmb B ON A.FN_ID = B.FN_YDY_ID2 WHERE "
     "A.FN_KVL_ID = $MEET AND A.FN_XMLB_ID = 1 AND A.FN_YDY_XBH = 1 AND B.FN_CSXM_DM = 100030 AND "
     "( B.FN_TTID IS NULL OR B.FN_TTID = 0)",
     1},
    {"results",
     "SELECT COUNT(*) FROM kvl_bscj A LEFT JOIN kvl_bsfz B ON A.FN_CSFZ_ID = B.FN_ID WHERE "
     "A.FN_KVL_ID = $MEET AND A.FN_XMLB_ID = 1",
     20},
    {"results in heats",
     "SELECT COUNT(DISTINCT A.FN_BSLS) FROM kvl_bscj A WHERE A.FN_KVL_ID = $MEET AND A.FN_BSLS > 0",
     2},
    {"results in points groups",
     "SELECT COUNT(*) FROM kvl_bscj A JOIN kvl_bsfz B ON A.FN_CSFZ_ID = B.FN_ID WHERE B.FN_fzzl > "
     "1",
     1},
    {"results with a hidden tie-break", "SELECT COUNT(*) FROM kvl_bscj WHERE FC_BS_CJ LIKE '%*%'",
     1},
    {"events with more than one round",
     "SELECT COUNT(*) FROM kvl_bsfz WHERE FN_KVL_ID = $MEET AND FN_SC = 2", 1},
    {"tally groups", "SELECT COUNT(DISTINCT FC_fzm) FROM kvl_ttzfxm WHERE FN_KVL_ID = $MEET", 4},
    {"tally table 1", "SELECT COUNT(*) FROM kvl_ttzfb1 WHERE FN_KVL_ID = $MEET", 11},
    {"tally table 2", "SELECT COUNT(*) FROM kvl_ttzfb2 WHERE FN_KVL_ID = $MEET", 11},
    {"tally table 3", "SELECT COUNT(*) FROM kvl_ttzfb3 WHERE FN_KVL_ID = $MEET", 11},
    {"tally table 3 details", "SELECT COUNT(*) FROM kvl_ttzfb4 WHERE FN_KVL_ID = $MEET", 11},
    {"medal table", "SELECT COUNT(*) FROM kvl_ttzfb5 WHERE FN_KVL_ID = $MEET", 11},
    {"staff of the sign-on unit",
     "SELECT COUNT(*) FROM kvl_hwryb WHERE FN_KVL_ID = $MEET AND FN_XMLB_ID = 1 and FN_DW_ID = "
     "3001",
     2},
};

// These cases are also named by their position in kLists.
INSTANTIATE_TEST_SUITE_P(Lists, DemoList, ::testing::ValuesIn(kLists));

// Heights are metres, as the height editor takes them (0 to 2 with up to two decimals), both
// for the athletes and in the registry that fills them.
TEST_F(Demo, HeightsAreMetresTheEditorCanShow)
{
    // The same checks run on the athlete table and on the registry.
    for (const char *table : {"kvl_ydyb", "kvl_ydyzcb"}) {
        const QString where =
            QStringLiteral(" FROM %1 WHERE FN_YDY_SG IS NOT NULL").arg(QString::fromLatin1(table));
        EXPECT_GT(s_db->count(QStringLiteral("SELECT COUNT(*)") + where), 10) << table;
        // Counts heights below 1, at 3 or above, or with more than two decimals. For 1.715, times
        // 100 gives 171.5, whose floor is 171, so it counts as an offender.
        EXPECT_EQ(s_db->count(QStringLiteral("SELECT COUNT(*)") + where +
                              QStringLiteral(" AND (FN_YDY_SG < 1 OR FN_YDY_SG >= 3 OR "
                                             "FN_YDY_SG * 100 <> FLOOR(FN_YDY_SG * 100))")),
                  0)
            << table;
    }
    // The value read back as text must be exactly "1.71", so the column yields two decimals.
    EXPECT_EQ(text("SELECT FN_YDY_SG FROM kvl_ydyb WHERE FC_YDY_ZCM = 'JC2026001'"),
              QStringLiteral("1.71"));
}

TEST_F(Demo, LoadsAgainOverItself)
{
    // Reruns the whole demo script on the loaded database. The entry count and the single
    // current-meet row must not change, so the script replaces its rows instead of adding copies.
    const qint64 before = count("SELECT COUNT(*) FROM kvl_ydybsxmb");
    s_db->execFile(kvltest::sourcePath(QStringLiteral("db/demo.sql")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM kvl_ydybsxmb"), before);
    // The other tests' queries assume this table holds one row, and the reload must keep it that
    // way.
    EXPECT_EQ(count("SELECT COUNT(*) FROM kvl_dqkvl"), 1);
}

} // namespace
