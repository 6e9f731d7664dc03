// The statements of the results query: their texts for each kind and item, and what they give
// on the real server over a small meet.

#include "CommonInterfaceRealization.h"
#include "F_Common.h"
#include "ResultRanking.h"
#include "ResultSql.h"
#include "converterror.h"
#include "dataset.h"
#include "resultfixture.h"
#include "testdb.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <map>
#include <memory>
#include <set>

using kvl::plugin::G_ComIF;
using resultq::GetResultSql;

namespace {

// Shares one database across the whole suite. SetUpTestSuite loads the fixture and points the
// global G_ComIF at meet 7001, category 1, which GetResultSql writes into every WHERE clause.
class ResultSql : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const kvltest::DbSettings s =
            kvltest::TestDb::freshDatabase(QStringLiteral("kvl_resultq_sql"));
        s_db = std::make_unique<kvltest::TestDb>(s.database);
        s_db->execScript(QString::fromUtf8(resultfixture::Sql));
        G_ComIF = kvl::ComPtr<kvl::ComIF>(new kvl::TCommonData);
        G_ComIF->SetKVLID(resultfixture::Meet);
        G_ComIF->SetBSXMLB(1);
    }
    static void TearDownTestSuite()
    {
        // Services are released before the database handle is dropped.
        kvl::plugin::releaseServices();
        s_db.reset();
    }

    // The first column of every row the statement gives.
    static std::multiset<QString> firstColumn(int kind, const QStringList &items)
    {
        std::multiset<QString> values;
        for (const kvltest::Row &row : s_db->query(GetResultSql(kind, items)))
            values.insert(row.at(0).value_or(QStringLiteral("NULL")));
        return values;
    }

    static std::unique_ptr<kvltest::TestDb> s_db;
};
std::unique_ptr<kvltest::TestDb> ResultSql::s_db;

// Ten items of the results statement: every filter empty but the ones given.
QStringList resultItems(std::initializer_list<std::pair<int, const char *>> set)
{
    // Ten empty strings. The "every filter" case shows the order of the indexes: level, sex, unit,
    // athlete, event, round, group, heat, ordering, direction.
    QStringList items(10);
    for (const auto &[index, value] : set)
        items[index] = QString::fromUtf8(value);
    return items;
}

// Kinds outside 1 to 6 give no statement at all.
TEST_F(ResultSql, OtherKindsGiveTheEmptyText)
{
    for (int kind : {0, 7, -1, 100})
        EXPECT_TRUE(GetResultSql(kind, {QStringLiteral("1"), QStringLiteral("1")}).isEmpty())
            << kind;
}

struct TextCase
{
    const char *name;
    int kind;
    QStringList items;
    const char *expected;
};

// For kinds 1 to 3 an empty item drops its filter. Kinds 4 and 5 keep every item, so an empty one
// stays as an empty value, as the last case shows with "FN_SC = ".
TEST_F(ResultSql, TextsByKindAndItem)
{
    const TextCase cases[] = {
        {"units, no filter",
         1,
         {"", ""},
         "SELECT A.FN_DW_ID,A.FN_DW_BH,A.FC_DW_MC FROM kvl_bscj A LEFT JOIN kvl_bsfz B ON "
         "A.FN_CSFZ_ID = B.FN_ID WHERE A.FN_KVL_ID = 7001 AND A.FN_XMLB_ID = 1 AND A.FN_DW_ID != 0 "
         "GROUP BY A.FN_DW_ID"},
        {"units by level and sex",
         1,
         {"31", "0"},
         "SELECT A.FN_DW_ID,A.FN_DW_BH,A.FC_DW_MC FROM kvl_bscj A LEFT JOIN kvl_bsfz B ON "
         "A.FN_CSFZ_ID = B.FN_ID WHERE A.FN_KVL_ID = 7001 AND A.FN_XMLB_ID = 1 AND B.FN_CSJB_ID = "
         "31 AND B.FN_XB_ID = 0 AND A.FN_DW_ID != 0 GROUP BY A.FN_DW_ID"},
        {"events by sex only",
         2,
         {"", "1"},
         "SELECT A.FN_CSXM_ID,B.FC_CSXM_NAME FROM kvl_bsfz A LEFT JOIN kvl_csbsxmb B ON "
         "B.FN_CSXM_DM = A.FN_CSXM_ID and B.FN_KVL_ID = A.FN_KVL_ID and B.FN_XMLB_ID = "
         "A.FN_XMLB_ID WHERE A.FN_KVL_ID = 7001 AND A.FN_XMLB_ID = 1 AND A.FN_XB_ID = 1 AND "
         "A.FN_CSXM_ID != 0 GROUP BY A.FN_CSXM_ID"},
        {"athletes of a unit",
         3,
         {"", "", "41"},
         "SELECT A.FN_YDY_ID1,A.FC_YDY_BH1,A.FC_YDY_XM FROM kvl_bscj A LEFT JOIN kvl_bsfz B ON "
         "A.FN_CSFZ_ID = B.FN_ID WHERE A.FN_KVL_ID = 7001 AND A.FN_XMLB_ID = 1 AND A.FN_DW_ID = 41 "
         "AND A.FN_YDY_ID1 != 0 GROUP BY A.FN_YDY_ID1"},
        {"rounds and groups",
         4,
         {"31", "1", "2001", "2"},
         "SELECT FN_ZSC,FN_BS_FZ FROM kvl_bsfz WHERE FN_KVL_ID = 7001 AND FN_XMLB_ID = 1 AND "
         "FN_CSJB_ID = 31 AND FN_XB_ID = 1 AND FN_CSXM_ID = 2001 AND FN_SC = 2"},
        {"heats",
         5,
         {"32", "1", "2003", "1", "1"},
         "SELECT A.FN_ID,B.FN_ZLS,A.FN_BSLS FROM kvl_bscj A LEFT JOIN kvl_bsfz B ON A.FN_CSFZ_ID "
         "= B.FN_ID WHERE A.FN_KVL_ID = 7001 AND A.FN_XMLB_ID = 1 AND B.FN_CSJB_ID = 32 AND "
         "B.FN_XB_ID = 1 "
         "AND B.FN_CSXM_ID = 2003 AND B.FN_SC = 1 AND A.FN_FZ_BH = 1 AND A.FN_BSLS > 0 GROUP BY "
         "A.FN_BSLS"},
        {"a round left empty stays empty",
         4,
         {"31", "1", "2001", ""},
         "SELECT FN_ZSC,FN_BS_FZ FROM kvl_bsfz WHERE FN_KVL_ID = 7001 AND FN_XMLB_ID = 1 AND "
         "FN_CSJB_ID = 31 AND FN_XB_ID = 1 AND FN_CSXM_ID = 2001 AND FN_SC = "},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(GetResultSql(c.kind, c.items), QString::fromUtf8(c.expected)) << c.name;
}

// The whole results statement, written out: the select list and joins (event names within the
// result's meet and category), then each filter in its place.
TEST_F(ResultSql, ResultStatementWholeWithAndWithoutFilters)
{
    // The text shared by every kind-6 statement. It cuts the result text before any '*', maps
    // FN_SFHS 1, 2 and 3 to win, draw and loss, and shows the record flag.
    const QString head = QStringLiteral(
        "SELECT A.FN_ID,B.FN_fzzl,C.FC_CSJB_NAME,D.FC_CSDW_NAME,IF(B.FN_XB_ID = 1,'男','女') AS "
        "FC_XB,CONCAT(TRIM(A.FC_YDY_XM),'(',TRIM(A.FC_YDY_BH1),')') AS "
        "FC_NAME,E.FC_CSXM_NAME,B.FN_SC,A.FN_FZ_BH,A.FN_BSLS,IF(LOCATE('*',A.FC_BS_CJ) = "
        "0,A.FC_BS_CJ,SUBSTRING(A.FC_BS_CJ,1,LOCATE('*',A.FC_BS_CJ)-1)) as "
        "FC_BS_CJ,A.FD_BSCJ,A.FN_BS_MC,A.FN_BS_FS,A.FN_BS_JF,CASE A.FN_SFHS WHEN 1 THEN '胜' WHEN "
        "2 THEN '平' WHEN 3 THEN '负' ELSE ' ' END AS FC_HS,IF(A.FN_SF_DB = 1,'是',' ') AS "
        "FC_DB,A.FC_JLMC FROM kvl_bscj A LEFT JOIN kvl_bsfz B ON A.FN_CSFZ_ID = B.FN_ID LEFT JOIN "
        "KVL_CSJBB C ON B.FN_CSJB_ID = C.FN_ID LEFT JOIN kvl_csdwb D ON A.FN_DW_ID = D.FN_ID LEFT "
        "JOIN kvl_csbsxmb E ON B.FN_CSXM_ID = E.FN_CSXM_DM AND E.FN_KVL_ID = A.FN_KVL_ID AND "
        "E.FN_XMLB_ID = A.FN_XMLB_ID WHERE A.FN_KVL_ID = 7001 AND A.FN_XMLB_ID = 1");
    // Items 8 and 9 only choose the ORDER BY suffix; GROUP BY A.FN_ID keeps one row per result
    // despite the joins.
    const struct
    {
        const char *name;
        QStringList items;
        const char *rest;
    } cases[] = {
        {"no filter",
         {"", "", "", "", "", "", "", "", "0", "0"},
         " GROUP BY A.FN_ID ORDER BY B.FN_SC,A.FN_FZ_BH,A.FD_BSCJ Desc"},
        {"every filter, each its own value",
         {"31", "0", "41", "701", "2001", "2", "3", "4", "1", ""},
         " AND B.FN_CSJB_ID = 31 AND B.FN_XB_ID = 0 AND A.FN_DW_ID = 41 AND A.FN_YDY_ID1 = 701 AND "
         "B.FN_CSXM_ID = 2001 AND B.FN_SC = 2 AND A.FN_FZ_BH = 3 AND A.FN_BSLS = 4 GROUP BY "
         "A.FN_ID "
         "ORDER BY B.FN_SC,A.FN_FZ_BH,A.FN_BS_MC"},
        {"unit and heat only",
         {"", "", "42", "", "", "", "", "3", "2", ""},
         " AND A.FN_DW_ID = 42 AND A.FN_BSLS = 3 GROUP BY A.FN_ID ORDER BY "
         "B.FN_SC,A.FN_FZ_BH,A.FN_BS_FS Desc"},
        {"athlete, round 0 and group",
         {"", "1", "", "702", "", "0", "1", "", "3", "0"},
         " AND B.FN_XB_ID = 1 AND A.FN_YDY_ID1 = 702 AND B.FN_SC = 0 AND A.FN_FZ_BH = 1 GROUP BY "
         "A.FN_ID ORDER BY B.FN_SC,A.FN_FZ_BH,A.FN_BS_JF Desc"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetResultSql(6, c.items), head + QString::fromUtf8(c.rest)) << c.name;
}

// Ordering 0 sorts by result, descending only when the direction item is "0". Ordering 1 sorts by
// place, ascending. Ordering 2 sorts by points and 3 by score, both descending. Any other value,
// such as 9, falls back to score.
TEST_F(ResultSql, OrderingSuffixByItemsEightAndNine)
{
    const struct
    {
        const char *ordering;
        const char *direction;
        const char *suffix;
    } cases[] = {
        {"0", "0", "ORDER BY B.FN_SC,A.FN_FZ_BH,A.FD_BSCJ Desc"},
        {"0", "", "ORDER BY B.FN_SC,A.FN_FZ_BH,A.FD_BSCJ"},
        {"1", "0", "ORDER BY B.FN_SC,A.FN_FZ_BH,A.FN_BS_MC"},
        {"2", "", "ORDER BY B.FN_SC,A.FN_FZ_BH,A.FN_BS_FS Desc"},
        {"3", "", "ORDER BY B.FN_SC,A.FN_FZ_BH,A.FN_BS_JF Desc"},
        {"9", "0", "ORDER BY B.FN_SC,A.FN_FZ_BH,A.FN_BS_JF Desc"},
    };
    for (const auto &c : cases) {
        // Every item but 8 and 9 is left empty, so no filter precedes the suffix.
        const QString sql = GetResultSql(6, resultItems({{8, c.ordering}, {9, c.direction}}));
        EXPECT_TRUE(sql.endsWith(QString::fromUtf8(c.suffix))) << sql.right(60).toStdString();
    }
}

// Items reach the statement as numbers only: anything else raises before any SQL is made.
TEST_F(ResultSql, AnItemThatIsNoNumberRaises)
{
    const struct
    {
        int kind;
        int item;
        const char *value;
    } cases[] = {
        {1, 0, "31 OR 1=1"}, {2, 1, "男"}, {3, 2, "4'1"},   {4, 3, "1;DROP TABLE kvl_bscj"},
        {5, 4, "1.5"},       {6, 7, "x"},  {6, 4, "2001)"},
    };
    for (const auto &c : cases) {
        QStringList items(10);
        items[c.item] = QString::fromUtf8(c.value);
        // For kinds 4 and 5, which keep every item, the items before the bad one are set to 1 so
        // that only the bad value is not a number.
        for (int i = 0; i < c.item && c.kind >= 4 && c.kind <= 5; ++i)
            items[i] = QStringLiteral("1");
        EXPECT_THROW(GetResultSql(c.kind, items), kvl::ConvertError) << c.kind << ' ' << c.value;
    }
    // Blanks around a number are no fault.
    EXPECT_TRUE(GetResultSql(1, {QStringLiteral(" 31 "), QString()})
                    .contains(QStringLiteral("B.FN_CSJB_ID = 31 ")));
}

TEST_F(ResultSql, ListsLeaveOutIdZeroAndOtherMeetsAndCategories)
{
    // Row 613 has unit 0 and is left out; units 41 and 42 appear once each through GROUP BY.
    EXPECT_EQ(firstColumn(1, {"", ""}), (std::multiset<QString>{"41", "42"}));
    EXPECT_EQ(firstColumn(1, {"32", "1"}), (std::multiset<QString>{"41", "42"}));
    // Group 55 has event 0. Groups 56 (another meet) and 57 (category 2) add nothing new.
    EXPECT_EQ(firstColumn(2, {"", ""}), (std::multiset<QString>{"2001", "2002", "2003", "2004"}));
    // Only group 53 has sex 0, and it holds the long jump, 2002.
    EXPECT_EQ(firstColumn(2, {"", "0"}), (std::multiset<QString>{"2002"}));
    // Athlete 0 (team and bye rows) and 708 (category 2) are missing. The other meet's 701 merges
    // with this meet's 701.
    EXPECT_EQ(firstColumn(3, {"", "", ""}),
              (std::multiset<QString>{"701", "702", "703", "704", "705", "706", "707", "709"}));
    // Groups 51 and 52 hold unit 42's rows 602, 604 and 605; 702 appears twice there but is listed
    // once.
    EXPECT_EQ(firstColumn(3, {"31", "1", "42"}), (std::multiset<QString>{"702", "704"}));
}

// Code 2001 names an event of another meet and of another category of this meet too: the list
// shows this meet's athletics name.
TEST_F(ResultSql, EventNamesComeFromTheMeetsOwnCategory)
{
    // Code 2001 matches rows 81, 78 and 79; the join on meet and category keeps only row 81.
    std::map<QString, QString> names;
    for (const kvltest::Row &row : s_db->query(GetResultSql(2, {"", ""})))
        names[row.at(0).value()] = row.at(1).value_or(QStringLiteral("NULL"));
    EXPECT_EQ(names,
              (std::map<QString, QString>{
                  {"2001", "100米"}, {"2002", "跳远"}, {"2003", "篮球"}, {"2004", "4×400米接力"}}));
}

TEST_F(ResultSql, RoundsAndHeats)
{
    // Level 31, sex 1, event 2001, round 1 is group 51: 2 rounds in all, 2 groups.
    const std::vector<kvltest::Row> rounds = s_db->query(GetResultSql(4, {"31", "1", "2001", "1"}));
    ASSERT_EQ(rounds.size(), 1u);
    EXPECT_EQ(rounds[0][0], QStringLiteral("2"));
    EXPECT_EQ(rounds[0][1], QStringLiteral("2"));
    // Heats 1 and 3 of the match groups: one row each, with its number; the unplayed row
    // (heat 0) is no heat.
    for (const char *event : {"2003", "2004"}) {
        std::multiset<QString> heats;
        // Group 54 (2003) has rows in heats 1 and 3 and row 613 in heat 0, which FN_BSLS > 0
        // drops. Group 58 (2004) has only heats 1 and 3.
        for (const kvltest::Row &row : s_db->query(GetResultSql(5, {"32", "1", event, "1", "1"})))
            heats.insert(row.at(2).value_or(QStringLiteral("NULL")));
        EXPECT_EQ(heats, (std::multiset<QString>{"1", "3"})) << event;
    }
    // An item left empty: the server refuses the statement.
    EXPECT_THROW(s_db->query(GetResultSql(5, {"32", "1", "2003", "1", ""})), std::runtime_error);
}

TEST_F(ResultSql, ResultTextsAreCutAtTheFirstStar)
{
    const std::vector<kvltest::Row> rows =
        s_db->query(GetResultSql(6, resultItems({{4, "2001"}, {8, "0"}})));
    std::map<QString, QString> texts;
    for (const kvltest::Row &r : rows)
        texts[r.at(0).value()] = r.at(10).value_or(QStringLiteral("NULL"));
    EXPECT_EQ(texts.at(QStringLiteral("601")), QStringLiteral("11.50"));
    EXPECT_EQ(texts.at(QStringLiteral("602")), QStringLiteral("11.20"));
    EXPECT_EQ(texts.at(QStringLiteral("606")), QString());
}

TEST_F(ResultSql, ResultRowsShowOwnMeetsEventNameOnceEach)
{
    // Columns 4, 5, 6, 15 and 16 are sex, name(number), event name, win/draw/loss and record flag.
    const std::vector<kvltest::Row> rows = s_db->query(GetResultSql(6, resultItems({{8, "0"}})));
    std::multiset<QString> ids;
    for (const kvltest::Row &r : rows) {
        ids.insert(r.at(0).value());
        if (r.at(0) == QStringLiteral("601")) {
            EXPECT_EQ(r.at(4), QStringLiteral("男"));
            EXPECT_EQ(r.at(5), QStringLiteral("张三(0101)"));
        }
        if (r.at(0) == QStringLiteral("603")) {
            EXPECT_EQ(r.at(5), QStringLiteral("王五(0102)")); // name and number trimmed
            EXPECT_EQ(r.at(6), QStringLiteral("100米"));      // not the other meet's name
        }
        if (r.at(0) == QStringLiteral("609")) {
            // Row 609 has FN_SFHS 1 and FN_SF_DB 0.
            EXPECT_EQ(r.at(15), QStringLiteral("胜"));
            EXPECT_EQ(r.at(16), QStringLiteral(" "));
        }
        if (r.at(0) == QStringLiteral("602")) {
            EXPECT_EQ(r.at(16), QStringLiteral("是"));
        }
    }
    // Every result of the meet and category once; none of the other category or meet.
    std::multiset<QString> expected;
    // Rows 615 (category 2) and 616 (meet 7002) are left out.
    for (int id = 601; id <= 614; ++id)
        expected.insert(QString::number(id));
    for (int id = 617; id <= 621; ++id)
        expected.insert(QString::number(id));
    EXPECT_EQ(ids, expected);
}

// Whole rows as the list shows them, written out by hand: a timed group, the group holding a
// result without any value, and heat 3 of the relay (smaller is better: item 9 empty).
TEST_F(ResultSql, ListedRowsWhole)
{
    // Item 9 is empty in every case, so rows come by ascending FD_BSCJ. In group 2 the NULL of 621
    // sorts first, then 604's -99, then 603's 11.5.
    const struct
    {
        const char *name;
        QStringList items;
        QStringList rows;
    } cases[] = {
        {"100米 round 1 group 1",
         {"31", "1", "", "", "2001", "1", "1", "", "0", ""},
         {"602|1|甲组|二中|男|李四(0201)|100米|1|1|0|11.20|11.203|1|0.00|0.00| |是|市纪录",
          "601|1|甲组|一中|男|张三(0101)|100米|1|1|0|11.50|11.500|2|0.00|0.00| | |"}},
        {"100米 round 1 group 2",
         {"31", "1", "", "", "2001", "1", "2", "", "0", ""},
         {"621|1|甲组|一中|男|钱一(0106)|100米|1|2|0||NULL|0|0.00|0.00| | |",
          "604|1|甲组|二中|男|赵六(0202)|100米|1|2|0||-99.000|0|0.00|0.00| | |",
          "603|1|甲组|一中|男|王五(0102)|100米|1|2|0|11.50|11.500|1|0.00|0.00| | |"}},
        {"relay heat 3",
         {"32", "1", "", "", "2004", "1", "1", "3", "0", ""},
         {"620|2|乙组|二中|男|二中接力队()|4×400米接力|1|1|3|3:32.00|212.000|1|2.00|3.00|胜| |",
          "619|2|乙组|一中|男|一中接力队()|4×400米接力|1|1|3|3:40.00|220.000|2|0.00|2.00|负| |"}},
        {"unit 42 in the relay's heat 1",
         {"", "", "42", "", "2004", "", "", "1", "0", ""},
         {"618|2|乙组|二中|男|二中接力队()|4×400米接力|1|1|1|3:35.00|215.000|2|0.00|0.00|负| |"}},
    };
    for (const auto &c : cases) {
        QStringList rows;
        for (const kvltest::Row &r : s_db->query(GetResultSql(6, c.items))) {
            QStringList cells;
            for (const std::optional<QString> &cell : r)
                cells << cell.value_or(QStringLiteral("NULL"));
            rows << cells.join(u'|');
        }
        // Compared as std::string so gtest prints both texts when they differ.
        EXPECT_EQ(rows.join(u'\n').toStdString(), c.rows.join(u'\n').toStdString()) << c.name;
    }
}

TEST_F(ResultSql, ResultsComeByRoundGroupAndTheChosenOrder)
{
    // With ascending results, round 1 group 1 gives 602 (11.203) and 601 (11.5), group 2 gives
    // 621, 604 and 603, and round 2 gives 605 (11.1) and 606 (999999999).
    const std::vector<kvltest::Row> rows =
        s_db->query(GetResultSql(6, resultItems({{0, "31"}, {1, "1"}, {4, "2001"}, {8, "0"}})));
    QStringList ids;
    for (const kvltest::Row &r : rows)
        ids << r.at(0).value();
    // Ascending without the larger-is-better mark: round 1 group 1, group 2, then round 2.
    EXPECT_EQ(ids.join(u','), QStringLiteral("602,601,621,604,603,605,606"));
    ids.clear();
    // Direction "0" makes the order descending: 608 (5.45) before 607 (5.2).
    for (const kvltest::Row &r : s_db->query(
             GetResultSql(6, resultItems({{0, "31"}, {1, "0"}, {4, "2002"}, {8, "0"}, {9, "0"}}))))
        ids << r.at(0).value();
    EXPECT_EQ(ids.join(u','), QStringLiteral("608,607"));
}

// Places in the list's order: valid values 1, 2, 3 (ties too), the rest (a missing value too)
// 9999, whether the list keeps a change log (row by row) or not (in place). Ranked by points,
// a row whose result has no value (DQ, DNS, none at all) gets no place either, whatever its
// points.
TEST(ResultPlaces, NumberedInOrderWithoutInvalidRows)
{
    struct Case
    {
        const char *name;
        const char *field;
        std::vector<QVariant> results;
        std::vector<QVariant> points;
        std::vector<int> places;
    };
    // By result, 5, 3, 3 and 0 are valid, and the tie of 3s takes places 2 and 3. By points, 11.5
    // with points -1 gets 9999, and 12 with points 0 takes place 3.
    const std::vector<Case> cases = {
        // A missing value is no result; a 0 is one.
        {"by result",
         "FD_BSCJ",
         {5, -99, 3, 999999999, QVariant(), 3, -0.5, 0},
         {0, 0, 0, 0, 0, 0, 0, 0},
         {1, 9999, 2, 9999, 9999, 3, 9999, 4}},
        {"by points",
         "FN_BS_FS",
         {11.1, 999999999, 11.2, -99, QVariant(), 11.5, 12},
         {9, 0, 7, 0, 0, -1, 0},
         {1, 9999, 2, 9999, 9999, 9999, 3}},
    };
    for (const Case &c : cases) {
        for (const bool logged : {true, false}) {
            kvl::DataSet ds;
            ds.setFields({{QStringLiteral("FN_ID"), kvl::FieldType::Int64},
                          {QStringLiteral("FD_BSCJ"), kvl::FieldType::Double},
                          {QStringLiteral("FN_BS_FS"), kvl::FieldType::Double},
                          {QStringLiteral("FN_BS_MC"), kvl::FieldType::Int64}});
            qint64 id = 0;
            // Ids 1, 2 and so on, so the index on FN_ID keeps the order of the cases.
            for (size_t i = 0; i < c.results.size(); ++i)
                ds.appendRowValues({++id, c.results[i], c.points[i], 0});
            ds.setLogChanges(logged);
            ds.setIndexFieldNames(QStringLiteral("FN_ID"));
            resultq::numberPlaces(ds, QString::fromLatin1(c.field));
            // Numbering ends with the cursor back on the first record.
            EXPECT_EQ(ds.recNo(), 1);
            std::vector<int> places;
            for (ds.first(); !ds.eof(); ds.next())
                places.push_back(ds.field(QStringLiteral("FN_BS_MC")).asInteger());
            EXPECT_EQ(places, c.places) << c.name << (logged ? " logged" : "");
            // Controls are enabled again once numbering ends.
            EXPECT_FALSE(ds.controlsDisabled());
        }
    }
}

} // namespace
