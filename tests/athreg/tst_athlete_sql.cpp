// The athlete module's statements: their exact texts, and that each runs on the real server
// with hostile texts stored exactly as typed.

#include "AthleteSql.h"
#include "CommonInterfaceRealization.h"
#include "F_Common.h"
#include "UniIterfaceRealization.h"
#include "converterror.h"
#include "dataset.h"
#include "pluginservices.h"
#include "sqlquote.h"
#include "testdb.h"
#include "unistate.h"

#include <gtest/gtest.h>

#include <memory>

// Lets gtest print QString operands and the streamed SQL text in failure messages.
std::ostream &operator<<(std::ostream &os, const QString &s)
{
    return os << s.toStdString();
}

namespace {

using athreg::GetAthleteListSql;
using athreg::GetAthleteSql;
using athreg::GetInsertSql;
using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;

// Meet id set into the common services for the whole suite, which is why every expected statement
// contains 7001.
constexpr qint64 Meet = 7001;

// The pointer aims into s's own buffer, so it is valid only while s lives. Passing a temporary
// works because it lives until the end of the full expression containing the call.
const char16_t *u16(const QString &s)
{
    return reinterpret_cast<const char16_t *>(s.utf16());
}

// One fresh database and one set of plugin services serve the whole suite; each test starts from
// emptied tables.
class AthleteSql : public testing::Test
{
protected:
    static inline std::unique_ptr<kvltest::PluginServices> s_services;

    // The database must exist before the services are built, and G_ComIF is configured before
    // connecting. Statements generated later read these settings, e.g. the meet id 7001.
    static void SetUpTestSuite()
    {
        s_settings = kvltest::TestDb::freshDatabase(QStringLiteral("kvl_athreg_sql"));
        s_db = std::make_unique<kvltest::TestDb>(s_settings.database);
        s_services = std::make_unique<kvltest::PluginServices>();
        G_ComIF->SetKVLID(Meet);
        G_ComIF->SetBSXMLB(1);
        G_ComIF->SetBHSize(4);
        // A failure here aborts the suite's setup rather than letting every test fail for a
        // missing connection.
        ASSERT_TRUE(kvltest::PluginServices::connect(s_settings));
    }
    // Services are dropped before the database object, the reverse of their creation order.
    static void TearDownTestSuite()
    {
        s_services.reset();
        s_db.reset();
    }
    void SetUp() override
    {
        // Empties every table the tests write. Fixed ids such as 501 can then be inserted again,
        // row counts are exact, and the number-width dictionary row exists only where a test adds
        // it.
        s_db->execScript(QStringLiteral("DELETE FROM kvl_ydyb; DELETE FROM kvl_ydybsxmb;"
                                        "DELETE FROM kvl_ydyzcb; DELETE FROM kvl_dict"));
    }

    // The statement runs on the server (SELECTs give their rows through the service).
    static bool runs(const QString &sql)
    {
        // DoSQL reports success as a bool, but for SELECTs success is judged by the result having
        // at least one column. GetDATA's return value is not used.
        if (sql.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) {
            kvl::DataSet ds;
            G_UniDataIF->GetDATA(u16(sql), &ds);
            return ds.fieldCount() > 0;
        }
        return G_UniDataIF->DoSQL(u16(sql));
    }

    // An empty row with the table's own columns, in insert state, for GetInsertSql.
    static void newRowOf(kvl::DataSet &ds, const QString &table)
    {
        // WHERE 1 = 0 fetches no rows but the table's full column list. append() then adds one row
        // whose fields the caller sets before post().
        G_UniDataIF->GetDATA(u16(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table)), &ds);
        ds.append();
    }

    static inline kvltest::DbSettings s_settings;
    static inline std::unique_ptr<kvltest::TestDb> s_db;
};

// One call of GetAthleteSql; an empty expected text marks a kind that yields no statement.
struct SqlCase
{
    int kind;
    QString text1;
    QString text2;
    QString expected;
};

TEST_F(AthleteSql, AthleteStatementsByKind)
{
    const QString mc = QStringLiteral("FN_KVL_ID = 7001 AND FN_XMLB_ID = 1");
    const QString events = QStringLiteral(
        "SELECT A.FC_CSXM_NAME,A.FN_CSXM_DM,A.FN_ID,A.FN_XMRS,A.FN_ISQNXM,A.FN_DWRS FROM "
        "kvl_csbsxmb A LEFT JOIN kvl_dict B ON A.FN_CSXM_DM = B.CODE WHERE A.FN_KVL_ID = 7001 AND "
        "A.FN_XMLB_ID = 1");
    // Kinds 1 and 2 add a NOT LIKE on the dictionary memo only when text1 is given. Kind 2 also
    // keeps rows whose FN_ISQNXM is below 2, treating NULL as 0. Kinds 3 to 5 write numbers
    // unquoted, kind 6 doubles the quote in 'Z''1', and kinds 7 and 8 append their text as a raw
    // condition.
    const SqlCase cases[] = {
        {1, {}, {}, events},
        {1, QStringLiteral("[S0]"), {}, events + QStringLiteral(" AND B.MEMO NOT lIKE '%[S0]%'")},
        {2, {}, {}, events + QStringLiteral(" AND ifnull(A.FN_ISQNXM,0) < 2 ")},
        {2,
         QStringLiteral("[S1]"),
         {},
         events + QStringLiteral(" AND B.MEMO NOT lIKE '%[S1]%' AND ifnull(A.FN_ISQNXM,0) < 2 ")},
        {3,
         QStringLiteral("42"),
         {},
         QStringLiteral("SELECT * from kvl_ydybsxmb WHERE ") + mc +
             QStringLiteral(" AND FN_YDY_ID2 = 42")},
        {4,
         QStringLiteral("42"),
         {},
         QStringLiteral("DELETE FROM kvl_ydybsxmb WHERE ") + mc +
             QStringLiteral(" AND FN_YDY_ID2 = 42")},
        {5, QStringLiteral("7"), QStringLiteral("42"),
         QStringLiteral("UPDATE kvl_ydybsxmb SET FC_YDY_ID = '7' WHERE ") + mc +
             QStringLiteral(" AND FN_YDY_ID2 = 42")},
        {6,
         QStringLiteral("Z'1"),
         {},
         QStringLiteral(
             "SELECT FC_YDY_ZCH,FC_YDY_ZWXM,FC_YDY_WWXM,FD_YDY_CSRQ,FN_YDY_SG,FN_YDY_TZ,"
             "FC_YDY_SFZH FROM kvl_ydyzcb WHERE FN_XMLB_ID = 1 AND FC_YDY_ZCH = 'Z''1'")},
        {7,
         QStringLiteral("FC_YDY_ID = '0007'"),
         {},
         QStringLiteral("SELECT FN_ID,FC_YDY_ID FROM kvl_ydyb WHERE ") + mc +
             QStringLiteral(" AND FC_YDY_ID = '0007'")},
        {8, QStringLiteral("42"), QStringLiteral("FN_CSXM_DM > 100"),
         QStringLiteral("DELETE FROM kvl_ydybsxmb WHERE ") + mc +
             QStringLiteral(" AND FN_YDY_ID2 = 42 AND FN_CSXM_DM > 100")},
        {0, QStringLiteral("42"), {}, {}},
        {9, QStringLiteral("42"), {}, {}},
    };
    // SCOPED_TRACE tags any failure with the kind being checked.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const QString sql = GetAthleteSql(c.kind, c.text1, c.text2);
        EXPECT_EQ(sql, c.expected);
        // Kinds 0 and 9 return an empty text, and there is nothing to run.
        if (!sql.isEmpty()) {
            EXPECT_TRUE(runs(sql)) << sql;
        }
    }
}

TEST_F(AthleteSql, ListStatementsByKind)
{
    const QString athletes =
        QStringLiteral("SELECT * FROM kvl_ydyb WHERE FN_KVL_ID = 7001 AND FN_XMLB_ID = 1");
    const QString search = QStringLiteral(
        "SELECT A.*,IF(A.FN_YDY_XBH = 1,'男','女') as FC_XB,B.FC_CSJB_NAME,C.FC_CSDW_NAME FROM "
        "kvl_ydyb A left join kvl_csjbb B on A.FN_YDY_JBID = B.FN_ID LEFT JOIN kvl_csdwb C ON "
        "C.FN_ID = A.FN_YDY_DWID ");
    const QString count4 = QStringLiteral(
        "SELECT count(*) as CN FROM kvl_ydybsxmb A LEFT JOIN kvl_ydyb B ON A.FN_YDY_ID2 = B.FN_ID "
        "WHERE A.FN_KVL_ID = 7001 AND A.FN_XMLB_ID = 1 AND A.FN_CSXM_DM = 101");
    const QString count5 = QStringLiteral(
        "select count(*) as CN FROM kvl_ydybsxmb A left join kvl_ydyb B on A.FN_YDY_ID2 = B.FN_ID "
        "WHERE A.FN_KVL_ID = 7001 AND A.FN_XMLB_ID = 1 AND A.FN_CSXM_DM = 101 AND B.FN_YDY_DWID "
        "= ");
    // valid says whether the server is expected to accept the statement, not only whether its text
    // matches.
    const struct
    {
        int kind;
        QStringList params;
        QString expected;
        bool valid;
    } cases[] = {
        {1, {{}, {}, {}}, athletes, true},
        {1,
         {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("1")},
         athletes + QStringLiteral(" AND FN_YDY_DWID = 5 AND FN_YDY_JBID = 6 AND FN_YDY_XBH = 1"),
         true},
        {1, {{}, QStringLiteral("6"), {}}, athletes + QStringLiteral(" AND FN_YDY_JBID = 6"), true},
        {2,
         {QStringLiteral("1"),
          QStringLiteral("5"),
          {},
          QStringLiteral("0"),
          QStringLiteral("D.FN_CSXM_DM = 101")},
         search + QStringLiteral(
                      "LEFT JOIN kvl_ydybsxmb D ON A.FN_ID = D.FN_YDY_ID2 WHERE A.FN_KVL_ID = "
                      "7001 AND A.FN_XMLB_ID = 1 AND A.FN_YDY_DWID = 5 AND A.FN_YDY_XBH = 0 "
                      "AND D.FN_CSXM_DM = 101"),
         true},
        {2,
         {QStringLiteral("0"), {}, {}, {}, {}},
         search + QStringLiteral("WHERE A.FN_KVL_ID = 7001 AND A.FN_XMLB_ID = 1"),
         true},
        {3,
         {QStringLiteral("99"), QStringLiteral("5"), QStringLiteral("3"), QStringLiteral("6"),
          QStringLiteral("2"), QStringLiteral("1")},
         QStringLiteral("INSERT INTO kvl_ydyb (FN_ID,FN_KVL_ID,FN_XMLB_ID,FN_YDY_DWID,FN_YDY_DWH,"
                        "FN_YDY_JBID,FN_YDY_JBH,FN_YDY_XBH) VALUES(99,7001,1,5,3,6,2,1)"),
         true},
        {4, {QStringLiteral("101"), {}, {}, {}, {}}, count4, true},
        {4,
         {QStringLiteral("101"), QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("1"),
          QStringLiteral("1")},
         count4 + QStringLiteral(" AND B.FN_YDY_JBID = 6 AND B.FN_YDY_XBH = 1 AND "
                                 "B.FN_YDY_SFYCSZG = 1 AND B.FN_YDY_ZGQR = 1"),
         true},
        {5,
         {QStringLiteral("101"), QStringLiteral("5"), {}, {}, {}, {}},
         count5 + QStringLiteral("5"),
         true},
        // The unit is always written, even empty: such a statement fails on the server.
        {5,
         {QStringLiteral("101"), {}, {}, QStringLiteral("0"), {}, {}},
         count5 + QStringLiteral(" AND B.FN_YDY_XBH = 0"),
         false},
        {6, {}, {}, false},
    };
    // Empty statements (kind 6) are not sent to the server.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const QString sql = GetAthleteListSql(c.kind, c.params);
        EXPECT_EQ(sql, c.expected);
        if (!sql.isEmpty()) {
            EXPECT_EQ(runs(sql), c.valid) << sql;
        }
    }
}

TEST_F(AthleteSql, TextsThatShouldBeNumbersAreRefused)
{
    // A text that would change the statement if spliced in; every numeric slot must refuse it.
    const QString hostile = QStringLiteral("1 OR 1=1");
    EXPECT_THROW(GetAthleteSql(3, hostile), kvl::ConvertError);
    EXPECT_THROW(GetAthleteSql(4, hostile), kvl::ConvertError);
    EXPECT_THROW(GetAthleteSql(5, QStringLiteral("7"), hostile), kvl::ConvertError);
    // Slot 1 is the unit of kind 1, and in the kind 3 call the hostile text is the sixth
    // parameter, sex.
    EXPECT_THROW(GetAthleteListSql(1, {hostile, {}, {}}), kvl::ConvertError);
    EXPECT_THROW(GetAthleteListSql(3, {QStringLiteral("1"), {}, {}, {}, {}, hostile}),
                 kvl::ConvertError);
    EXPECT_THROW(GetAthleteListSql(4, {hostile, {}, {}, {}, {}}), kvl::ConvertError);
    // Kind 1 reads three parameters, so a one-element list throws std::out_of_range instead of
    // producing a statement.
    EXPECT_THROW(GetAthleteListSql(1, {QStringLiteral("5")}), std::out_of_range);
}

TEST_F(AthleteSql, RegistryLookupFindsHostileNumbersExactly)
{
    // Quote, backslash, comment marker and non-ASCII registry numbers.
    const QStringList numbers = {QStringLiteral("Z'1"), QStringLiteral("Z\\"),
                                 QStringLiteral("Z\\'--"), QStringLiteral("注册号一")};
    qint64 id = 1;
    // Rows are written with kvl::sql::quote directly, so the stored text is exact. Kind 6 must
    // then find each number exactly once, showing its quoting matches.
    for (const QString &n : numbers)
        s_db->exec(
            QStringLiteral("INSERT INTO kvl_ydyzcb (FN_ID,FN_XMLB_ID,FC_YDY_ZCH,FC_YDY_ZWXM) "
                           "VALUES (%1,1,%2,%3)")
                .arg(id++)
                .arg(kvl::sql::quote(n), kvl::sql::quote(n + QStringLiteral("名"))));
    for (const QString &n : numbers) {
        SCOPED_TRACE(n.toStdString());
        kvl::DataSet ds;
        ASSERT_TRUE(G_UniDataIF->GetDATA(u16(GetAthleteSql(6, n)), &ds));
        EXPECT_EQ(ds.recordCount(), 1);
        EXPECT_EQ(ds.field(QStringLiteral("FC_YDY_ZWXM")).asString(), n + QStringLiteral("名"));
    }
}

TEST_F(AthleteSql, AthleteInsertWritesTheRowAsTheFormHoldsIt)
{
    kvl::DataSet ds;
    newRowOf(ds, QStringLiteral("kvl_ydyb"));
    ds.field(QStringLiteral("FN_ID")).setValue(501);
    ds.field(QStringLiteral("FC_YDY_ID")).setAsString(QStringLiteral("7"));
    ds.field(QStringLiteral("FN_YDY_DWID")).setValue(5);
    ds.field(QStringLiteral("FN_YDY_XBH")).setValue(1);
    ds.field(QStringLiteral("FC_YDY_XM")).setAsString(QStringLiteral("  张三'\\ "));
    ds.field(QStringLiteral("FN_YDY_TZ")).setValue(61.5);
    ds.field(QStringLiteral("FC_YDY_BZ")).setAsString(QStringLiteral("O\"Neil\\"));
    ds.post();

    // Kind 1 targets kvl_ydyb; the event arguments are not used there, so they are empty.
    const QString sql = GetInsertSql(&ds, 1, {}, {});
    ASSERT_TRUE(G_UniDataIF->DoSQL(u16(sql))) << sql;
    const auto rows = s_db->query(QStringLiteral(
        "SELECT FC_YDY_ID,FC_YDY_XM,FD_YDY_CSR,FN_YDY_TZ,FN_YDY_SG,FN_YDY_JBID,FC_YDY_BZ,FN_KVL_ID,"
        "gridmark FROM kvl_ydyb WHERE FN_ID = 501"));
    ASSERT_EQ(rows.size(), 1u);
    const auto &r = rows.front();
    // "7" is stored padded to "0007".
    EXPECT_EQ(*r[0], QStringLiteral("0007"));
    EXPECT_EQ(*r[1], QStringLiteral("张三'\\")); // trimmed, stored exactly as typed
    EXPECT_FALSE(r[2].has_value());              // blank birth date is NULL
    // The server formats weight with two decimals. The unset height and level come back as 0, and
    // the meet id comes from the suite settings.
    EXPECT_EQ(*r[3], QStringLiteral("61.50"));
    EXPECT_EQ(*r[4], QStringLiteral("0.00"));
    EXPECT_EQ(*r[5], QStringLiteral("0"));
    EXPECT_EQ(*r[6], QStringLiteral("O\"Neil\\"));
    EXPECT_EQ(*r[7], QStringLiteral("7001"));
    EXPECT_EQ(*r[8], QStringLiteral("0"));
}

TEST_F(AthleteSql, AthleteNumbersAndDatesAsWritten)
{
    const struct
    {
        QString number;
        QVariant birth;
        QString storedNumber;
        std::optional<QString> storedBirth;
    } cases[] = {
        {QStringLiteral("7"), QDate(2010, 3, 4), QStringLiteral("0007"),
         QStringLiteral("2010-03-04")},
        {QStringLiteral("12345"), QVariant(), QStringLiteral("12345"), std::nullopt},
        {QStringLiteral("  "), QVariant(), QStringLiteral("0"), std::nullopt},
    };
    // Pre-increment gives the three cases ids 601 to 603.
    qint64 id = 600;
    // "7" is padded to "0007", while "12345" is already longer and kept. A blank number becomes
    // "0", and a null birth date is stored as NULL.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        kvl::DataSet ds;
        newRowOf(ds, QStringLiteral("kvl_ydyb"));
        ds.field(QStringLiteral("FN_ID")).setValue(++id);
        ds.field(QStringLiteral("FC_YDY_ID")).setAsString(c.number);
        ds.field(QStringLiteral("FD_YDY_CSR")).setValue(c.birth);
        ds.post();
        ASSERT_TRUE(G_UniDataIF->DoSQL(u16(GetInsertSql(&ds, 1, {}, {}))));
        const auto rows = s_db->query(
            QStringLiteral("SELECT FC_YDY_ID,FD_YDY_CSR FROM kvl_ydyb WHERE FN_ID = %1").arg(id));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(*rows[0][0], c.storedNumber);
        EXPECT_EQ(rows[0][1], c.storedBirth);
    }
}

TEST_F(AthleteSql, RegistrationInsertTakesEventFromArgumentsAndKeepsResultBlanks)
{
    kvl::DataSet ds;
    newRowOf(ds, QStringLiteral("kvl_ydybsxmb"));
    ds.field(QStringLiteral("FN_ID")).setValue(801);
    ds.field(QStringLiteral("FC_YDY_ID")).setAsString(QStringLiteral("12"));
    ds.field(QStringLiteral("FN_YDY_ID2")).setValue(501);
    ds.field(QStringLiteral("FN_CSXM_DM")).setValue(999); // the argument wins
    ds.field(QStringLiteral("FC_CSXM_NAME")).setAsString(QStringLiteral(" 100米 "));
    ds.field(QStringLiteral("FC_BMCJ")).setAsString(QStringLiteral(" 12.5"));
    ds.field(QStringLiteral("FC_ZGS_CJ")).setAsString(QStringLiteral("1:02"));
    ds.field(QStringLiteral("FD_ZGS_CJ")).setValue(62.0);
    ds.post();

    // The event code 101 and event id 3001 come from the arguments, not from the row's fields.
    const QString sql = GetInsertSql(&ds, 2, QStringLiteral("101"), QStringLiteral("3001"));
    ASSERT_TRUE(G_UniDataIF->DoSQL(u16(sql))) << sql;
    const auto rows = s_db->query(QStringLiteral(
        "SELECT FC_YDY_ID,FN_CSXM_DM,FN_CSXM_ID,FC_CSXM_NAME,FC_BMCJ,FD_ZGS_CJ,FN_TTID,FC_TTBH "
        "FROM kvl_ydybsxmb WHERE FN_ID = 801"));
    ASSERT_EQ(rows.size(), 1u);
    const auto &r = rows.front();
    // The number is padded and the event name is trimmed, but FC_BMCJ keeps its leading blank. The
    // team fields stay NULL because the row never set them.
    EXPECT_EQ(*r[0], QStringLiteral("0012"));
    EXPECT_EQ(*r[1], QStringLiteral("101"));
    EXPECT_EQ(*r[2], QStringLiteral("3001"));
    EXPECT_EQ(*r[3], QStringLiteral("100米"));
    EXPECT_EQ(*r[4], QStringLiteral(" 12.5"));
    EXPECT_EQ(*r[5], QStringLiteral("62.000"));
    EXPECT_FALSE(r[6].has_value());
    EXPECT_FALSE(r[7].has_value());
}

TEST_F(AthleteSql, InsertRefusesNonNumbersInNumberFields)
{
    kvl::DataSet ds;
    // Both columns are text, so FN_ID can hold a statement fragment, which the numeric conversion
    // must reject.
    ds.setFields({{QStringLiteral("FN_ID"), kvl::FieldType::Text},
                  {QStringLiteral("FC_YDY_ID"), kvl::FieldType::Text}});
    ds.appendRowValues({QStringLiteral("1); DROP TABLE kvl_ydyb; --"), QStringLiteral("1")});
    EXPECT_THROW(GetInsertSql(&ds, 1, {}, {}), kvl::ConvertError);
    // A dataset without the table's columns raises the dataset's error.
    ds.setFields({{QStringLiteral("FN_ID"), kvl::FieldType::Int64}});
    ds.appendRowValues({1});
    EXPECT_THROW(GetInsertSql(&ds, 1, {}, {}), kvl::DataSetError);
    // Kind 3 yields an empty text without reading any field, so the missing columns raise nothing.
    EXPECT_TRUE(GetInsertSql(&ds, 3, {}, {}).isEmpty());
}

TEST_F(AthleteSql, PadAthleteNoUsesTheNumberWidthSetting)
{
    // The dictionary row with code 102012 sets the width, here 3.
    s_db->exec(
        QStringLiteral("INSERT INTO kvl_dict (category,code,lemma) VALUES ('参数','102012','3')"));
    const struct
    {
        QString number;
        QString padded;
    } cases[] = {
        {QStringLiteral("5"), QStringLiteral("005")},
        {QStringLiteral("1234"), QStringLiteral("1234")},
        {QString(), QStringLiteral("0")},
        {QStringLiteral("   "), QStringLiteral("0")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(athreg::PadAthleteNo(c.number), c.padded) << c.number;

    // An empty width disables padding, while a width that is not a number raises ConvertError.
    s_db->exec(QStringLiteral("UPDATE kvl_dict SET lemma = '' WHERE code = '102012'"));
    EXPECT_EQ(athreg::PadAthleteNo(QStringLiteral("5")), QStringLiteral("5"));
    s_db->exec(QStringLiteral("UPDATE kvl_dict SET lemma = 'x' WHERE code = '102012'"));
    EXPECT_THROW(athreg::PadAthleteNo(QStringLiteral("5")), kvl::ConvertError);
}

TEST_F(AthleteSql, QuoteOrNull)
{
    // Empty or all-blank text gives the NULL keyword. Any other text is quoted as given, blanks
    // included, with inner quotes doubled.
    EXPECT_EQ(athreg::QuoteOrNull(QString()), QStringLiteral("NULL"));
    EXPECT_EQ(athreg::QuoteOrNull(QStringLiteral("  ")), QStringLiteral("NULL"));
    EXPECT_EQ(athreg::QuoteOrNull(QStringLiteral(" 2010-01-02 ")),
              QStringLiteral("' 2010-01-02 '"));
    EXPECT_EQ(athreg::QuoteOrNull(QStringLiteral("a'b")), QStringLiteral("'a''b'"));
}

} // namespace
