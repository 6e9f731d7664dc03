/*
 * Checks the schema against the system's use of it. A table-driven suite requires each listed
 * table to be InnoDB with a utf8mb4 collation, hold every column the system uses, key on the
 * listed columns with a bigint FN_ID, and type its columns by name prefix. Further suites pin
 * exact column types, require the edited tables' gridmark to default to 0, and run statements in
 * the system's own shapes. These suites share the database that databaseName() makes once, so rows
 * stored by one test remain for the next. The SchemaBehaviour fixture instead remakes its own
 * database before each test, to check how the server compares passwords, groups units, matches
 * dictionary codes, hands out ids and returns dates.
 */
#include "testdb.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include <ostream>
#include <string>

using kvltest::TestDb;

namespace {

const QString &databaseName()
{
    // A function-local static, so the database is made once, on the first call in the test binary,
    // and every later call only returns its name; the tests using it share whatever rows earlier
    // tests stored.
    static const QString name = TestDb::freshDatabase(QStringLiteral("kvl_schema_test")).database;
    return name;
}

// Columns of a table as the server reports them, in upper case (names compare without case).
QSet<QString> columnsOf(TestDb &db, const QString &table)
{
    // UPPER on the server together with toUpper on the listed names lets mixed-case names such as
    // FN_fzzl or FC_Group match however the schema spells them; a missing table yields an empty
    // set.
    QSet<QString> out;
    for (const kvltest::Row &r :
         db.query(QStringLiteral("SELECT UPPER(column_name) FROM information_schema.columns "
                                 "WHERE table_schema = DATABASE() AND table_name = '%1'")
                      .arg(table)))
        out.insert(r[0].value_or(QString()));
    return out;
}

struct TableCase
{
    const char *table;
    const char *columns;       // every column the system reads or writes, comma separated
    // Only the kvl_mesuser entry overrides this default.
    const char *key = "FN_ID"; // the primary key's columns in order
};

// Every entry is also checked for an FN_ID primary key of type bigint, so tables whose lists leave
// FN_ID out, such as kvl_dict or kvl_ttzfxm, must still carry one.
const TableCase kTables[] = {
    {"kvl_dict", "category,code,lemma,memo"},
    {"sydwid", "FN_ID,FC_FTPCS"},
    {"kvl_dqkvl", "FN_SYDW_ID,FN_KVL_ID,FC_KVL_MC"},
    {"kvl_xx", "FN_KVL_ID,FD_KVL_BMQSSJ,FD_KVL_BMJSSJ"},
    {"kvl_csdwb",
     "FN_ID,FN_KVL_ID,FC_CSDW_NAME,FN_CSDW_BH,FC_LOGIN_PW,FC_CSDW_YDYBHB,FC_CSDW_YDYBHE,FN_IF_BM"},
    {"kvl_csjbb",
     "FN_ID,FN_KVL_ID,FN_XMLB_ID,FC_CSJB_NAME,FN_JB_DM,FN_CSJB_BH,FN_MDMX_RS,FN_MR_XMS"},
    {"kvl_csbsxmb",
     "FN_ID,FN_KVL_ID,FN_XMLB_ID,FC_CSXM_NAME,FN_CSXM_DM,FN_CSXM_BH,FN_XMRS,FN_DWRS,FN_ISQNXM"},
    {"kvl_ydyzcb",
     "FC_YDY_ZCH,FC_YDY_ZWXM,FC_YDY_WWXM,FD_YDY_CSRQ,FN_YDY_SG,FN_YDY_TZ,FC_YDY_SFZH,FN_XMLB_ID"},
    {"kvl_ydyb",
     "FN_ID,FN_KVL_ID,FN_XMLB_ID,FC_YDY_ID,FN_YDY_DWID,FN_YDY_DWH,FN_YDY_JBID,FN_YDY_JBH,"
     "FN_YDY_XBH,FC_YDY_XM,FC_YDY_WWXM,FD_YDY_CSR,FN_YDY_TZ,FN_YDY_SG,FN_YDY_SJ,FC_YDY_ZJH,"
     "FC_YDY_ZCM,FC_YDY_SFJG,FN_YDY_SFCS,FN_YDY_SFYCSZG,FN_YDY_ZGQR,FN_YDY_GL,FC_YDY_XYDW,"
     "FC_YDY_BZ,gridmark"},
    {"kvl_ydybsxmb",
     "FN_ID,FN_KVL_ID,FN_XMLB_ID,FC_YDY_ID,FN_YDY_ID2,FN_SJ,FN_CSXM_DM,FC_CSXM_NAME,FC_BMCJ,"
     "FC_ZHCJ,FC_ZGS_CJ,FD_ZGS_CJ,FC_BZ,FN_SFZZ,FN_CSXM_ID,FN_SFZY,FN_TTID,FC_TTBH,gridmark"},
    {"kvl_ttxmb",
     "FN_KVL_ID,FN_XMLB_ID,FN_DW_ID,FN_DW_BH,FC_DBD_MC,FN_JB_ID,FN_JB_BH,FN_XM_ID,FN_XM_DM,"
     "FC_TTBH,FC_TT_XM,FC_BMCJ,FC_ZHCJ,FC_ZGS_CJ,FD_ZGS_CJ,FN_XB,FN_ID,FN_SFZZ,FN_SFQR,FC_BZ,"
     "gridmark"},
    {"kvl_bsfz",
     "FN_ID,FN_KVL_ID,FN_XMLB_ID,FN_CSJB_ID,FN_XB_ID,FN_CSXM_ID,FN_SC,FN_ZSC,FN_BS_FZ,FN_ZLS,"
     "FN_fzzl"},
    {"kvl_bscj",
     "FN_ID,FN_KVL_ID,FN_XMLB_ID,FN_CSFZ_ID,FN_DW_ID,FN_DW_BH,FC_DW_MC,FN_YDY_ID1,FC_YDY_BH1,"
     "FC_YDY_XM,FN_FZ_BH,FN_BSLS,FC_BS_CJ,FD_BSCJ,FN_BS_MC,FN_BS_FS,FN_BS_JF,FN_SFHS,FN_SF_DB,"
     "FC_JLMC"},
    {"kvl_ttzfxm", "FN_KVL_ID,FN_XMLB_ID,FC_fzm"},
    {"kvl_ttzfb1",
     "FN_ID,FN_KVL_ID,FN_XMLB_ID,FC_dwmc,FN_bsmcjf,FN_pjljf,FN_BSF,FN_JJF,FN_JFHJ,FN_zfmc,"
     "FN_tjfzbh,FN_JF,FN_d1ms,FN_d2ms,FN_d3ms,FN_d4ms,FN_d5ms,FN_d6ms,FN_d7ms,FN_d8ms,FN_d9ms,"
     "FN_d10ms,FN_zf1,FN_zf2,FN_zf3,FN_zf4,FN_zf5,FN_zf6,FN_zf7,FN_zf8,FN_zf9,FN_zf10"},
    {"kvl_ttzfb2",
     "FN_KVL_ID,FN_XMLB_ID,FN_tjfzbh,FC_tjzffz,FC_dwmc,FN_BSF,FN_JJF,FN_JFHJ,FN_pjljf,FN_zfmc,"
     "FN_JF,FN_d1ms,FN_d2ms,FN_d3ms,FN_d4ms,FN_d5ms,FN_d6ms,FN_d7ms,FN_d8ms,FN_d9ms,FN_d10ms"},
    {"kvl_ttzfb3",
     "FN_ID,FN_KVL_ID,FN_XMLB_ID,FN_tjfzbh,FC_tjzffz,FC_dwmc,FN_nxjf,FN_fxjf,FN_xmjfxj,FN_nxjlf,"
     "FN_fxjlf,FN_jljfxj,FN_JJF,FN_JFHJ,FN_zfmc,FN_JF"},
    {"kvl_ttzfb4",
     "FN_KVL_ID,FN_XMLB_ID,FN_ttzfb_id,FC_xm_mc,FN_xmmjf,FN_xmfjf,FN_xmjfxj,FN_jlmjf,FN_jlfjf,"
     "FN_jljfxj,FN_jfhj"},
    {"kvl_ttzfb5",
     "FN_KVL_ID,FN_XMLB_ID,FN_tjfzbh,FC_tjzffz,FN_zfmc,FC_dwmc,FN_jps,FN_yps,FN_tps,FN_jpzs,"
     "FN_bsf,FN_jjf,FN_ttzf,FN_pjls,FN_JF"},
    {"kvl_hwryb",
     "FN_KVL_ID,FN_XMLB_ID,FN_DW_ID,FN_ID,FC_ZM,FC_XM,FN_XB,FN_JR,FC_WW_XM,FC_LXDZ,FCLXDH,FN_YB,"
     "gridmark"},
    // Stations whose addresses run together to one id are told apart by the address.
    {"kvl_mesuser", "FN_ID,FC_Group,FC_Name,FC_IP,FN_Port", "FN_ID,FC_IP"},
};

// Shows the table name in failure messages in place of raw struct bytes.
void PrintTo(const TableCase &c, std::ostream *os)
{
    *os << c.table;
}

class SchemaTable : public ::testing::TestWithParam<TableCase>
{
};

TEST_P(SchemaTable, HasEveryColumnTheSystemUses)
{
    TestDb db(databaseName());
    const QString table = QString::fromUtf8(GetParam().table);
    const QSet<QString> have = columnsOf(db, table);
    // Asserting first turns a missing table into one clear failure instead of one per listed
    // column.
    ASSERT_FALSE(have.isEmpty()) << "no table " << GetParam().table;
    // Each listed name is upper-cased to match columnsOf, so the lists may keep the schema's
    // spelling.
    for (const QString &c : QString::fromUtf8(GetParam().columns).split(QLatin1Char(',')))
        EXPECT_TRUE(have.contains(c.toUpper())) << GetParam().table << " lacks " << c.toStdString();
}

TEST_P(SchemaTable, IsInnoDbUtf8mb4WithA64BitIdKey)
{
    TestDb db(databaseName());
    const QString table = QString::fromUtf8(GetParam().table);
    // at(0) throws std::out_of_range when the table is missing, which fails the test before any
    // cell is read.
    const kvltest::Row t =
        db.query(QStringLiteral("SELECT engine, table_collation FROM information_schema.tables "
                                "WHERE table_schema = DATABASE() AND table_name = '%1'")
                     .arg(table))
            .at(0);
    EXPECT_EQ(t[0], QStringLiteral("InnoDB"));
    // Any utf8mb4 collation passes, since only the prefix is checked.
    EXPECT_TRUE(t[1].value_or(QString()).startsWith(QStringLiteral("utf8mb4")))
        << t[1]->toStdString();
    // Key columns are joined in key order, so kvl_mesuser must give exactly FN_ID,FC_IP and every
    // other table FN_ID alone.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT GROUP_CONCAT(column_name ORDER BY "
                                       "ordinal_position) FROM "
                                       "information_schema.key_column_usage WHERE table_schema = "
                                       "DATABASE() AND table_name = '%1' AND constraint_name = "
                                       "'PRIMARY'")
                            .arg(table)),
              QString::fromUtf8(GetParam().key));
    // A missing FN_ID column gives std::nullopt and fails here as well.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT data_type FROM information_schema.columns WHERE "
                                       "table_schema = DATABASE() AND table_name = '%1' AND "
                                       "column_name = 'FN_ID'")
                            .arg(table)),
              QStringLiteral("bigint"));
}

// The column prefixes fix the kind of value: FN_ numbers, FC_ texts, FD_ dates or decimals.
TEST_P(SchemaTable, ColumnTypesFollowThePrefixes)
{
    TestDb db(databaseName());
    const QString table = QString::fromUtf8(GetParam().table);
    const QSet<QString> numbers{QStringLiteral("int"), QStringLiteral("bigint"),
                                QStringLiteral("decimal")};
    const QSet<QString> texts{QStringLiteral("varchar"), QStringLiteral("text")};
    // The date set also holds decimal because some FD_ columns, such as kvl_bscj.FD_BSCJ, are
    // decimal; the ColumnType cases pin the exact type of each.
    const QSet<QString> dates{QStringLiteral("date"), QStringLiteral("decimal")};
    for (const kvltest::Row &r :
         db.query(QStringLiteral("SELECT UPPER(column_name), data_type FROM "
                                 "information_schema.columns WHERE table_schema = DATABASE() AND "
                                 "table_name = '%1'")
                      .arg(table))) {
        const QString name = r[0].value_or(QString()), type = r[1].value_or(QString());
        const QSet<QString> *allowed = nullptr;
        // Names arrive upper-cased, so gridmark compares as GRIDMARK. The text prefix is FC
        // without an underscore, so FCLXDH in kvl_hwryb counts as text.
        if (name.startsWith(QStringLiteral("FN_")) || name == QStringLiteral("GRIDMARK"))
            allowed = &numbers;
        else if (name.startsWith(QStringLiteral("FC")))
            allowed = &texts;
        else if (name.startsWith(QStringLiteral("FD_")))
            allowed = &dates;
        // Columns with none of these prefixes, such as category or code in kvl_dict, leave allowed
        // null and go unchecked.
        if (allowed) {
            EXPECT_TRUE(allowed->contains(type)) << name.toStdString() << " " << type.toStdString();
        }
    }
}

// Test names end in the table name, e.g. Tables/SchemaTable.HasEveryColumnTheSystemUses/kvl_xx.
INSTANTIATE_TEST_SUITE_P(Tables, SchemaTable, ::testing::ValuesIn(kTables),
                         [](const auto &info) { return std::string(info.param.table); });

struct TypeCase
{
    const char *table;
    const char *column;
    const char *type;
};

void PrintTo(const TypeCase &c, std::ostream *os)
{
    *os << c.table << "." << c.column;
}

class ColumnType : public ::testing::TestWithParam<TypeCase>
{
};

// The types the modules' conversions depend on.
TEST_P(ColumnType, Is)
{
    TestDb db(databaseName());
    const TypeCase &c = GetParam();
    // A missing column gives std::nullopt and fails the comparison rather than being skipped.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT data_type FROM information_schema.columns WHERE "
                                       "table_schema = DATABASE() AND table_name = '%1' AND "
                                       "column_name = '%2'")
                            .arg(QString::fromUtf8(c.table), QString::fromUtf8(c.column))),
              QString::fromUtf8(c.type))
        << c.table << "." << c.column;
}

// kvl_dict.code is text even though it holds numeric codes; the dictionary test in SchemaBehaviour
// shows that number comparisons against it still work.
INSTANTIATE_TEST_SUITE_P(
    Columns, ColumnType,
    ::testing::Values(
        TypeCase{"kvl_xx", "FD_KVL_BMQSSJ", "date"}, TypeCase{"kvl_xx", "FD_KVL_BMJSSJ", "date"},
        TypeCase{"kvl_ydyb", "FD_YDY_CSR", "date"}, TypeCase{"kvl_ydyzcb", "FD_YDY_CSRQ", "date"},
        TypeCase{"kvl_ydyb", "FN_YDY_TZ", "decimal"}, TypeCase{"kvl_ydyb", "FN_YDY_SG", "decimal"},
        TypeCase{"kvl_ydybsxmb", "FD_ZGS_CJ", "decimal"},
        TypeCase{"kvl_ttxmb", "FD_ZGS_CJ", "decimal"}, TypeCase{"kvl_bscj", "FD_BSCJ", "decimal"},
        TypeCase{"kvl_ydyb", "FN_YDY_DWID", "bigint"},
        TypeCase{"kvl_ydybsxmb", "FN_YDY_ID2", "bigint"},
        TypeCase{"kvl_ydybsxmb", "FN_TTID", "bigint"}, TypeCase{"kvl_dqkvl", "FN_KVL_ID", "bigint"},
        TypeCase{"kvl_mesuser", "FN_ID", "bigint"}, TypeCase{"kvl_dict", "code", "varchar"}),
    [](const auto &info) {
        // Names join table and column, e.g. kvl_xx_FD_KVL_BMQSSJ.
        return std::string(info.param.table) + "_" + std::string(info.param.column);
    });

class EditedTable : public ::testing::TestWithParam<const char *>
{
};

// Inserts never name the change mark: a stored row must read back unmarked.
TEST_P(EditedTable, ChangeMarkDefaultsToZero)
{
    TestDb db(databaseName());
    const QString table = QString::fromUtf8(GetParam());
    // column_default is read as text, so the default must come back as "0", and the column must
    // refuse NULL.
    const kvltest::Row col =
        db.query(QStringLiteral("SELECT data_type, is_nullable, column_default FROM "
                                "information_schema.columns WHERE table_schema = DATABASE() AND "
                                "table_name = '%1' AND column_name = 'gridmark'")
                     .arg(table))
            .at(0);
    EXPECT_EQ(col[0], QStringLiteral("int"));
    EXPECT_EQ(col[1], QStringLiteral("NO"));
    EXPECT_EQ(col[2], QStringLiteral("0"));
    // Deleting first keeps the insert clear of a row 4242 left in the shared database; deleting
    // afterwards leaves the table as it was for later tests.
    db.exec(QStringLiteral("DELETE FROM %1 WHERE FN_ID = 4242").arg(table));
    // The insert names only three columns, so under strict mode every other NOT NULL column of
    // these tables needs a default as well, or the statement fails.
    db.exec(QStringLiteral("INSERT INTO %1 (FN_ID, FN_KVL_ID, FN_XMLB_ID) VALUES (4242, 7, 1)")
                .arg(table));
    // count reads the gridmark value as a number, so 0 means the default was applied.
    EXPECT_EQ(db.count(QStringLiteral("SELECT gridmark FROM %1 WHERE FN_ID = 4242").arg(table)), 0);
    db.exec(QStringLiteral("DELETE FROM %1 WHERE FN_ID = 4242").arg(table));
}

INSTANTIATE_TEST_SUITE_P(Tables, EditedTable,
                         ::testing::Values("kvl_ydyb", "kvl_ydybsxmb", "kvl_ttxmb", "kvl_hwryb"),
                         [](const auto &info) { return std::string(info.param); });

// Statements of the system's own shapes (meet 7, category 1), written as the modules write
// them: table names in either case, joins on codes held as text, grouped selects. Each must be
// accepted by the server against the schema.
const char *const kStatements[] = {
    "SELECT * FROM kvl_dqkvl WHERE FN_SYDW_ID = 1",
    "SELECT * FROM kvl_xx WHERE FN_KVL_ID = 7",
    "select * from kvl_csdwb where FN_KVL_ID = 7 and FN_IF_BM = 1 group by FC_CSDW_NAME order by "
    "FN_CSDW_BH",
    "UPDATE kvl_csdwb SET FC_LOGIN_PW = 'a''b' WHERE FN_KVL_ID = 7 AND FN_ID = 1",
    "SELECT * FROM KVL_DICT WHERE TRIM(category) = '会务人员' AND MEMO like '%[L1]%'",
    "select * from KVL_DICT WHERE code = 102012",
    "SELECT * FROM KVL_DICT WHERE TRIM(category)='系统参数' and TRIM(CODE)='kvl_sys_cs@1'",
    "select DISTINCT FC_FTPCS from sydwid WHERE FN_ID = 1",
    "select uuid_short() as id",
    "select now() as DT",
    "SELECT * FROM KVL_CSJBB WHERE FN_KVL_ID = 7 AND FN_XMLB_ID = 1",
    "SELECT A.FC_CSXM_NAME,A.FN_CSXM_DM,A.FN_ID,A.FN_XMRS,A.FN_ISQNXM,A.FN_DWRS FROM kvl_csbsxmb A "
    "LEFT JOIN kvl_dict B ON A.FN_CSXM_DM = B.CODE WHERE A.FN_KVL_ID = 7 AND A.FN_XMLB_ID = 1 AND "
    "B.MEMO NOT lIKE '%[S0]%' AND ifnull(A.FN_ISQNXM,0) < 2 ",
    "SELECT FC_YDY_ZCH,FC_YDY_ZWXM,FC_YDY_WWXM,FD_YDY_CSRQ,FN_YDY_SG,FN_YDY_TZ,FC_YDY_SFZH FROM "
    "kvl_ydyzcb WHERE FN_XMLB_ID = 1 AND FC_YDY_ZCH = 'x'",
    "SELECT A.*,IF(A.FN_YDY_XBH = 1,'男','女') as FC_XB,B.FC_CSJB_NAME,C.FC_CSDW_NAME FROM "
    "kvl_ydyb "
    "A left join kvl_csjbb B on A.FN_YDY_JBID = B.FN_ID LEFT JOIN kvl_csdwb C ON C.FN_ID = "
    "A.FN_YDY_DWID LEFT JOIN kvl_ydybsxmb D ON A.FN_ID = D.FN_YDY_ID2 WHERE A.FN_KVL_ID = 7 AND "
    "A.FN_XMLB_ID = 1 AND A.FN_YDY_DWID = 1 AND D.FN_CSXM_DM = 101001",
    "INSERT INTO kvl_ydyb (FN_ID,FN_KVL_ID,FN_XMLB_ID,FN_YDY_DWID,FN_YDY_DWH,FN_YDY_JBID,"
    "FN_YDY_JBH,FN_YDY_XBH) VALUES(91,7,1,1,1,1,1,1)",
    "INSERT INTO kvl_ydyb (FN_ID,FN_KVL_ID,FN_XMLB_ID,FC_YDY_ID,FN_YDY_DWID,FN_YDY_DWH,FN_YDY_JBID,"
    "FN_YDY_JBH,FN_YDY_XBH,FC_YDY_XM,FC_YDY_WWXM,FD_YDY_CSR,FN_YDY_TZ,FN_YDY_SG,FN_YDY_SJ,"
    "FC_YDY_ZJH,FC_YDY_ZCM,FC_YDY_SFJG,FN_YDY_SFCS,FN_YDY_SFYCSZG,FN_YDY_ZGQR,FN_YDY_GL,"
    "FC_YDY_XYDW,FC_YDY_BZ) VALUES(92,7,1,'0007',1,1,1,1,1,'张三','',NULL,65.5,178.25,0,'','','',0,"
    "0,0,0,'','')",
    "INSERT INTO kvl_ydybsxmb (FN_ID,FN_KVL_ID,FN_XMLB_ID,FC_YDY_ID,FN_YDY_ID2,FN_SJ,FN_CSXM_DM,"
    "FC_CSXM_NAME,FC_BMCJ,FC_ZHCJ,FC_ZGS_CJ,FD_ZGS_CJ,FC_BZ,FN_SFZZ,FN_CSXM_ID,FN_SFZY) "
    "VALUES(93,7,1,'0007',92,0,101001,'100米','11.2','11.0','',0,'',0,1,0)",
    "SELECT count(*) as CN FROM kvl_ydybsxmb A LEFT JOIN kvl_ydyb B ON A.FN_YDY_ID2 = B.FN_ID "
    "WHERE "
    "A.FN_KVL_ID = 7 AND A.FN_XMLB_ID = 1 AND A.FN_CSXM_DM = 101001 AND B.FN_YDY_DWID = 1 AND "
    "B.FN_YDY_JBID = 1 AND B.FN_YDY_XBH = 1 AND B.FN_YDY_SFYCSZG = 1 AND B.FN_YDY_ZGQR = 1",
    "UPDATE kvl_ydybsxmb SET FC_YDY_ID = '0008' WHERE FN_KVL_ID = 7 AND FN_XMLB_ID = 1 AND "
    "FN_YDY_ID2 = 92",
    "DELETE FROM kvl_ydybsxmb WHERE FN_KVL_ID = 7 AND FN_XMLB_ID = 1 AND FN_YDY_ID2 = 92 AND "
    "FN_CSXM_DM >= 101000 AND FN_CSXM_DM <= 101999",
    "SELECT A.* FROM kvl_csbsxmb A LEFT JOIN kvl_dict B ON A.FN_CSXM_DM = B.CODE WHERE A.FN_KVL_ID "
    "= 7 AND A.FN_XMLB_ID = 1 AND B.MEMO lIKE '%X112002%'",
    "SELECT A.*,IF(FN_XB = 1,'男','女') as FC_CXB,B.FC_CSJB_NAME,C.FC_CSDW_NAME from kvl_ttxmb A "
    "LEFT JOIN kvl_csjbb B ON A.FN_JB_ID = B.FN_ID LEFT JOIN kvl_csdwb C ON A.FN_DW_ID = C.FN_ID "
    "WHERE A.FN_KVL_ID = 7 AND A.FN_XMLB_ID = 1",
    "select A.FN_ID,A.FC_YDY_ID,A.FC_YDY_XM,B.FC_BMCJ,B.FC_ZHCJ from kvl_ydyb A left join "
    "kvl_ydybsxmb B ON A.FN_ID = B.FN_YDY_ID2 WHERE A.FN_KVL_ID = 7 AND A.FN_XMLB_ID = 1 AND "
    "A.FN_YDY_XBH = 1 AND A.FN_YDY_DWID = 1 AND B.FN_CSXM_DM = 112001 AND ( B.FN_TTID IS NULL OR "
    "B.FN_TTID = 0) AND A.FN_YDY_JBID = 1",
    "UPDATE kvl_ydybsxmb SET FN_TTID = 5,FC_TTBH = '0101' WHERE FN_KVL_ID = 7 AND FN_XMLB_ID = 1 "
    "AND FN_YDY_ID2 = 92 AND FN_CSXM_DM = 112001",
    "INSERT INTO kvl_ttxmb (FN_KVL_ID,FN_XMLB_ID,FN_DW_ID,FN_DW_BH,FC_DBD_MC,FN_JB_ID,FN_JB_BH,"
    "FN_XM_ID,FN_XM_DM,FC_TTBH,FC_TT_XM,FC_BMCJ,FC_ZHCJ,FC_ZGS_CJ,FD_ZGS_CJ,FN_XB,FN_ID,FN_SFZZ,"
    "FN_SFQR,FC_BZ) "
    "VALUES(7,1,1,1,'一队',0,0,3,112001,'0101','4×100米接力','','','',0,1,94,0,0,'')",
    "SELECT A.FN_DW_ID,A.FN_DW_BH,A.FC_DW_MC FROM kvl_bscj A LEFT JOIN kvl_bsfz B ON A.FN_CSFZ_ID "
    "= "
    "B.FN_ID WHERE A.FN_KVL_ID = 7 AND A.FN_XMLB_ID = 1 AND B.FN_CSJB_ID = 1 AND B.FN_XB_ID = 1 "
    "AND "
    "A.FN_DW_ID != 0 GROUP BY A.FN_DW_ID",
    "SELECT A.FN_CSXM_ID,B.FC_CSXM_NAME FROM kvl_bsfz A LEFT JOIN kvl_csbsxmb B ON B.FN_CSXM_DM = "
    "A.FN_CSXM_ID and B.FN_KVL_ID = A.FN_KVL_ID WHERE A.FN_KVL_ID = 7 AND A.FN_XMLB_ID = 1 AND "
    "A.FN_CSXM_ID != 0 GROUP BY A.FN_CSXM_ID",
    "SELECT A.FN_ID,B.FN_ZLS FROM kvl_bscj A LEFT JOIN kvl_bsfz B ON A.FN_CSFZ_ID = B.FN_ID WHERE "
    "A.FN_KVL_ID = 7 AND A.FN_XMLB_ID = 1 AND B.FN_CSJB_ID = 1 AND B.FN_XB_ID = 1 AND B.FN_CSXM_ID "
    "= 101001 AND B.FN_SC = 1 AND A.FN_FZ_BH = 1 AND A.FN_BSLS > 0 GROUP BY A.FN_BSLS",
    "SELECT A.FN_ID,B.FN_fzzl,C.FC_CSJB_NAME,D.FC_CSDW_NAME,IF(B.FN_XB_ID = 1,'男','女') AS "
    "FC_XB,CONCAT(TRIM(A.FC_YDY_XM),'(',TRIM(A.FC_YDY_BH1),')') AS FC_NAME,E.FC_CSXM_NAME,B.FN_SC,"
    "A.FN_FZ_BH,A.FN_BSLS,IF(LOCATE('*',A.FC_BS_CJ) = "
    "0,A.FC_BS_CJ,SUBSTRING(A.FC_BS_CJ,1,LOCATE('*',"
    "A.FC_BS_CJ)-1)) as FC_BS_CJ,A.FD_BSCJ,A.FN_BS_MC,A.FN_BS_FS,A.FN_BS_JF,CASE A.FN_SFHS WHEN 1 "
    "THEN '胜' WHEN 2 THEN '平' WHEN 3 THEN '负' ELSE ' ' END AS FC_HS,IF(A.FN_SF_DB = 1,'是',' ') "
    "AS FC_DB,A.FC_JLMC FROM kvl_bscj A LEFT JOIN kvl_bsfz B ON A.FN_CSFZ_ID = B.FN_ID LEFT JOIN "
    "KVL_CSJBB C ON B.FN_CSJB_ID = C.FN_ID LEFT JOIN kvl_csdwb D ON A.FN_DW_ID = D.FN_ID LEFT JOIN "
    "kvl_csbsxmb E ON B.FN_CSXM_ID = E.FN_CSXM_DM WHERE A.FN_KVL_ID = 7 AND A.FN_XMLB_ID = 1 GROUP "
    "BY A.FN_ID ORDER BY B.FN_SC,A.FN_FZ_BH,A.FD_BSCJ Desc",
    "select DISTINCT FC_fzm from kvl_ttzfxm WHERE FN_KVL_ID = 7 AND FN_XMLB_ID = 1",
    "SELECT FN_KVL_ID,FN_ID,FC_dwmc,FN_bsmcjf,FN_pjljf,FN_BSF,FN_JJF,FN_JFHJ,FN_zfmc,FN_tjfzbh,"
    "FN_JF,FN_d1ms,FN_d2ms,FN_d3ms,FN_zf1,FN_zf2 From kvl_ttzfb1 WHERE FN_KVL_ID = 7 AND "
    "FN_XMLB_ID "
    "= 1 ORDER BY FN_JFHJ DESC,FN_JF DESC",
    "SELECT * FROM kvl_ttzfb2 WHERE FN_KVL_ID = 7 AND FN_XMLB_ID = 1 ORDER BY FN_tjfzbh,FN_JFHJ "
    "DESC,FN_JF DESC",
    "SELECT * FROM kvl_ttzfb3 WHERE FN_KVL_ID = 7 AND FN_XMLB_ID = 1 ORDER BY FN_tjfzbh,FN_JFHJ "
    "DESC,FN_JF DESC",
    "SELECT * FROM kvl_ttzfb4 WHERE FN_KVL_ID = 7 AND FN_XMLB_ID = 1 and FN_ttzfb_id = 3",
    "SELECT * FROM kvl_ttzfb5 WHERE FN_KVL_ID = 7 AND FN_XMLB_ID = 1 ORDER BY FN_tjfzbh DESC,"
    "FN_ttzf DESC,FN_JF DESC,FN_jps DESC,FN_yps DESC",
    "INSERT INTO kvl_hwryb (FN_KVL_ID,FN_XMLB_ID,FN_DW_ID,FN_ID,FC_ZM,FC_XM,FN_XB,FN_JR,FC_WW_XM,"
    "FC_LXDZ,FCLXDH,FN_YB) VALUES(7,1,1,95,'领队','李四',1,0,'','北京','010-1234',100000)",
    "SELECT * FROM kvl_hwryb WHERE FN_KVL_ID = 7 AND FN_XMLB_ID = 1 and FN_DW_ID = 1",
    "INSERT INTO KVL_MesUser (FN_ID,FC_Group,FC_Name,FC_IP,FN_Port) VALUES(127001,'','一中',"
    "'127.0.0.1',5050)",
    "SELECT DISTINCT FC_Group FROM KVL_MesUser",
    "SELECT * FROM KVL_MesUser WHERE TRIM(FC_Group)='' or TRIM(FC_Group)=''",
    "DELETE FROM KVL_MesUser WHERE FN_ID=127001",
};

class SystemStatement : public ::testing::TestWithParam<const char *>
{
};

// Statements beginning with select in either case go through query so their rows are read, and all
// others go through exec. The grouped selects pass only because ONLY_FULL_GROUP_BY is off. Rows
// the inserts store stay in the shared database unless a later statement deletes them.
TEST_P(SystemStatement, IsAccepted)
{
    TestDb db(databaseName());
    const QString sql = QString::fromUtf8(GetParam());
    if (sql.startsWith(QStringLiteral("select"), Qt::CaseInsensitive))
        EXPECT_NO_THROW(db.query(sql)) << GetParam();
    else
        EXPECT_NO_THROW(db.exec(sql)) << GetParam();
}

// With no name generator, the cases are numbered by their place in kStatements, e.g.
// Shapes/SystemStatement.IsAccepted/0.
INSTANTIATE_TEST_SUITE_P(Shapes, SystemStatement, ::testing::ValuesIn(kStatements));

// Behaviour of the server and schema that the sign-on, the lookups and the ids rely on.
class SchemaBehaviour : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The database is remade under the same name in every SetUp, so each test of this fixture
        // starts from the schema with no rows. The connection is held by pointer so it opens only
        // after freshDatabase has run.
        m_db = std::make_unique<TestDb>(
            TestDb::freshDatabase(QStringLiteral("kvl_schema_behaviour")).database);
    }
    std::unique_ptr<TestDb> m_db;
};

TEST_F(SchemaBehaviour, PasswordsCompareExactly)
{
    m_db->exec(QStringLiteral("INSERT INTO kvl_csdwb (FN_ID, FN_KVL_ID, FC_CSDW_NAME, FC_LOGIN_PW) "
                              "VALUES (1, 7, '一中', 'Abc'), (2, 7, '二中', 'abc ')"));
    const struct
    {
        const char *typed;
        qint64 matches;
    } cases[] = {{"Abc", 1}, {"abc", 0}, {"ABC", 0}, {"Abc ", 0}, {"abc ", 1}, {"abc", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(m_db->count(QStringLiteral("SELECT COUNT(*) FROM kvl_csdwb WHERE FC_LOGIN_PW = "
                                             "'%1'")
                                  .arg(QString::fromUtf8(c.typed))),
                  c.matches)
            << "'" << c.typed << "'";
}

TEST_F(SchemaBehaviour, UnitListGroupsByName)
{
    // Rows 1 to 3 are enrolled in meet 7; row 4 is not enrolled and row 5 belongs to meet 8. So
    // two names remain, with rows 2 and 3 folding into one row.
    m_db->exec(QStringLiteral(
        "INSERT INTO kvl_csdwb (FN_ID, FN_KVL_ID, FC_CSDW_NAME, FN_CSDW_BH, FN_IF_BM) VALUES "
        "(1, 7, '二中', 2, 1), (2, 7, '一中', 1, 1), (3, 7, '一中', 3, 1), (4, 7, '三中', 4, 0), "
        "(5, 8, '四中', 5, 1)"));
    const std::vector<kvltest::Row> rows = m_db->query(
        QStringLiteral("select * from kvl_csdwb where FN_KVL_ID = 7 and FN_IF_BM = 1 group by "
                       "FC_CSDW_NAME order by FN_CSDW_BH"));
    // The expected order needs the folded row to carry FN_CSDW_BH 1 from row 2, not 3 from row 3,
    // which would put it after the other name's 2. Index 2 is FC_CSDW_NAME in the table's column
    // order.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][2], QStringLiteral("一中"));
    EXPECT_EQ(rows[1][2], QStringLiteral("二中"));
}

TEST_F(SchemaBehaviour, DictionaryCodesCompareAsNumbersBesideTextKeys)
{
    m_db->exec(QStringLiteral(
        "INSERT INTO kvl_dict (category, code, lemma, memo) VALUES "
        "('系统参数', '102012', '4', ''), ('系统参数', 'kvl_sys_cs@1', '5151', ''), "
        "('田径项目', '101001', '100米', '[L1],X112001'), (' 会务人员 ', '201', '领队', '[L1]')"));
    // Comparing the text code with a number makes the server compare numerically, so '102012'
    // matches. The non-numeric code kvl_sys_cs@1 in the same table must not make the query fail.
    EXPECT_EQ(m_db->scalar(QStringLiteral("select lemma from KVL_DICT WHERE code = 102012")),
              QStringLiteral("4"));
    EXPECT_EQ(
        m_db->scalar(QStringLiteral("SELECT lemma FROM KVL_DICT WHERE TRIM(category)='系统参数' "
                                    "and TRIM(CODE)='kvl_sys_cs@1'")),
        QStringLiteral("5151"));
    // TRIM removes the spaces stored around the category, so the padded row is found by its bare
    // name.
    EXPECT_EQ(m_db->count(QStringLiteral("SELECT COUNT(*) FROM kvl_dict WHERE TRIM(category) = "
                                         "'会务人员'")),
              1);
    m_db->exec(QStringLiteral("INSERT INTO kvl_csbsxmb (FN_ID, FN_KVL_ID, FN_XMLB_ID, FN_CSXM_DM) "
                              "VALUES (1, 7, 1, 101001)"));
    // The join compares the numeric FN_CSXM_DM 101001 with the text code '101001' and finds the
    // dictionary row.
    EXPECT_EQ(
        m_db->scalar(QStringLiteral("SELECT B.lemma FROM kvl_csbsxmb A LEFT JOIN kvl_dict B ON "
                                    "A.FN_CSXM_DM = B.CODE")),
        QStringLiteral("100米"));
}

TEST_F(SchemaBehaviour, IdsFromTheServerAreDistinct64BitNumbers)
{
    QSet<QString> ids;
    for (int i = 0; i < 50; ++i)
        ids.insert(m_db->scalar(QStringLiteral("select uuid_short() as id")).value_or(QString()));
    EXPECT_EQ(ids.size(), 50);
    const QString one = *ids.begin();
    m_db->exec(QStringLiteral("INSERT INTO kvl_hwryb (FN_ID) VALUES (%1)").arg(one));
    // Reading the stored id back as the same text shows that FN_ID holds the value without loss.
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT FN_ID FROM kvl_hwryb")), one);
}

TEST_F(SchemaBehaviour, DatesReadBackAsIsoText)
{
    m_db->exec(QStringLiteral("INSERT INTO kvl_xx (FN_ID, FN_KVL_ID, FD_KVL_BMQSSJ, FD_KVL_BMJSSJ) "
                              "VALUES (1, 7, '2013-09-01', '2013-09-10'), (2, 8, NULL, NULL)"));
    const std::vector<kvltest::Row> rows = m_db->query(
        QStringLiteral("SELECT FD_KVL_BMQSSJ, FD_KVL_BMJSSJ FROM KVL_XX ORDER BY FN_ID"));
    ASSERT_EQ(rows.size(), 2u);
    // Dates read back as YYYY-MM-DD text and NULL as std::nullopt. The upper-case KVL_XX in the
    // select relies on case-insensitive table names.
    EXPECT_EQ(rows[0][0], QStringLiteral("2013-09-01"));
    EXPECT_EQ(rows[0][1], QStringLiteral("2013-09-10"));
    EXPECT_EQ(rows[1][0], std::nullopt);
}

} // namespace
