/*
 * Writes Jet store files with writeDatabase or buildDatabase and reads them back three ways:
 * mdbtools' mdb-export and mdb-sql, run as child processes whose paths come from the
 * KVL_MDB_EXPORT and KVL_MDB_SQL environment variables, and MdbReader. The run helper feeds
 * standard input, waits and records a failure on a nonzero exit; exportTable and mdbSql split the
 * printed output on ASCII control characters used as separators. The StoreFile suite writes a
 * settings table from key/value pairs in SetUp and checks that each reader sees the same rows; the
 * remaining tests cover typed columns, dates, memos, a second table, rejected statements, files
 * that must not open and table sets the writer must refuse.
 */
#include "jeterror.h"
#include "jetheader.h"
#include "jetstore.h"
#include "jetwriter.h"
#include "mdbreader.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kvl::jet;

// Store files made by the writer, read back by mdbtools' own programs (mdb-export, mdb-sql)
// and by our reader on libmdb.
namespace {

using Pairs = QList<std::pair<QString, QString>>;

// Control characters serve as field, row and NULL separators so the AwkwardCharacters values,
// holding commas, semicolons, bars and quotes, come through the split whole.
constexpr char FieldSep = '\x1f';
constexpr char RowSep = '\x1e';
constexpr char NullMark = '\x1a';

QString run(const char *programEnv, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    // The program path comes from the named environment variable; when it is unset the start fails
    // and the expectation prints the variable's name.
    p.start(qEnvironmentVariable(programEnv), args);
    EXPECT_TRUE(p.waitForStarted()) << programEnv;
    p.write(input);
    // Closing standard input lets a program that reads its input to the end, as mdb-sql reads its
    // statement, finish instead of waiting for more.
    p.closeWriteChannel();
    // Up to 60 seconds, for the largest stores; a failed wait or exit code is recorded, but the
    // output is still returned and parsed so the later checks report what came back.
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QList<QStringList> splitRows(const QString &out)
{
    QList<QStringList> rows;
    // Skipping empty parts drops any empty piece, such as one after a trailing row separator, so
    // each element is a real row.
    for (const QString &line : out.split(QChar(RowSep), Qt::SkipEmptyParts))
        rows.append(line.split(QChar(FieldSep)));
    return rows;
}

// All rows of a table as mdb-export prints them, NULL as the null mark, header first.
QList<QStringList> exportTable(const QString &path, const QString &table)
{
    // The field, row and NULL texts are set to the three separators above, so NULL comes back as a
    // field holding NullMark.
    return splitRows(
        run("KVL_MDB_EXPORT", {QStringLiteral("-Q"), QStringLiteral("-d"), QString(QChar(FieldSep)),
                               QStringLiteral("-R"), QString(QChar(RowSep)), QStringLiteral("-0"),
                               QString(QChar(NullMark)), path, table}));
}

QList<QStringList> mdbSql(const QString &path, const QString &statement)
{
    // The statement goes in on standard input with a trailing newline; rows come back one per line
    // with fields split on FieldSep.
    const QString out = run("KVL_MDB_SQL",
                            {QStringLiteral("-P"), QStringLiteral("-H"), QStringLiteral("-F"),
                             QStringLiteral("-d"), QString(QChar(FieldSep)), path},
                            (statement + QLatin1Char('\n')).toUtf8());
    QList<QStringList> rows;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        rows.append(line.split(QChar(FieldSep)));
    return rows;
}

struct Contents
{
    const char *name;
    Pairs pairs;
};

// n pairs whose keys all start with the prefix the LIKE queries select, each value a row number
// and colon followed by width copies of one Chinese character; manyRows(2, 3) gives keys ending in
// 0 and 1 and values "0:" and "1:" each followed by three of that character.
Pairs manyRows(int n, int width)
{
    Pairs p;
    for (int i = 0; i < n; ++i)
        p.append({QStringLiteral("库参数%1").arg(i),
                  QStringLiteral("%1:").arg(i) + QString(width, QChar(u'值'))});
    return p;
}

std::vector<Contents> contents()
{
    // Each set aims at one risk: Blanks has leading and trailing spaces, an empty value and a
    // blank key; LongTexts fills the text limit with one-byte and two-byte characters;
    // AwkwardCharacters mixes separators, a leading U+FEFF and accented Latin; Empty writes no
    // rows; the last two grow the table past one data page, by many short rows or by fewer long
    // ones.
    return {
        {"Settings",
         {{QStringLiteral("库参数服务器"), QStringLiteral("t3JH2w==")},
          {QStringLiteral("库参数端口"), QStringLiteral("cX0=")},
          {QStringLiteral("其他"), QStringLiteral("x")}}},
        {"Blanks",
         {{QStringLiteral("库参数服务器 "), QStringLiteral("  padded  ")},
          {QStringLiteral("库参数空"), QString("")},
          {QStringLiteral(" "), QStringLiteral("   ")}}},
        {"LongTexts",
         {{QString(MaxTextChars, u'k'), QString(MaxTextChars, QChar(u'长'))},
          {QStringLiteral("库参数长") + QString(MaxTextChars - 4, u'x'),
           QString(MaxTextChars, u'v')}}},
        {"AwkwardCharacters",
         {{QStringLiteral("quote'\"key"), QStringLiteral("a,b;c|d")},
          {QStringLiteral("库参数一"), QStringLiteral("一二三abc")},
          {QStringLiteral("bom"), QStringLiteral("\uFEFFtext")},
          {QStringLiteral("latin"), QStringLiteral("Ünïcødé ĀĒ")}}},
        {"Empty", {}},
        {"ManyPages", manyRows(600, 40)},
        {"ManyFullRows", manyRows(40, 250)},
    };
}

class StoreFile : public ::testing::TestWithParam<Contents>
{
protected:
    // Each parameter gets a fresh temporary directory, removed with the fixture, so no case reads
    // a file another case wrote.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("cfgdesk.DAT"));
        writeDatabase(m_path, {settingsTable(GetParam().pairs)});
    }

    QTemporaryDir m_dir;
    QString m_path;
};

TEST_P(StoreFile, MdbExportReadsEveryRow)
{
    const auto rows = exportTable(m_path, QStringLiteral("XTCS"));
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first(), (QStringList{QStringLiteral("XMBT"), QStringLiteral("XMNR")}));
    // One row more than the pairs, for the header; ASSERT stops the test here so the per-row
    // comparisons never index past the end when a reader drops rows.
    ASSERT_EQ(rows.size() - 1, GetParam().pairs.size());
    for (qsizetype i = 0; i < GetParam().pairs.size(); ++i) {
        const auto &[key, value] = GetParam().pairs[i];
        // mdbtools reports an empty text like NULL
        const QString shown = value.isEmpty() ? QString(QChar(NullMark)) : value;
        EXPECT_EQ(rows[i + 1], (QStringList{key, shown})) << i;
    }
}

TEST_P(StoreFile, MdbSqlSelectsByLike)
{
    QList<QStringList> expected;
    // Only pairs whose key starts with the prefix are expected, in the order written; keys such as
    // the blank one or 其他 must be filtered out by LIKE.
    for (const auto &[key, value] : GetParam().pairs)
        if (key.startsWith(QStringLiteral("库参数")))
            expected.append({key, value});
    // mdb-sql prints each row on a line; rows with a line break inside are not in these tables.
    EXPECT_EQ(mdbSql(m_path, QStringLiteral("select * from XTCS where XMBT like '库参数%'")),
              expected);
}

TEST_P(StoreFile, OurReaderSelectsByLike)
{
    QString error;
    // open gives a null reader and fills error on failure; the message is printed when the
    // assertion fails.
    auto reader = MdbReader::open(m_path, &error);
    ASSERT_TRUE(reader) << error.toStdString();
    const QueryResult r =
        reader->select(QStringLiteral("select * from XTCS where XMBT like '库参数%'"));
    ASSERT_EQ(r.columns.size(), 2);
    EXPECT_EQ(r.columns[0].name, QStringLiteral("XMBT"));
    EXPECT_EQ(r.columns[1].name, QStringLiteral("XMNR"));
    EXPECT_EQ(r.columns[0].type, ResultType::Text);
    // The value column reports MaxTextChars as its size, the same limit the LongTexts set fills.
    EXPECT_EQ(r.columns[1].size, MaxTextChars);
    QList<QVariantList> expected;
    for (const auto &[key, value] : GetParam().pairs)
        if (key.startsWith(QStringLiteral("库参数")))
            expected.append({key, value});
    EXPECT_EQ(r.rows, expected);
}

INSTANTIATE_TEST_SUITE_P(Jet, StoreFile, ::testing::ValuesIn(contents()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(StoreFile, ManyRowsSpanSeveralDataPages)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.DAT"));
    writeDatabase(path, {settingsTable(manyRows(600, 40))});
    // catalog page, map page, definition pages and more than one data page
    EXPECT_GT(QFile(path).size(), 6 * PageSize);
    // A size that is not a whole number of PageSize pages would mean a short or padded last page.
    EXPECT_EQ(QFile(path).size() % PageSize, 0);
}

// A usage map of the minimum size covers 512 pages; a longer table needs a longer map.
TEST(StoreFile, TableBeyondTheSmallestUsageMapReadsWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.DAT"));
    // 5000 rows of about 200 wide characters each, enough that the file outgrows 512 pages, as the
    // next check confirms before anything is read.
    const Pairs rows = manyRows(5000, 200);
    writeDatabase(path, {settingsTable(rows)});
    EXPECT_GT(QFile(path).size() / PageSize, 512);
    const auto exported = exportTable(path, QStringLiteral("XTCS"));
    ASSERT_EQ(exported.size(), rows.size() + 1);
    // Comparing the last row, not only the count, shows rows on the pages past the smallest map's
    // reach are read and read in order.
    EXPECT_EQ(exported.last(), (QStringList{rows.last().first, rows.last().second}));
    auto reader = MdbReader::open(path);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->select(QStringLiteral("select * from XTCS")).rows.size(), rows.size());
}

TEST(StoreFile, NullsAndTypedColumnsReachMdbExport)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("typed.mdb"));
    // The second row is all NULL; the third has -1, an empty Text and 0, which mdb-export shows as
    // the number, the NULL mark and the zero.
    Table t{QStringLiteral("Typed"),
            {{QStringLiteral("N"), ColumnType::Long},
             {QStringLiteral("S"), ColumnType::Text, 20},
             {QStringLiteral("I"), ColumnType::Int}},
            {{42, QStringLiteral("x"), -7},
             {QVariant(), QVariant(), QVariant()},
             {-1, QString(""), 0}}};
    // A settings table is written after Typed, so this store has two user tables and both must
    // read.
    writeDatabase(path, {t, settingsTable({{QStringLiteral("k"), QStringLiteral("v")}})});
    const QString n(QChar{NullMark});
    EXPECT_EQ(exportTable(path, QStringLiteral("Typed")),
              (QList<QStringList>{{"N", "S", "I"}, {"42", "x", "-7"}, {n, n, n}, {"-1", n, "0"}}));

    auto reader = MdbReader::open(path);
    ASSERT_TRUE(reader);
    const QueryResult r = reader->select(QStringLiteral("select * from Typed"));
    ASSERT_EQ(r.columns.size(), 3);
    EXPECT_EQ(r.columns[0].type, ResultType::Integer);
    EXPECT_EQ(r.columns[2].type, ResultType::Integer);
    ASSERT_EQ(r.rows.size(), 3);
    // MdbReader gives both integer columns as long long values, and a text value as a QString.
    EXPECT_EQ(r.rows[0], (QVariantList{42LL, QStringLiteral("x"), -7LL}));
    // A NULL comes back as an invalid QVariant, not as zero or an empty text.
    EXPECT_FALSE(r.rows[1][0].isValid());
    EXPECT_EQ(reader->select(QStringLiteral("select * from XTCS")).rows,
              (QList<QVariantList>{{QStringLiteral("k"), QStringLiteral("v")}}));
}

TEST(StoreFile, DatesReachBothReaders)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dates.mdb"));
    const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9));
    // W gets a QDateTime and X a plain number; the half in X must read as noon in both readers.
    Table t{
        QStringLiteral("D"),
        {{QStringLiteral("W"), ColumnType::DateTime}, {QStringLiteral("X"), ColumnType::DateTime}},
        {{when, 45000.5}}};
    writeDatabase(path, {t});
    // -H leaves out the header and -T sets the date format, so the single row compares as plain
    // text.
    const auto rows = splitRows(
        run("KVL_MDB_EXPORT",
            {QStringLiteral("-Q"), QStringLiteral("-H"), QStringLiteral("-T"),
             QStringLiteral("%Y-%m-%d %H:%M:%S"), QStringLiteral("-d"), QString(QChar(FieldSep)),
             QStringLiteral("-R"), QString(QChar(RowSep)), path, QStringLiteral("D")}));
    EXPECT_EQ(rows, (QList<QStringList>{{QStringLiteral("2024-05-06 07:08:09"),
                                         QStringLiteral("2023-03-15 12:00:00")}}));
    auto reader = MdbReader::open(path);
    ASSERT_TRUE(reader);
    const QueryResult r = reader->select(QStringLiteral("select * from D"));
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.columns[0].type, ResultType::DateTime);
    EXPECT_EQ(r.rows[0][0].toDateTime(), when);
    EXPECT_EQ(r.rows[0][1].toDateTime(), QDateTime(QDate(2023, 3, 15), QTime(12, 0)));
}

TEST(StoreFile, MemoTextsLongerThanATextColumnRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("memo.mdb"));
    // The lengths straddle the Text limit: 1900 and 1024 one-byte characters, 1500 wide ones, a
    // short mixed text and an empty one, which mdb-export shows as the NULL mark.
    const QStringList texts{QString(1900, u'a'), QString(1024, u'b'), QString(1500, QChar(u'长')),
                            QStringLiteral("short 中"), QString()};
    Table t{
        QStringLiteral("M"), {{QStringLiteral("K")}, {QStringLiteral("V"), ColumnType::Memo}}, {}};
    for (const QString &text : texts)
        t.rows.append({QString::number(t.rows.size()), text});
    writeDatabase(path, {t});
    const auto rows = exportTable(path, QStringLiteral("M"));
    ASSERT_EQ(rows.size(), texts.size() + 1);
    auto reader = MdbReader::open(path);
    ASSERT_TRUE(reader);
    const QueryResult r = reader->select(QStringLiteral("select * from M"));
    ASSERT_EQ(r.rows.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString shown = texts[i].isEmpty() ? QString(QChar(NullMark)) : texts[i];
        EXPECT_EQ(rows[i + 1][1], shown) << i;
        EXPECT_EQ(r.rows[i][1].toString(), texts[i]) << i;
    }
}

TEST(StoreFile, SecondUserTableReads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("two.mdb"));
    // Table, column and value are all non-Latin, so the catalog must store names beyond ASCII.
    Table other{QStringLiteral("其他表"), {{QStringLiteral("名称")}}, {{QStringLiteral("值")}}};
    // settingsTable({}) goes first with no rows, making 其他表 the second user table of the store.
    writeDatabase(path, {settingsTable({}), other});
    EXPECT_EQ(exportTable(path, QStringLiteral("其他表")),
              (QList<QStringList>{{QStringLiteral("名称")}, {QStringLiteral("值")}}));
}

struct Rejected
{
    const char *name;
    const char *statement;
};

class RejectedStatement : public ::testing::TestWithParam<Rejected>
{
};

TEST_P(RejectedStatement, RaisesAndLeavesTheReaderUsable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cfgdesk.DAT"));
    writeDatabase(path, {settingsTable({{QStringLiteral("库参数端口"), QStringLiteral("x")}})});
    auto reader = MdbReader::open(path);
    ASSERT_TRUE(reader);
    // After each throw the same reader must still answer a good query with the one row, so a
    // refused statement leaves the reader usable.
    EXPECT_THROW(reader->select(QString::fromUtf8(GetParam().statement)), JetError);
    EXPECT_EQ(reader->select(QStringLiteral("select * from XTCS")).rows.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Jet, RejectedStatement,
                         ::testing::Values(Rejected{"MissingTable", "select * from NOPE"},
                                           Rejected{"SyntaxError", "select from where"},
                                           Rejected{"MissingColumn", "select XYZ from XTCS"},
                                           Rejected{"Update", "update XTCS set XMNR = 'a'"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(OpenStore, EmptyResultKeepsItsColumns)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cfgdesk.DAT"));
    writeDatabase(path, {settingsTable({{QStringLiteral("a"), QStringLiteral("b")}})});
    auto reader = MdbReader::open(path);
    ASSERT_TRUE(reader);
    // The column list comes from the table, not from the rows, so a query matching nothing still
    // reports both columns.
    const QueryResult r =
        reader->select(QStringLiteral("select * from XTCS where XMBT like 'zz%'"));
    EXPECT_TRUE(r.rows.isEmpty());
    ASSERT_EQ(r.columns.size(), 2);
    EXPECT_EQ(r.columns[1].name, QStringLiteral("XMNR"));
}

struct BadFile
{
    const char *name;
    QByteArray firstBytes; // replaces the start of a good store; null: no file
    qsizetype keep = -1;   // bytes of the file kept, -1 all
};

class UnopenableStore : public ::testing::TestWithParam<BadFile>
{
};

TEST_P(UnopenableStore, OpenFailsWithAReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cfgdesk.DAT"));
    // A null firstBytes writes no file at all, the Missing case; an empty but non-null one keeps
    // the good store whole and lets keep cut it.
    if (!GetParam().firstBytes.isNull()) {
        QByteArray bytes =
            buildDatabase({settingsTable({{QStringLiteral("k"), QStringLiteral("v")}})});
        // replace overwrites exactly firstBytes.size() bytes at the start, so the file keeps its
        // length unless keep truncates it.
        bytes.replace(0, GetParam().firstBytes.size(), GetParam().firstBytes);
        if (GetParam().keep >= 0)
            bytes.truncate(GetParam().keep);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString error;
    EXPECT_FALSE(MdbReader::open(path, &error));
    // Every failure reason must name the path, so the message tells which file was refused.
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Jet, UnopenableStore,
    ::testing::Values(BadFile{"Missing", QByteArray()},
                      BadFile{"ClosedHeader", QByteArray(16, '\x5a')},
                      BadFile{"ZeroHeader", QByteArray(16, '\0')},
                      BadFile{"EmptyFile", QByteArray(""), 0},
                      BadFile{"OnlyTheDefinitionPage", QByteArray(""), PageSize},
                      BadFile{"OtherEngine", QByteArray("\x00\x01\x00\x00Standard ACE", 16)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(OpenStore, RestoredHeaderOpensAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cfgdesk.DAT"));
    writeDatabase(path, {settingsTable({{QStringLiteral("k"), QStringLiteral("v")}})});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write(QByteArray(16, '\x33'));
    // The write is flushed before opening so the reader sees the damaged header on disk.
    f.flush();
    EXPECT_FALSE(MdbReader::open(path));
    f.seek(0);
    // Writing openFormSignature() over the same 16 bytes makes the file open again, so the
    // signature the reader checks is the one that helper gives.
    f.write(openFormSignature());
    f.close();
    auto reader = MdbReader::open(path);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->select(QStringLiteral("select XMNR from XTCS where XMBT = 'k'")).rows,
              (QList<QVariantList>{{QStringLiteral("v")}}));
}

struct BadTables
{
    const char *name;
    QList<Table> tables;
};

class RefusedDatabase : public ::testing::TestWithParam<BadTables>
{
};

TEST_P(RefusedDatabase, RaisesAndWritesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.mdb"));
    // A refused set must leave no file behind, not even an empty or partial one.
    EXPECT_THROW(writeDatabase(path, GetParam().tables), JetError);
    EXPECT_FALSE(QFile::exists(path));
}

INSTANTIATE_TEST_SUITE_P(
    Jet, RefusedDatabase,
    ::testing::Values(
        BadTables{"CatalogName",
                  {Table{QStringLiteral("msysobjects"), {{QStringLiteral("A")}}, {}}}},
        BadTables{"RepeatedTable", {settingsTable({}), settingsTable({})}},
        BadTables{"NoColumns", {Table{QStringLiteral("T"), {}, {}}}},
        BadTables{"RepeatedColumn",
                  {Table{QStringLiteral("T"), {{QStringLiteral("A")}, {QStringLiteral("a")}}, {}}}},
        BadTables{"ValueTooLong",
                  {settingsTable({{QStringLiteral("k"), QString(MaxTextChars + 1, u'x')}})}},
        BadTables{"BlankName", {Table{QStringLiteral(" "), {{QStringLiteral("A")}}, {}}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WriteDatabase, UnwritablePathRaisesWithTheFileError)
{
    try {
        // The directory does not exist, so the file cannot be created; the JetError must carry the
        // path in its message.
        writeDatabase(QStringLiteral("/nonexistent-dir/x.mdb"), {settingsTable({})});
        FAIL() << "written";
    } catch (const JetError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("/nonexistent-dir/x.mdb")));
    }
}

} // namespace
