// The tally statements: their exact texts for the meet and category of the sign-on state, and
// that each of them runs on the real server.

#include "CommonInterfaceRealization.h"
#include "F_Common.h"
#include "TallySql.h"
#include "UniIterfaceRealization.h"
#include "converterror.h"
#include "dataset.h"
#include "pluginservices.h"
#include "testdb.h"
#include "unistate.h"
#include "utf16text.h"

#include <gtest/gtest.h>

#include <memory>

// Lets gtest print QString values when an EXPECT_EQ on statements fails.
std::ostream &operator<<(std::ostream &os, const QString &s)
{
    return os << s.toStdString();
}

namespace {

using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;
using teamtally::GetTallySql;

// 4294967301 is 2^32 + 5, so a meet id cut to 32 bits would show as 5 in the texts.
constexpr qint64 Meet = 4294967301; // above 2^32: written in full

// SetUpTestSuite runs once per suite. TallySqlTexts, TallySqlBadNumbers and TallySql therefore
// each get a fresh database, this meet and category 3.
class TallySql : public testing::Test
{
protected:
    static inline std::unique_ptr<kvltest::PluginServices> s_services;

    static void SetUpTestSuite()
    {
        // Only the settings are kept and no TestDb is opened; these tests reach the server through
        // G_UniDataIF alone.
        s_settings = kvltest::TestDb::freshDatabase(QStringLiteral("kvl_teamtally_sql"));
        s_services = std::make_unique<kvltest::PluginServices>();
        G_ComIF->SetKVLID(Meet);
        G_ComIF->SetBSXMLB(3);
        ASSERT_TRUE(kvltest::PluginServices::connect(s_settings));
    }
    static void TearDownTestSuite() { s_services.reset(); }
    static kvltest::DbSettings s_settings;
};

// Defined outside the class because, unlike s_services, it is not declared inline.
kvltest::DbSettings TallySql::s_settings;

// text1 and text2 are passed to GetTallySql as given. An empty sql means the kind yields no
// statement.
struct SqlCase
{
    const char *name;
    int kind;
    QString text1, text2;
    QString sql;
};

void PrintTo(const SqlCase &c, std::ostream *os)
{
    *os << c.name;
}

// Matches the meet and category 3 set in SetUpTestSuite. Every non-empty expected text carries it.
const QString Scope = QStringLiteral(" WHERE FN_KVL_ID = 4294967301 AND FN_XMLB_ID = 3");
const QString TableOneHead = QStringLiteral(
    "SELECT "
    "FN_KVL_ID,FN_ID,FC_dwmc,FN_bsmcjf,FN_pjljf,FN_BSF,FN_JJF,FN_JFHJ,FN_zfmc,FN_tjfzbh,FN_JF");
// Rows sort by FN_JFHJ, then FN_JF, both descending, with FN_ID breaking ties.
const QString TableOneTail = QStringLiteral(" From kvl_ttzfb1") + Scope +
                             QStringLiteral(" ORDER BY FN_JFHJ DESC,FN_JF DESC,FN_ID");

class TallySqlTexts : public TallySql, public testing::WithParamInterface<SqlCase>
{
};

TEST_P(TallySqlTexts, ExactTextThatTheServerRuns)
{
    const SqlCase &c = GetParam();
    // For kind 5, text1 counts places and text2 counts groups: 3 and 2 add FN_d1ms to FN_d3ms,
    // then FN_zf1 and FN_zf2. A count of 0 or below adds nothing.
    const QString sql = GetTallySql(c.kind, c.text1, c.text2);
    EXPECT_EQ(sql, c.sql);
    // Kinds with no statement are not sent to the server.
    if (sql.isEmpty())
        return;
    kvl::DataSet ds;
    // GetDATA's result is not checked. A field count above zero stands as proof that the server
    // ran the text.
    G_UniDataIF->GetDATA(kvl::u16(sql), &ds);
    EXPECT_GT(ds.fieldCount(), 0) << "the server refused: " << sql;
}

// Each instance is named after its case, so a failure names the case, for example detail.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TallySqlTexts,
    testing::Values(
        SqlCase{"group_names",
                1,
                {},
                {},
                QStringLiteral("select DISTINCT FC_fzm from kvl_ttzfxm") + Scope},
        SqlCase{"table_one_three_places_two_groups", 5, QStringLiteral("3"), QStringLiteral("2"),
                TableOneHead + QStringLiteral(",FN_d1ms,FN_d2ms,FN_d3ms,FN_zf1,FN_zf2") +
                    TableOneTail},
        SqlCase{"table_one_no_places_no_groups", 5, QStringLiteral("0"), QStringLiteral("0"),
                TableOneHead + TableOneTail},
        SqlCase{"table_one_negative_counts_select_nothing_more", 5, QStringLiteral("-1"),
                QStringLiteral("-4"), TableOneHead + TableOneTail},
        SqlCase{"table_one_all_ten", 5, QStringLiteral("10"), QStringLiteral("10"),
                TableOneHead +
                    QStringLiteral(",FN_d1ms,FN_d2ms,FN_d3ms,FN_d4ms,FN_d5ms,FN_d6ms,FN_d7ms,"
                                   "FN_d8ms,FN_d9ms,FN_d10ms,FN_zf1,FN_zf2,FN_zf3,FN_zf4,FN_zf5,"
                                   "FN_zf6,FN_zf7,FN_zf8,FN_zf9,FN_zf10") +
                    TableOneTail},
        SqlCase{"table_two", 9, QStringLiteral("*"), QStringLiteral("kvl_ttzfb2"),
                QStringLiteral("SELECT * FROM kvl_ttzfb2") + Scope +
                    QStringLiteral(" ORDER BY FN_tjfzbh,FN_JFHJ DESC,FN_JF DESC,FN_ID")},
        SqlCase{"table_three", 9, QStringLiteral("*"), QStringLiteral("kvl_ttzfb3"),
                QStringLiteral("SELECT * FROM kvl_ttzfb3") + Scope +
                    QStringLiteral(" ORDER BY FN_tjfzbh,FN_JFHJ DESC,FN_JF DESC,FN_ID")},
        SqlCase{"detail",
                10,
                QStringLiteral("15001"),
                {},
                QStringLiteral("SELECT * FROM kvl_ttzfb4") + Scope +
                    QStringLiteral(" and FN_ttzfb_id = 15001")},
        SqlCase{"detail_of_a_large_id",
                10,
                QStringLiteral("9223372036854775807"),
                {},
                QStringLiteral("SELECT * FROM kvl_ttzfb4") + Scope +
                    QStringLiteral(" and FN_ttzfb_id = 9223372036854775807")},
        SqlCase{"medals", 16, QStringLiteral("*"), QStringLiteral("kvl_ttzfb5"),
                QStringLiteral("SELECT * FROM kvl_ttzfb5") + Scope +
                    QStringLiteral(" ORDER BY FN_tjfzbh DESC,FN_ttzf DESC,FN_JF DESC,FN_jps "
                                   "DESC,FN_yps DESC,FN_ID")},
        SqlCase{"kind_zero", 0, QStringLiteral("*"), QStringLiteral("kvl_ttzfb2"), {}},
        SqlCase{"kind_two", 2, QStringLiteral("*"), QStringLiteral("kvl_ttzfb2"), {}},
        SqlCase{"kind_seventeen", 17, QStringLiteral("*"), QStringLiteral("kvl_ttzfb5"), {}}),
    [](const auto &info) { return std::string(info.param.name); });

struct BadNumberCase
{
    const char *name;
    int kind;
    QString text1, text2;
};

void PrintTo(const BadNumberCase &c, std::ostream *os)
{
    *os << c.name;
}

class TallySqlBadNumbers : public TallySql, public testing::WithParamInterface<BadNumberCase>
{
};

// A text pasted as a number that is none never reaches a statement.
TEST_P(TallySqlBadNumbers, RaiseInsteadOfPasting)
{
    const BadNumberCase &c = GetParam();
    // Each case pastes a text that is no number where a number belongs, so the builder raises
    // before any statement exists. An empty detail id counts as no number.
    EXPECT_THROW(GetTallySql(c.kind, c.text1, c.text2), kvl::ConvertError);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TallySqlBadNumbers,
    testing::Values(BadNumberCase{"detail_id_with_a_condition", 10, QStringLiteral("1 OR 1=1"), {}},
                    BadNumberCase{"detail_id_empty", 10, {}, {}},
                    BadNumberCase{"place_count_no_number", 5, QStringLiteral("x"),
                                  QStringLiteral("0")},
                    BadNumberCase{"group_count_no_number", 5, QStringLiteral("3"),
                                  QStringLiteral("3;DROP TABLE kvl_ttzfb1")}),
    [](const auto &info) { return std::string(info.param.name); });

// The meet and category are read at each call, not kept from the first.
TEST_F(TallySql, FollowsTheSignOnState)
{
    // A negative meet is written as it stands. GetTallySql(1) needs no texts.
    G_ComIF->SetKVLID(-7);
    G_ComIF->SetBSXMLB(1);
    EXPECT_EQ(GetTallySql(1),
              QStringLiteral("select DISTINCT FC_fzm from kvl_ttzfxm WHERE FN_KVL_ID = -7 AND "
                             "FN_XMLB_ID = 1"));
    // EXPECT_EQ does not stop the test, so this restore runs even when the text differs. Later
    // tests in the suite therefore still see this meet and category 3.
    G_ComIF->SetKVLID(Meet);
    G_ComIF->SetBSXMLB(3);
}

} // namespace
