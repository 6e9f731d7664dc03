/*
 * Fills the benchmark's results tables with generated rows and supplies the SQL that reads them
 * back. writeResults writes levels, units, events, groups and then results, each through
 * insertRows, which sends multi-row INSERTs; the && chain stops at the first failed statement, so
 * later tables stay unwritten. Every value comes from the 1-based row index alone, so each run
 * writes the same data. writeWideTable recreates bench_wide before filling it the same way, and
 * resultsQuery and wideQuery are the statements the read benchmarks run.
 */
#include "resultsdata.h"

#include "mysqlconnection.h"

#include <QStringList>

#include <functional>

namespace {

// Sizes of the lookup tables. Result and wide rows take their ids from these by modulo, so every
// id they name exists: i % Units + 1 always lies in 1..Units.
constexpr int Levels = 8;
constexpr int Units = 200;
constexpr int Events = 40;
constexpr int Groups = 4000;
// Rows per INSERT statement. For example, 5000 results go out as three statements of 2000, 2000
// and 1000 rows.
constexpr int Batch = 2000;

// Runs INSERT prefix + rows in batches.
bool insertRows(kvl::MySqlConnection &db, const QString &prefix, int count,
                const std::function<QString(int)> &row)
{
    QStringList values;
    // A statement is sent when the batch is full or at the last row. With a count of 0 the loop
    // never runs, nothing is sent, and the result is true.
    for (int i = 1; i <= count; ++i) {
        values << row(i);
        if (values.size() == Batch || i == count) {
            // On the first failed statement the remaining batches are skipped, and rows from
            // earlier batches stay in the table.
            if (!db.exec(prefix + values.join(u',')))
                return false;
            values.clear();
        }
    }
    return true;
}

// Names are built from digits of the row number, so each string must stay ten UTF-16 characters
// long (the index reaches 9). With i = 123 the name takes surname 3 and given characters 2 and 1,
// so names repeat every 1000 rows.
const QString Surnames = QStringLiteral("张王李赵刘陈杨黄周吴");
const QString Given = QStringLiteral("伟芳娜敏静丽强磊军洋");

} // namespace

bool writeResults(kvl::MySqlConnection &db, int results)
{
    return insertRows(db,
                      QStringLiteral("INSERT INTO kvl_csjbb (FN_ID, FN_KVL_ID, FN_XMLB_ID, "
                                     "FC_CSJB_NAME) VALUES "),
                      Levels, [](int i) { return QStringLiteral("(%1,1,1,'第%1组别')").arg(i); }) &&
           insertRows(db,
                      QStringLiteral("INSERT INTO kvl_csdwb (FN_ID, FN_KVL_ID, FC_CSDW_NAME, "
                                     "FN_CSDW_BH) VALUES "),
                      Units,
                      [](int i) { return QStringLiteral("(%1,1,'第%1代表队',%1)").arg(i); }) &&
           insertRows(db,
                      QStringLiteral("INSERT INTO kvl_csbsxmb (FN_ID, FN_KVL_ID, FN_XMLB_ID, "
                                     "FC_CSXM_NAME, FN_CSXM_DM) VALUES "),
                      Events,
                      [](int i) {
                          // Event codes run from 101001 to 101040. Groups refer to an event by
                          // this code rather than by FN_ID, which matches the join on E.FN_CSXM_DM
                          // in resultsQuery.
                          return QStringLiteral("(%1,1,1,'男子%2米',%3)")
                              .arg(i)
                              .arg(i * 100)
                              .arg(101000 + i);
                      }) &&
           insertRows(db,
                      QStringLiteral("INSERT INTO kvl_bsfz (FN_ID, FN_KVL_ID, FN_XMLB_ID, "
                                     "FN_CSJB_ID, FN_XB_ID, FN_CSXM_ID, FN_SC, FN_fzzl) "
                                     "VALUES "),
                      Groups,
                      [](int i) {
                          // Each value stays within its table. Group 9 gets level 2, FN_XB_ID 1,
                          // event code 101010, FN_SC 1 and FN_fzzl 1.
                          return QStringLiteral("(%1,1,1,%2,%3,%4,%5,%6)")
                              .arg(i)
                              .arg(i % Levels + 1)
                              .arg(i % 2)
                              .arg(101000 + i % Events + 1)
                              .arg(i % 3 + 1)
                              .arg(i % 4);
                      }) &&
           insertRows(
               db,
               QStringLiteral(
                   "INSERT INTO kvl_bscj (FN_ID, FN_KVL_ID, FN_XMLB_ID, FN_CSFZ_ID, FN_DW_ID, "
                   "FN_YDY_ID1, FC_YDY_BH1, FC_YDY_XM, FN_FZ_BH, FN_BSLS, FC_BS_CJ, FD_BSCJ, "
                   "FN_BS_MC, FN_BS_FS, FN_BS_JF, FN_SFHS, FN_SF_DB, FC_JLMC) VALUES "),
               results, [](int i) {
                   const QString name =
                       QString(Surnames[i % 10]) + Given[(i / 10) % 10] + Given[(i / 100) % 10];
                   // Runs from 10.00 to 59.99: i = 4999 gives 10 + 49.99.
                   const double value = 10.0 + (i % 5000) / 100.0;
                   // %1 fills both FN_ID and FN_YDY_ID1, and %8 fills both the text FC_BS_CJ (as
                   // value*digit) and the number FD_BSCJ. The name is padded with spaces, which
                   // resultsQuery trims. With i = 12 the row gets group 13, unit 13 and bib
                   // '0012'. FC_JLMC is an empty string except on every seventh row.
                   return QStringLiteral("(%1,1,1,%2,%3,%1,'%4',' %5 ',%6,%7,'%8*%9',%8,%10,"
                                         "%11,%12,%13,%14,'%15')")
                       .arg(i)
                       .arg(i % Groups + 1)
                       .arg(i % Units + 1)
                       .arg(i % 10000, 4, 10, QChar(u'0'))
                       .arg(name)
                       .arg(i % 8 + 1)
                       .arg(i % 8 + 1)
                       .arg(value, 0, 'f', 2)
                       .arg(i % 10)
                       .arg(i % 8 + 1)
                       .arg((i % 100) / 10.0, 0, 'f', 2)
                       .arg(double(i % 9), 0, 'f', 2)
                       .arg(i % 4)
                       .arg(i % 2)
                       .arg(i % 7 == 0 ? QStringLiteral("破纪录") : QString());
               });
}

QString resultsQuery()
{
    // LEFT JOINs keep a result even when its group or unit row is missing. FC_BS_CJ is cut at its
    // first '*', so '12.34*5' reads back as '12.34'. FN_SFHS values outside 1..3 show a blank.
    return QStringLiteral(
        "SELECT A.FN_ID,B.FN_fzzl,C.FC_CSJB_NAME,D.FC_CSDW_NAME,IF(B.FN_XB_ID = 1,'男','女') AS "
        "FC_XB,CONCAT(TRIM(A.FC_YDY_XM),'(',TRIM(A.FC_YDY_BH1),')') AS "
        "FC_NAME,E.FC_CSXM_NAME,B.FN_SC,A.FN_FZ_BH,A.FN_BSLS,IF(LOCATE('*',A.FC_BS_CJ) = "
        "0,A.FC_BS_CJ,SUBSTRING(A.FC_BS_CJ,1,LOCATE('*',A.FC_BS_CJ)-1)) as "
        "FC_BS_CJ,A.FD_BSCJ,A.FN_BS_MC,A.FN_BS_FS,A.FN_BS_JF,CASE A.FN_SFHS WHEN 1 THEN '胜' "
        "WHEN 2 THEN '平' WHEN 3 THEN '负' ELSE ' ' END AS FC_HS,IF(A.FN_SF_DB = 1,'是',' ') AS "
        "FC_DB,A.FC_JLMC FROM kvl_bscj A LEFT JOIN kvl_bsfz B ON A.FN_CSFZ_ID = B.FN_ID LEFT "
        "JOIN KVL_CSJBB C ON B.FN_CSJB_ID = C.FN_ID LEFT JOIN kvl_csdwb D ON A.FN_DW_ID = "
        "D.FN_ID LEFT JOIN kvl_csbsxmb E ON B.FN_CSXM_ID = E.FN_CSXM_DM WHERE A.FN_KVL_ID = 1 "
        "AND A.FN_XMLB_ID = 1 GROUP BY A.FN_ID ORDER BY B.FN_SC,A.FN_FZ_BH,A.FD_BSCJ Desc");
}

bool writeWideTable(kvl::MySqlConnection &db, int rows)
{
    // Dropping first means every run starts from an empty table with these 20 columns.
    if (!db.exec(QStringLiteral("DROP TABLE IF EXISTS bench_wide")) ||
        !db.exec(QStringLiteral(
            "CREATE TABLE bench_wide (FN_ID BIGINT NOT NULL PRIMARY KEY, FN_KVL_ID BIGINT, "
            "FN_XMLB_ID INT, FN_CSFZ_ID BIGINT, FN_DW_ID BIGINT, FN_YDY_ID BIGINT, "
            "FC_YDY_BH VARCHAR(20), FC_YDY_XM VARCHAR(100), FC_DW_MC VARCHAR(100), FN_FZ_BH INT, "
            "FN_BSLS INT, FC_BS_CJ VARCHAR(30), FD_BSCJ DECIMAL(15,3), FN_BS_FS DECIMAL(10,2), "
            "FN_BS_JF DECIMAL(10,2), FN_YDY_SG DECIMAL(6,2), FD_YDY_CSR DATE, FD_BSSJ DATETIME, "
            "FC_JLMC VARCHAR(100), FC_BZ VARCHAR(255)) DEFAULT CHARSET=utf8mb4")))
        return false;
    // The INSERT names no columns, so each row must give all 20 values in declaration order. NULL
    // goes in unquoted, which is why the quotes for FC_JLMC and FC_BZ sit in the replacement text
    // rather than the template. FC_JLMC is set on every seventh row, and FC_BZ is NULL on every
    // third.
    return insertRows(db, QStringLiteral("INSERT INTO bench_wide VALUES "), rows, [](int i) {
        const QString name =
            QString(Surnames[i % 10]) + Given[(i / 10) % 10] + Given[(i / 100) % 10];
        return QStringLiteral("(%1,1,1,%2,%3,%1,'%4','%5','第%3代表队',%6,%7,'%8',%8,%9,%10,"
                              "%11,'%12','%13 %14:%15:00',%16,%17)")
            .arg(i)
            .arg(i % Groups + 1)
            .arg(i % Units + 1)
            .arg(i % 10000, 4, 10, QChar(u'0'))
            .arg(name)
            .arg(i % 8 + 1)
            .arg(i % 8 + 1)
            .arg(10.0 + (i % 5000) / 100.0, 0, 'f', 2)
            .arg((i % 100) / 10.0, 0, 'f', 2)
            .arg(double(i % 9), 0, 'f', 2)
            .arg(1.5 + (i % 50) / 100.0, 0, 'f', 2)
            .arg(QStringLiteral("20%1-%2-%3")
                     .arg(i % 10 + 5, 2, 10, QChar(u'0'))
                     .arg(i % 12 + 1, 2, 10, QChar(u'0'))
                     .arg(i % 28 + 1, 2, 10, QChar(u'0')))
            .arg(QStringLiteral("2026-05-%1").arg(i % 28 + 1, 2, 10, QChar(u'0')))
            .arg(i % 24, 2, 10, QChar(u'0'))
            .arg(i % 60, 2, 10, QChar(u'0'))
            .arg(i % 7 == 0 ? QStringLiteral("'破纪录'") : QStringLiteral("NULL"))
            .arg(i % 3 == 0 ? QStringLiteral("NULL")
                            : QStringLiteral("'第%1组第%2道'").arg(i % 40).arg(i % 8));
    });
}

QString wideQuery()
{
    return QStringLiteral("SELECT * FROM bench_wide");
}
