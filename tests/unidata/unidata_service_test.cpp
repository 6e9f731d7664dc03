// The MySQL service against the private server: results into datasets, statements, ids,
// server time, counts, tables, the text buffer, the connection and its failures.

#include "CommonInterface.h"
#include "UniDataRead.h"
#include "UniDataStatus.h"
#include "UniIterfaceRealization.h"
#include "dataset.h"
#include "datevalue.h"
#include "sqlquote.h"
#include "tcprelay.h"
#include "testdb.h"
#include "unistate.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <thread>

std::ostream &operator<<(std::ostream &os, const QString &s)
{
    return os << s.toStdString();
}

namespace {

using kvl::ComPtr;
using kvl::DataSet;
using kvl::FieldType;
using kvl::UniDataIF;

const char16_t *u16(const QString &s)
{
    return reinterpret_cast<const char16_t *>(s.utf16());
}

QString text(const char16_t *t)
{
    return t ? QString::fromUtf16(t) : QString();
}

kvl::MySqlParams paramsOf(const kvltest::DbSettings &s)
{
    return {s.host, s.user, s.password, s.database, QString::number(s.port)};
}

ComPtr<UniDataIF> newService()
{
    return ComPtr<UniDataIF>(new kvl::TUniData);
}

// One database for this program; the service connected once, as the start-up does.
class UniService : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_settings = kvltest::TestDb::freshDatabase(QStringLiteral("kvl_unidata_service"));
        s_db = std::make_unique<kvltest::TestDb>(s_settings.database);
        s_db->execScript(QStringLiteral(
            "CREATE TABLE t_text (id INT PRIMARY KEY, txt VARCHAR(200)) DEFAULT CHARSET=utf8mb4;"
            "CREATE TABLE t_order (id INT PRIMARY KEY, name VARCHAR(20), grp INT);"
            "INSERT INTO t_order VALUES (1,'甲',1),(2,'乙',1),(3,'丙',2),(4,'丁',2)"));
        s_uni = newService();
    }
    static void TearDownTestSuite()
    {
        s_uni->UniFree();
        s_uni.reset();
        s_db.reset();
    }
    void SetUp() override { ASSERT_TRUE(connect()); }

    // Opens the process connection again where a test closed or lost it.
    static bool connect() { return kvl::ConnectUni(s_uni.get(), paramsOf(s_settings)); }
    static void reconnect()
    {
        s_uni->UniFree();
        ASSERT_TRUE(connect());
    }
    static bool load(const QString &sql, DataSet &ds) { return s_uni->GetDATA(u16(sql), &ds); }

    static kvltest::DbSettings s_settings;
    static std::unique_ptr<kvltest::TestDb> s_db;
    static ComPtr<UniDataIF> s_uni;
};

kvltest::DbSettings UniService::s_settings;
std::unique_ptr<kvltest::TestDb> UniService::s_db;
ComPtr<UniDataIF> UniService::s_uni;

// ---- column types -----------------------------------------------------------------------

struct TypeCase
{
    const char *name;
    QString decl;    // column declaration
    QString literal; // value inserted
    FieldType type;
    QVariant value; // as read back, converted to this value's type
    int size = 0;   // text width
    qint64 min = 0; // whole numbers: the range the column holds, 0 and 0 when unknown
    qint64 max = 0;
};

constexpr qint64 Int64Min = std::numeric_limits<qint64>::min();
constexpr qint64 Int64Max = std::numeric_limits<qint64>::max();

std::ostream &operator<<(std::ostream &os, const TypeCase &c)
{
    return os << c.name;
}

const TypeCase typeCases[] = {
    {"int", "INT", "42", FieldType::Int64, qint64(42), 0, -2147483648LL, 2147483647},
    {"int_unsigned", "INT UNSIGNED", "4294967295", FieldType::Int64, qint64(4294967295LL), 0, 0,
     4294967295LL},
    {"mediumint", "MEDIUMINT", "-5", FieldType::Int64, qint64(-5), 0, -8388608, 8388607},
    {"tinyint_1", "TINYINT(1)", "1", FieldType::Int64, qint64(1), 0, -128, 127},
    {"tinyint_unsigned", "TINYINT UNSIGNED", "255", FieldType::Int64, qint64(255), 0, 0, 255},
    {"smallint", "SMALLINT", "-7", FieldType::Int64, qint64(-7), 0, -32768, 32767},
    {"bigint", "BIGINT", "-9000000000", FieldType::Int64, qint64(-9000000000LL), 0, Int64Min,
     Int64Max},
    {"bigint_unsigned", "BIGINT UNSIGNED", "9223372036854775807", FieldType::Int64,
     qint64(9223372036854775807LL), 0, 0, Int64Max},
    {"year", "YEAR", "2024", FieldType::Int64, qint64(2024)},
    {"double", "DOUBLE", "2.5", FieldType::Double, 2.5},
    {"float", "FLOAT", "0.5", FieldType::Double, 0.5},
    {"decimal", "DECIMAL(15,3)", "12.345", FieldType::Decimal, 12.345},
    {"decimal_negative", "DECIMAL(10,2)", "-0.07", FieldType::Decimal, -0.07},
    {"decimal_whole", "DECIMAL(10,0)", "-42", FieldType::Decimal, -42.0},
    {"decimal_fine", "DECIMAL(15,12)", "0.123456789012", FieldType::Decimal, 0.123456789012},
    {"decimal_wide", "DECIMAL(30,6)", "123456789012345678.123456", FieldType::Decimal,
     123456789012345678.123456},
    {"double_exponent", "DOUBLE", "1.5e300", FieldType::Double, 1.5e300},
    {"varchar", "VARCHAR(20)", "'男子100米'", FieldType::Text, QStringLiteral("男子100米"), 20},
    {"char", "CHAR(4)", "'ab'", FieldType::Text, QStringLiteral("ab"), 4},
    {"text", "TEXT", "'长文本'", FieldType::Text, QStringLiteral("长文本")},
    {"date", "DATE", "'2024-05-17'", FieldType::Date, QDate(2024, 5, 17)},
    {"date_leap_day", "DATE", "'2000-02-29'", FieldType::Date, QDate(2000, 2, 29)},
    {"zero_date_is_null", "DATE", "'0000-00-00'", FieldType::Date, QVariant()},
    {"datetime", "DATETIME", "'2024-05-17 08:09:10'", FieldType::DateTime,
     QDateTime(QDate(2024, 5, 17), QTime(8, 9, 10))},
    {"datetime_ms", "DATETIME(3)", "'2024-05-17 08:09:10.250'", FieldType::DateTime,
     QDateTime(QDate(2024, 5, 17), QTime(8, 9, 10, 250))},
    {"timestamp", "TIMESTAMP NULL", "'2023-01-02 03:04:05'", FieldType::DateTime,
     QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5))},
    {"time_as_text", "TIME", "'12:34:56'", FieldType::Text, QStringLiteral("12:34:56")},
    {"bit_1", "BIT(1)", "b'1'", FieldType::Boolean, true},
    {"bit_8", "BIT(8)", "b'00000101'", FieldType::Int64, qint64(5)},
};

class ColumnTypes : public UniService, public testing::WithParamInterface<TypeCase>
{
protected:
    static void SetUpTestSuite()
    {
        UniService::SetUpTestSuite();
        QStringList cols{QStringLiteral("id INT PRIMARY KEY")}, values{QStringLiteral("1")};
        for (const TypeCase &c : typeCases) {
            cols << QStringLiteral("c_%1 %2").arg(QString::fromLatin1(c.name), c.decl);
            values << c.literal;
        }
        s_db->exec(QStringLiteral("CREATE TABLE t_types (%1)").arg(cols.join(u',')));
        s_db->exec(QStringLiteral("INSERT INTO t_types VALUES (%1)").arg(values.join(u',')));
        s_db->exec(QStringLiteral("INSERT INTO t_types (id) VALUES (2)"));
    }
};

TEST_P(ColumnTypes, KeepTheServersNameTypeAndValue)
{
    const TypeCase &c = GetParam();
    const QString column = QStringLiteral("c_") + QString::fromLatin1(c.name);
    DataSet ds;
    ASSERT_TRUE(load(QStringLiteral("SELECT %1 FROM t_types ORDER BY id").arg(column), ds));
    ASSERT_EQ(ds.fieldCount(), 1);
    EXPECT_EQ(ds.fields()[0].name, column);
    EXPECT_EQ(ds.fields()[0].type, c.type);
    EXPECT_TRUE(ds.fields()[0].nullable);
    if (c.size) {
        EXPECT_EQ(ds.fields()[0].size, c.size);
    }
    EXPECT_EQ(ds.fields()[0].minValue, c.min);
    EXPECT_EQ(ds.fields()[0].maxValue, c.max);
    ASSERT_EQ(ds.rowCountAll(), 2);
    QVariant v = ds.valueAt(0, 0);
    if (!c.value.isValid()) {
        EXPECT_TRUE(v.isNull()) << v.toString();
    } else {
        ASSERT_TRUE(v.convert(c.value.metaType())) << v.toString();
        EXPECT_EQ(v, c.value) << v.toString();
    }
    EXPECT_TRUE(ds.valueAt(1, 0).isNull()); // the second row holds NULL everywhere
}

INSTANTIATE_TEST_SUITE_P(GetDATA, ColumnTypes, testing::ValuesIn(typeCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- GetDATA ----------------------------------------------------------------------------

TEST_F(UniService, GetDataKeepsAliasesRowOrderAndFirstRow)
{
    DataSet ds;
    ASSERT_TRUE(load(QStringLiteral("SELECT id AS MyId, name AS `名称`, CONCAT(name, '-', grp) AS "
                                    "Joined FROM t_order ORDER BY id DESC"),
                     ds));
    ASSERT_EQ(ds.fieldCount(), 3);
    EXPECT_EQ(ds.fields()[0].name, QStringLiteral("MyId"));
    EXPECT_EQ(ds.fields()[1].name, QStringLiteral("名称"));
    EXPECT_EQ(ds.fields()[2].name, QStringLiteral("Joined"));
    ASSERT_EQ(ds.rowCountAll(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ds.valueAt(i, 0).toLongLong(), 4 - i);
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(ds.field(QStringLiteral("名称")).asString(), QStringLiteral("丁"));
}

TEST_F(UniService, GetDataKeepsBothColumnsOfOneName)
{
    DataSet ds;
    ASSERT_TRUE(load(QStringLiteral("SELECT a.id, b.id FROM t_order a JOIN t_order b ON b.grp = "
                                    "a.grp AND b.id > a.id ORDER BY a.id"),
                     ds));
    ASSERT_EQ(ds.fieldCount(), 2);
    EXPECT_EQ(ds.rowCountAll(), 2);
    EXPECT_EQ(ds.valueAt(0, 0).toLongLong(), 1);
    EXPECT_EQ(ds.valueAt(0, 1).toLongLong(), 2);
    EXPECT_NE(ds.fields()[0].name, ds.fields()[1].name); // each stays reachable by name
}

TEST_F(UniService, GetDataWithoutRowsKeepsTheColumns)
{
    DataSet ds;
    ds.setFields({{QStringLiteral("old"), FieldType::Int64}});
    ds.appendRowValues({1});
    EXPECT_FALSE(load(QStringLiteral("SELECT id, name FROM t_order WHERE id < 0"), ds));
    ASSERT_EQ(ds.fieldCount(), 2);
    EXPECT_EQ(ds.fields()[0].name, QStringLiteral("id"));
    EXPECT_EQ(ds.fields()[1].name, QStringLiteral("name"));
    EXPECT_EQ(ds.rowCountAll(), 0);
    EXPECT_TRUE(ds.isEmpty());
}

TEST_F(UniService, FailedGetDataLeavesTheCallersRows)
{
    const QString failing[] = {
        QStringLiteral("SELECT nothing FROM no_such_table"),
        QStringLiteral("SELEC id FROM t_order"),
        QStringLiteral("UPDATE t_order SET grp = grp WHERE id = 1"), // no result set
        QString(),
    };
    for (const QString &sql : failing) {
        DataSet ds;
        ASSERT_TRUE(load(QStringLiteral("SELECT id, name FROM t_order ORDER BY id"), ds));
        ds.setRecNo(3);
        EXPECT_FALSE(load(sql, ds)) << sql;
        EXPECT_EQ(ds.fieldCount(), 2) << sql;
        EXPECT_EQ(ds.rowCountAll(), 4) << sql;
        EXPECT_EQ(ds.recNo(), 3) << sql;
        EXPECT_EQ(ds.field(QStringLiteral("name")).asString(), QStringLiteral("丙")) << sql;
    }
    // The connection is still in step after the failures.
    DataSet ds;
    EXPECT_TRUE(load(QStringLiteral("SELECT 1 AS one"), ds));
}

TEST_F(UniService, GetDataRowsAreEditableWithoutChangeLog)
{
    DataSet ds;
    ds.setLogChanges(true);
    ASSERT_TRUE(load(QStringLiteral("SELECT a.id, CONCAT(a.name, b.name) AS pair FROM t_order a "
                                    "JOIN t_order b ON b.id = a.id + 1 ORDER BY a.id"),
                     ds));
    EXPECT_FALSE(ds.logChanges());
    ds.edit();
    ds.field(QStringLiteral("pair")).setAsString(QStringLiteral("改"));
    ds.field(QStringLiteral("id")).setValue(99);
    ds.post();
    EXPECT_EQ(ds.field(QStringLiteral("pair")).asString(), QStringLiteral("改"));
    EXPECT_EQ(ds.changeCount(), 0);
}

TEST_F(UniService, GetDataWithNullDataSetGivesFalse)
{
    EXPECT_FALSE(s_uni->GetDATA(u"SELECT 1", nullptr));
}

// ---- texts through the quoting helper ---------------------------------------------------

struct TextCase
{
    const char *name;
    QString text;
};

std::ostream &operator<<(std::ostream &os, const TextCase &c)
{
    return os << c.name;
}

class StoredText : public UniService, public testing::WithParamInterface<TextCase>
{
};

TEST_P(StoredText, ComesBackUnchanged)
{
    const QString &t = GetParam().text;
    ASSERT_TRUE(s_uni->DoSQL(u16(QStringLiteral("DELETE FROM t_text"))));
    ASSERT_TRUE(s_uni->DoSQL(
        u16(QStringLiteral("INSERT INTO t_text VALUES (1, %1)").arg(kvl::sql::quote(t)))));
    EXPECT_EQ(s_db->count(QStringLiteral("SELECT COUNT(*) FROM t_text")), 1);
    DataSet ds;
    ASSERT_TRUE(load(QStringLiteral("SELECT txt FROM t_text WHERE id = 1"), ds));
    EXPECT_EQ(ds.field(QStringLiteral("txt")).asString(), t);
    // The same literal finds the row again.
    const QString where = QStringLiteral("txt = ") + kvl::sql::quote(t);
    EXPECT_EQ(text(s_uni->GetFieldV(u"t_text", u"id", u16(where))), QStringLiteral("1"));
    // An independent reader sees the same bytes.
    EXPECT_EQ(s_db->scalar(QStringLiteral("SELECT HEX(txt) FROM t_text"))->toUpper(),
              QString::fromLatin1(t.toUtf8().toHex().toUpper()));
}

const TextCase textCases[] = {
    {"single_quotes", QStringLiteral("O'Brien's ''x''")},
    {"double_quotes", QStringLiteral("say \"hi\"")},
    {"backslashes", QStringLiteral("C:\\kvl\\DOC\\")},
    {"backslash_quote", QStringLiteral("\\' OR 1=1 -- ")},
    {"injection", QStringLiteral("x'); DROP TABLE t_text; --")},
    {"chinese", QStringLiteral("男子100米（决赛）")},
    {"four_byte", QStringLiteral("运动员😀")},
    {"control_chars", QStringLiteral("a\nb\r\tc\x1a")},
    {"like_wildcards", QStringLiteral("50%_x")},
    {"empty", QString()},
};

INSTANTIATE_TEST_SUITE_P(Quoting, StoredText, testing::ValuesIn(textCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- statements, ids, time --------------------------------------------------------------

TEST_F(UniService, DoSqlReportsWhetherTheServerExecuted)
{
    const struct
    {
        QString sql;
        bool ok;
    } cases[] = {
        {QStringLiteral("DELETE FROM t_text WHERE id = -1"), true}, // matches nothing
        {QStringLiteral("UPDATE t_order SET grp = grp"), true},
        {QStringLiteral("SELECT * FROM t_order"), true}, // its result is dropped
        {QStringLiteral("DELETE FROM no_such_table"), false},
        {QStringLiteral("DELETE FROM t_text; DELETE FROM t_order"), false}, // one at a time
        {QStringLiteral("garbage"), false},
        {QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s_uni->DoSQL(u16(c.sql)), c.ok) << c.sql;
    EXPECT_EQ(s_db->count(QStringLiteral("SELECT COUNT(*) FROM t_order")), 4);
    DataSet ds;
    EXPECT_TRUE(load(QStringLiteral("SELECT 1 AS one"), ds));
}

TEST_F(UniService, GetUuidGivesNewIds)
{
    const qint64 a = s_uni->GetUUID();
    const qint64 b = s_uni->GetUUID();
    EXPECT_GT(a, 0);
    EXPECT_GT(b, 0);
    EXPECT_NE(a, b);
}

TEST_F(UniService, GetSysDateIsTheServersClock)
{
    const double before = kvl::toDateValue(QDateTime::currentDateTime().addSecs(-5));
    const double now = s_uni->GetSysDate();
    const double after = kvl::toDateValue(QDateTime::currentDateTime().addSecs(5));
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

// ---- GetFieldV, counts, tables ----------------------------------------------------------

TEST_F(UniService, GetFieldVGivesTheFirstDistinctValue)
{
    const struct
    {
        const char16_t *table, *field, *where;
        QString value;
    } cases[] = {
        {u"t_order", u"name", u"id = 3", QStringLiteral("丙")},
        {u"t_order", u"grp", u"id > 2", QStringLiteral("2")},
        {u"t_order", u"count(*)", nullptr, QStringLiteral("4")}, // null: no WHERE
        {u"t_order", u"count(*)", u"", QStringLiteral("4")},     // empty: no WHERE
        {u"t_order", u"name", u"id < 0", QString()},             // no row
        {u"no_such_table", u"name", u"", QString()},             // rejected
        {u"t_order", u"name", u"id = = 1", QString()},           // rejected
    };
    for (const auto &c : cases) {
        const char16_t *got = s_uni->GetFieldV(c.table, c.field, c.where);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(QString::fromUtf16(got), c.value) << QString::fromUtf16(c.table);
    }
}

TEST_F(UniService, GetFieldVRaisesForANameTheResultLacks)
{
    EXPECT_THROW(s_uni->GetFieldV(u"t_order", u"t_order.name", u"id = 1"), kvl::DataSetError);
}

TEST_F(UniService, RecordCountsWithAndWithoutCondition)
{
    s_db->execScript(
        QStringLiteral("DELETE FROM kvl_ydyb;"
                       "INSERT INTO kvl_ydyb (FN_ID, FN_KVL_ID, FN_YDY_DWID) VALUES "
                       "(1,7,100),(2,7,100),(3,7,200),(4,8,300),(5,8,300),(6,7,NULL)"));
    const struct
    {
        QString field, where;
        int one, distinct;
    } cases[] = {
        {QStringLiteral("FN_YDY_DWID"), QString(), 6, 3},
        {QStringLiteral("FN_YDY_DWID"), QStringLiteral("FN_KVL_ID = 7"), 4, 2},
        {QStringLiteral("FN_YDY_DWID"), QStringLiteral("FN_KVL_ID = 9"), 0, 0},
        {QStringLiteral("FN_YDY_DWID"), QStringLiteral("no_such_column = 1"), 0, 0},
        {QStringLiteral("no_such_column"), QString(), 6, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(s_uni->Getrecordno1(QStringLiteral("kvl_ydyb"), c.where), c.one) << c.where;
        EXPECT_EQ(s_uni->Getrecordno2(QStringLiteral("kvl_ydyb"), c.field, c.where), c.distinct)
            << c.field << " " << c.where;
    }
    EXPECT_EQ(s_uni->Getrecordno1(QStringLiteral("no_such_table"), QString()), 0);
}

TEST_F(UniService, GetTablesListsTheDatabase)
{
    QStringList tables{QStringLiteral("stale")};
    s_uni->GetTables(&tables);
    QStringList expected;
    for (const kvltest::Row &row : s_db->query(QStringLiteral("SHOW TABLES")))
        expected << *row[0];
    EXPECT_EQ(tables, expected);
    EXPECT_TRUE(tables.contains(QStringLiteral("t_order")));
    EXPECT_TRUE(tables.contains(QStringLiteral("kvl_dict")));
}

// ---- the text buffer --------------------------------------------------------------------

TEST_F(UniService, OnlyTextCallsWriteTheBuffer)
{
    const char16_t *kept = s_uni->GetFieldV(u"t_order", u"name", u"id = 1");
    ASSERT_EQ(QString::fromUtf16(kept), QStringLiteral("甲"));
    const std::pair<const char *, std::function<void()>> others[] = {
        {"GetDATA",
         [] {
             DataSet ds;
             load(QStringLiteral("SELECT name FROM t_order"), ds);
         }},
        {"DoSQL", [] { s_uni->DoSQL(u"UPDATE t_order SET grp = grp"); }},
        {"GetUUID", [] { s_uni->GetUUID(); }},
        {"GetSysDate", [] { s_uni->GetSysDate(); }},
        {"Getrecordno1", [] { s_uni->Getrecordno1(QStringLiteral("t_order"), QString()); }},
        {"Getrecordno2",
         [] { s_uni->Getrecordno2(QStringLiteral("t_order"), QStringLiteral("grp"), QString()); }},
        {"GetTables",
         [] {
             QStringList l;
             s_uni->GetTables(&l);
         }},
    };
    for (const auto &[name, call] : others) {
        call();
        EXPECT_EQ(QString::fromUtf16(kept), QStringLiteral("甲")) << name;
    }
    EXPECT_EQ(text(s_uni->GetFieldV(u"t_order", u"name", u"id = 2")), QStringLiteral("乙"));
}

// ---- identity ---------------------------------------------------------------------------

TEST_F(UniService, QueryInterfaceAnswersItsOwnAndTheBaseIdentity)
{
    ComPtr<UniDataIF> uni = newService();
    const struct
    {
        const char *name;
        kvl::Guid iid;
        kvl::HResult result;
    } cases[] = {
        {"UniDataIF", kvl::IID_UniDataIF, kvl::S_Ok},
        {"IUnknown", kvl::IID_IUnknown, kvl::S_Ok},
        {"ComIF", kvl::IID_ComIF, kvl::E_NoInterface},
        {"other", {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}}, kvl::E_NoInterface},
    };
    for (const auto &c : cases) {
        void *out = reinterpret_cast<void *>(1);
        EXPECT_EQ(uni->QueryInterface(c.iid, &out), c.result) << c.name;
        if (c.result == kvl::S_Ok) {
            EXPECT_EQ(out, static_cast<void *>(uni.get())) << c.name;
            EXPECT_EQ(uni->Release(), 1u) << c.name; // the query counted a reference
        } else {
            EXPECT_EQ(out, nullptr) << c.name;
        }
    }
    EXPECT_EQ(uni->QueryInterface(kvl::IID_UniDataIF, nullptr), kvl::E_Pointer);
}

// ---- not connected ----------------------------------------------------------------------

// Every call of a service whose IFConn is false gives its empty answer and sends nothing to
// the server, although the process connection is open.
TEST_F(UniService, CallsBeforeConnectingTouchNoServer)
{
    ComPtr<UniDataIF> fresh = newService();
    ASSERT_FALSE(fresh->GetIFConn());
    s_db->exec(QStringLiteral("DELETE FROM t_text"));

    EXPECT_FALSE(fresh->DoSQL(u"INSERT INTO t_text VALUES (5, 'x')"));
    DataSet ds;
    ds.setFields({{QStringLiteral("keep"), FieldType::Int64}});
    ds.appendRowValues({7});
    EXPECT_FALSE(fresh->GetDATA(u"SELECT @probe := 1 AS p", &ds));
    EXPECT_EQ(ds.fields()[0].name, QStringLiteral("keep"));
    EXPECT_EQ(ds.rowCountAll(), 1);
    EXPECT_EQ(fresh->GetUUID(), 0);
    EXPECT_EQ(fresh->GetSysDate(), 0.0);
    EXPECT_EQ(text(fresh->GetFieldV(u"t_order", u"name", u"id = 1")), QString());
    EXPECT_NE(fresh->GetFieldV(u"t_order", u"name", u"id = 1"), nullptr);
    EXPECT_EQ(fresh->Getrecordno1(QStringLiteral("t_order"), QString()), 0);
    EXPECT_EQ(fresh->Getrecordno2(QStringLiteral("t_order"), QStringLiteral("grp"), QString()), 0);
    QStringList tables{QStringLiteral("stale")};
    fresh->GetTables(&tables);
    EXPECT_TRUE(tables.isEmpty());

    EXPECT_EQ(s_db->count(QStringLiteral("SELECT COUNT(*) FROM t_text")), 0);
    DataSet probe; // the session variable was never set on the shared connection
    ASSERT_TRUE(load(QStringLiteral("SELECT @probe AS p"), probe));
    EXPECT_TRUE(probe.valueAt(0, 0).isNull());
}

TEST_F(UniService, CallsAfterUniFreeFailQuietly)
{
    s_uni->UniFree();
    EXPECT_TRUE(s_uni->GetIFConn()); // UniFree leaves the flag alone
    DataSet ds;
    EXPECT_FALSE(load(QStringLiteral("SELECT 1 AS one"), ds));
    EXPECT_EQ(ds.fieldCount(), 0);
    EXPECT_FALSE(s_uni->DoSQL(u"DELETE FROM t_text"));
    EXPECT_EQ(s_uni->GetUUID(), 0);
    EXPECT_EQ(text(s_uni->GetFieldV(u"t_order", u"name", nullptr)), QString());
    QStringList tables;
    s_uni->GetTables(&tables);
    EXPECT_TRUE(tables.isEmpty());
    s_uni->UniFree(); // a second time skips what is gone
    reconnect();
}

// A call that finds the connection dropped reconnects with the stored parameters: a read
// runs once more and gives its rows, a statement is reported failed (with the error number of
// the lost connection) and is not run again; the next statement runs on the new connection.
TEST_F(UniService, DroppedConnectionReconnects)
{
    auto status = s_uni.query<kvl::UniDataStatusIF>(kvl::IID_UniDataStatusIF);
    ASSERT_TRUE(status);
    const auto connectionId = [] {
        DataSet ds;
        return load(QStringLiteral("SELECT CONNECTION_ID() AS c"), ds)
                   ? ds.valueAt(0, 0).toLongLong()
                   : 0;
    };
    struct Case
    {
        const char *what;
        std::function<bool()> call; // true when the call gave what it gives when connected
        bool firstSucceeds;
    };
    const Case cases[] = {
        {"GetDATA",
         [] {
             DataSet ds;
             return load(QStringLiteral("SELECT name FROM t_order WHERE id = 2"), ds) &&
                    ds.valueAt(0, 0).toString() == QStringLiteral("乙");
         },
         true},
        {"GetUUID", [] { return s_uni->GetUUID() != 0; }, true},
        {"Getrecordno1",
         [] { return s_uni->Getrecordno1(QStringLiteral("t_order"), QString()) == 4; }, true},
        {"GetFieldV",
         [] {
             return text(s_uni->GetFieldV(u"t_order", u"name", u"id = 3")) == QStringLiteral("丙");
         },
         true},
        {"DoSQL", [] { return s_uni->DoSQL(u"UPDATE t_order SET grp = grp"); }, false},
    };
    for (const Case &c : cases) {
        const qint64 before = connectionId();
        ASSERT_NE(before, 0) << c.what;
        s_db->exec(QStringLiteral("KILL CONNECTION %1").arg(before));
        EXPECT_EQ(c.call(), c.firstSucceeds) << c.what;
        if (!c.firstSucceeds) {
            EXPECT_TRUE(kvl::mysqlerror::isConnectionLost(status->LastErrorNo())) << c.what;
            EXPECT_TRUE(c.call()) << c.what;
        }
        EXPECT_EQ(status->LastErrorNo(), 0) << c.what;
        const qint64 after = connectionId();
        EXPECT_NE(after, 0) << c.what;
        EXPECT_NE(after, before) << c.what;
    }
}

// Inside a transaction a lost connection is not papered over: the read that met it fails (run
// again on the new session it would not see what the transaction wrote), and so does every
// call after it, a COMMIT too, until ROLLBACK ends the lost transaction; then the new session
// serves as usual and nothing of the lost transaction is stored.
TEST_F(UniService, ConnectionLostInsideATransactionCarriesNothingOn)
{
    auto status = s_uni.query<kvl::UniDataStatusIF>(kvl::IID_UniDataStatusIF);
    ASSERT_TRUE(status);
    DataSet ds;
    ASSERT_TRUE(load(QStringLiteral("SELECT CONNECTION_ID() AS c"), ds));
    const qint64 before = ds.valueAt(0, 0).toLongLong();
    ASSERT_TRUE(s_uni->DoSQL(u"START TRANSACTION"));
    ASSERT_TRUE(s_uni->DoSQL(u"UPDATE t_order SET grp = 77 WHERE id = 1"));
    s_db->exec(QStringLiteral("KILL CONNECTION %1").arg(before));
    EXPECT_FALSE(load(QStringLiteral("SELECT grp FROM t_order WHERE id = 1"), ds));
    EXPECT_TRUE(kvl::mysqlerror::isConnectionLost(status->LastErrorNo()));
    EXPECT_FALSE(s_uni->DoSQL(u"UPDATE t_order SET grp = 78 WHERE id = 2"));
    EXPECT_FALSE(load(QStringLiteral("SELECT 1 AS one"), ds));
    EXPECT_FALSE(s_uni->DoSQL(u"COMMIT"));
    EXPECT_TRUE(kvl::mysqlerror::isConnectionLost(status->LastErrorNo()));
    EXPECT_TRUE(s_uni->DoSQL(u"ROLLBACK"));
    ASSERT_TRUE(load(QStringLiteral("SELECT CONNECTION_ID() AS c"), ds));
    EXPECT_NE(ds.valueAt(0, 0).toLongLong(), before);
    EXPECT_EQ(s_db->count(QStringLiteral("SELECT COUNT(*) FROM t_order WHERE grp IN (77, 78)")), 0);
    // A transaction begun anew runs on the new session.
    EXPECT_TRUE(s_uni->DoSQL(u"START TRANSACTION"));
    EXPECT_TRUE(s_uni->DoSQL(u"ROLLBACK"));
}

// ---- a transaction the server ended --------------------------------------------------------

// The service's transaction holds row 1 and waits in a count for row 2, which the other
// session holds; the other session then asks for row 1: the server picks the service's (the
// lighter) as the deadlock victim and breaks its count off after the columns.
class DeadlockVictim : public UniService
{
protected:
    void SetUp() override
    {
        UniService::SetUp();
        s_db->execScript(QStringLiteral("DROP TABLE IF EXISTS t_lock;"
                                        "CREATE TABLE t_lock (id INT PRIMARY KEY, v INT NOT NULL);"
                                        "INSERT INTO t_lock SELECT seq, 0 FROM seq_1_to_10"));
        status = s_uni.query<kvl::UniDataStatusIF>(kvl::IID_UniDataStatusIF);
        ASSERT_TRUE(status);
        ASSERT_TRUE(s_uni->DoSQL(u"SET SESSION innodb_lock_wait_timeout = 20"));
    }
    void TearDown() override { s_uni->DoSQL(u"SET SESSION innodb_lock_wait_timeout = DEFAULT"); }

    // Runs the count as the victim; the other session's change of row 1 is committed after.
    bool countAsVictim(DataSet &ds)
    {
        kvltest::TestDb other(s_settings.database);
        other.exec(QStringLiteral("START TRANSACTION"));
        other.exec(QStringLiteral("UPDATE t_lock SET v = v + 1 WHERE id BETWEEN 2 AND 10"));
        EXPECT_TRUE(s_uni->DoSQL(u"START TRANSACTION"));
        EXPECT_TRUE(s_uni->DoSQL(u"UPDATE t_lock SET v = 7 WHERE id = 1"));
        std::thread cycle([&] {
            // The server refreshes innodb_trx only when it was last read over 100 ms ago:
            // polled faster, it would keep showing the first poll's transactions.
            for (int i = 0; i < 400; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                if (s_db->count(QStringLiteral("SELECT COUNT(*) FROM information_schema.innodb_trx "
                                               "WHERE trx_state = 'LOCK WAIT'")) > 0)
                    break;
            }
            other.exec(QStringLiteral("UPDATE t_lock SET v = 100 WHERE id = 1"));
            other.exec(QStringLiteral("COMMIT"));
        });
        const bool read = kvl::readData(
            *s_uni, u"SELECT COUNT(*) AS CN FROM t_lock WHERE id BETWEEN 1 AND 3 FOR UPDATE", ds);
        cycle.join();
        return read;
    }
    qint64 sessionCommits()
    {
        DataSet ds;
        if (!load(QStringLiteral("SHOW SESSION STATUS LIKE 'Com_commit'"), ds))
            return -1;
        return ds.field(QStringLiteral("Value")).asInt64();
    }

    ComPtr<kvl::UniDataStatusIF> status;
};

// The broken-off count is a failed read, never a count of 0; the transaction is gone at the
// server (its status flags say so), so nothing later runs on its own in autocommit and COMMIT
// is not sent, until ROLLBACK ends it.
TEST_F(DeadlockVictim, TransactionIsNeverCommittedAfterIt)
{
    const qint64 commits = sessionCommits();
    DataSet ds;
    EXPECT_FALSE(countAsVictim(ds));
    EXPECT_EQ(ds.fieldCount(), 0);
    EXPECT_EQ(status->LastErrorNo(), kvl::mysqlerror::Deadlock);
    EXPECT_EQ(status->TransactionErrorNo(), kvl::mysqlerror::Deadlock);
    EXPECT_FALSE(s_uni->DoSQL(u"UPDATE t_lock SET v = 55 WHERE id = 5"));
    EXPECT_EQ(status->LastErrorNo(), kvl::mysqlerror::Deadlock);
    EXPECT_FALSE(kvl::readData(*s_uni, u"SELECT v FROM t_lock WHERE id = 5", ds));
    EXPECT_FALSE(s_uni->DoSQL(u"COMMIT"));
    EXPECT_EQ(status->LastErrorNo(), kvl::mysqlerror::Deadlock);
    EXPECT_TRUE(s_uni->DoSQL(u"ROLLBACK"));
    EXPECT_EQ(status->TransactionErrorNo(), 0);
    EXPECT_EQ(sessionCommits(), commits);
    EXPECT_EQ(s_db->count(QStringLiteral("SELECT v FROM t_lock WHERE id = 1")), 100);
    EXPECT_EQ(s_db->count(QStringLiteral("SELECT v FROM t_lock WHERE id = 5")), 1);
    // A transaction begun anew runs and commits as usual.
    EXPECT_TRUE(s_uni->DoSQL(u"START TRANSACTION"));
    EXPECT_TRUE(s_uni->DoSQL(u"UPDATE t_lock SET v = 8 WHERE id = 1"));
    EXPECT_TRUE(s_uni->DoSQL(u"COMMIT"));
    EXPECT_EQ(s_db->count(QStringLiteral("SELECT v FROM t_lock WHERE id = 1")), 8);
}

// A read that failed without ending the transaction (a lock wait timeout ends the statement
// only) is remembered for the transaction's owner until it ends; a query without rows is
// read whole, with its columns, and is no failure.
TEST_F(DeadlockVictim, FailedReadIsRememberedForTheTransaction)
{
    ASSERT_TRUE(s_uni->DoSQL(u"SET SESSION innodb_lock_wait_timeout = 1"));
    kvltest::TestDb other(s_settings.database);
    other.exec(QStringLiteral("START TRANSACTION"));
    other.exec(QStringLiteral("UPDATE t_lock SET v = 1 WHERE id = 2"));
    DataSet ds;
    ASSERT_TRUE(s_uni->DoSQL(u"START TRANSACTION"));
    EXPECT_TRUE(kvl::readData(*s_uni, u"SELECT v FROM t_lock WHERE id = 99 FOR UPDATE", ds));
    EXPECT_EQ(ds.fieldCount(), 1);
    EXPECT_EQ(ds.rowCountAll(), 0);
    EXPECT_EQ(status->TransactionErrorNo(), 0);
    EXPECT_FALSE(kvl::readData(*s_uni, u"SELECT v FROM t_lock WHERE id = 2 FOR UPDATE", ds));
    EXPECT_EQ(status->LastErrorNo(), kvl::mysqlerror::LockWaitTimeout);
    EXPECT_TRUE(s_uni->DoSQL(u"UPDATE t_lock SET v = 9 WHERE id = 3"));
    EXPECT_TRUE(kvl::readData(*s_uni, u"SELECT v FROM t_lock WHERE id = 3", ds));
    EXPECT_EQ(status->LastErrorNo(), 0);
    EXPECT_EQ(status->TransactionErrorNo(), kvl::mysqlerror::LockWaitTimeout);
    EXPECT_TRUE(s_uni->DoSQL(u"ROLLBACK"));
    EXPECT_EQ(status->TransactionErrorNo(), 0);
    other.exec(QStringLiteral("ROLLBACK"));
    // Outside a transaction a failure is no transaction's.
    EXPECT_FALSE(kvl::readData(*s_uni, u"SELECT nothing FROM no_such_table", ds));
    EXPECT_EQ(status->TransactionErrorNo(), 0);
}

// With the server out of reach (the connection dropped and a new one refused) every call
// fails quietly, as it does when the service was never connected.
TEST_F(UniService, UnreachableServerMakesCallsFailQuietly)
{
    kvltest::TcpRelay relay(s_settings.port);
    ASSERT_GT(relay.port(), 0);
    ComPtr<UniDataIF> uni(kvl::TUniData::withOwnConnection());
    kvl::MySqlParams p = paramsOf(s_settings);
    p.port = QString::number(relay.port());
    ASSERT_TRUE(kvl::ConnectUni(uni.get(), p));
    DataSet ds;
    ASSERT_TRUE(uni->GetDATA(u"SELECT 1 AS one", &ds));
    relay.stop();
    EXPECT_FALSE(uni->GetDATA(u"SELECT 1 AS one", &ds));
    EXPECT_FALSE(uni->DoSQL(u"UPDATE t_order SET grp = grp"));
    EXPECT_EQ(uni->GetUUID(), 0);
    EXPECT_EQ(uni->Getrecordno1(QStringLiteral("t_order"), QString()), 0);
    uni->UniFree();
}

// A server that stops answering (its process stopped, the network dropping packets) ends a
// call after the read timeout instead of freezing the station; while it stays so, later calls
// fail at once instead of each waiting out a connect timeout; once it answers again, the
// service reconnects by itself. Short timeouts here; without any, a watchdog lets the server
// answer again after a while, which the elapsed times then show.
TEST_F(UniService, HungServerTimesOutAndIsReconnectedOnceItAnswers)
{
    using namespace std::chrono_literals;
    kvltest::TcpRelay relay(s_settings.port);
    ASSERT_GT(relay.port(), 0);
    ComPtr<UniDataIF> uni(kvl::TUniData::withOwnConnection());
    kvl::UniState &st = static_cast<kvl::TUniData *>(uni.get())->state();
    st.connection = std::make_unique<kvl::MySqlConnection>();
    st.connection->setTimeouts({2, 2, 2, 3});
    kvl::MySqlParams p = paramsOf(s_settings);
    p.port = QString::number(relay.port());
    ASSERT_TRUE(kvl::ConnectUni(uni.get(), p));
    auto status = uni.query<kvl::UniDataStatusIF>(kvl::IID_UniDataStatusIF);
    ASSERT_TRUE(status);
    DataSet ds;
    ASSERT_TRUE(uni->GetDATA(u"SELECT 1 AS one", &ds));

    relay.hang();
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 300 && !done; ++i)
            std::this_thread::sleep_for(100ms);
        relay.resume();
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(uni->GetDATA(u"SELECT 1 AS one", &ds));
    EXPECT_TRUE(kvl::mysqlerror::isConnectionLost(status->LastErrorNo())) << status->LastErrorNo();
    // The read timeout, then one connect attempt.
    EXPECT_LT(clock.elapsed(), 9000);
    clock.restart();
    EXPECT_FALSE(uni->DoSQL(u"UPDATE t_order SET grp = grp"));
    EXPECT_EQ(uni->GetUUID(), 0);
    EXPECT_FALSE(uni->GetDATA(u"SELECT 1 AS one", &ds));
    EXPECT_LT(clock.elapsed(), 1000);
    done = true;
    watchdog.join();

    // The server answers again: the first call, a statement too, runs on a new connection
    // (nothing of it had reached the server).
    std::this_thread::sleep_for(3100ms);
    EXPECT_TRUE(uni->DoSQL(u"UPDATE t_order SET grp = grp"));
    EXPECT_EQ(status->LastErrorNo(), 0);
    ASSERT_TRUE(uni->GetDATA(u"SELECT name FROM t_order WHERE id = 2", &ds));
    EXPECT_EQ(ds.valueAt(0, 0).toString(), QStringLiteral("乙"));
    uni->UniFree();
}

// The read timeout outlasts the server's own lock wait: a statement waiting on a row lock ends
// with the server's lock wait error, never with a connection the station gave up on.
TEST_F(UniService, ReadTimeoutOutlastsTheServersLockWait)
{
    const kvl::MySqlTimeouts defaults;
    const qint64 lockWait = s_db->count(QStringLiteral("SELECT @@GLOBAL.innodb_lock_wait_timeout"));
    EXPECT_GT(defaults.read, lockWait + 30);
    EXPECT_GE(defaults.write, defaults.read);
    EXPECT_LT(defaults.retryAfter, defaults.connect);
}

// ---- opening the connection -------------------------------------------------------------

TEST_F(UniService, RefusedConnectionLeavesIFConnFalse)
{
    const std::pair<const char *, std::function<void(kvl::MySqlParams &)>> cases[] = {
        {"port_text", [](kvl::MySqlParams &p) { p.port = QStringLiteral("33o6"); }},
        {"port_zero", [](kvl::MySqlParams &p) { p.port = QStringLiteral("0"); }},
        {"port_too_big", [](kvl::MySqlParams &p) { p.port = QStringLiteral("65536"); }},
        {"port_decimal", [](kvl::MySqlParams &p) { p.port = p.port + QStringLiteral(".0"); }},
        {"port_blank", [](kvl::MySqlParams &p) { p.port = QStringLiteral(" "); }},
        {"password", [](kvl::MySqlParams &p) { p.password += QStringLiteral("x"); }},
        {"user", [](kvl::MySqlParams &p) { p.user = QStringLiteral("nobody_here"); }},
        {"database", [](kvl::MySqlParams &p) { p.database = QStringLiteral("no_such_db"); }},
        {"host",
         [](kvl::MySqlParams &p) {
             p.server = QStringLiteral("127.0.0.1"), p.port = QStringLiteral("1");
         }},
    };
    for (const auto &[name, spoil] : cases) {
        s_uni->UniFree();
        ComPtr<UniDataIF> fresh = newService();
        kvl::MySqlParams p = paramsOf(s_settings);
        spoil(p);
        EXPECT_FALSE(kvl::ConnectUni(fresh.get(), p)) << name;
        EXPECT_FALSE(fresh->GetIFConn()) << name;
        DataSet ds;
        EXPECT_FALSE(fresh->GetDATA(u"SELECT 1 AS one", &ds)) << name;
    }
    reconnect();
}

TEST_F(UniService, PortWithBlanksAroundConnects)
{
    s_uni->UniFree();
    kvl::MySqlParams p = paramsOf(s_settings);
    p.port = QStringLiteral(" %1 ").arg(p.port);
    ComPtr<UniDataIF> fresh = newService();
    EXPECT_TRUE(kvl::ConnectUni(fresh.get(), p));
    EXPECT_TRUE(fresh->GetIFConn());
    reconnect();
}

TEST_F(UniService, SessionKeepsUtf8mb4AndTheServersSqlMode)
{
    DataSet ds;
    ASSERT_TRUE(load(QStringLiteral("SELECT @@character_set_client AS c, "
                                    "@@character_set_results AS r, @@SESSION.sql_mode AS s, "
                                    "@@GLOBAL.sql_mode AS g"),
                     ds));
    EXPECT_EQ(ds.field(QStringLiteral("c")).asString(), QStringLiteral("utf8mb4"));
    EXPECT_EQ(ds.field(QStringLiteral("r")).asString(), QStringLiteral("utf8mb4"));
    EXPECT_EQ(ds.field(QStringLiteral("s")).asString(), ds.field(QStringLiteral("g")).asString());
}

} // namespace
