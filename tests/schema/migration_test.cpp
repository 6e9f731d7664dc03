// Migration scripts on a database made before them, run with the mariadb client as an operator
// runs them. The athlete number key: the script lists doubled numbers and then changes
// nothing; once they are mended it adds the key; a second run changes nothing. The results
// query's indexes: added or widened, rows kept, a second run changes nothing.

#include "testdb.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

using kvltest::TestDb;

namespace {

// exitCode stays -1 unless the client ends normally within the wait, so a timeout or crash can
// never pass as success.
struct ClientRun
{
    int exitCode = -1;
    QString output;
};

// Pipes the script file into the mariadb command-line client on standard input, as an operator
// would, and collects everything it prints.
ClientRun runMigration(const kvltest::DbSettings &s,
                       const char *script = "db/migrate-athlete-number-key.sql")
{
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The client reads the password from MYSQL_PWD, so it needs no place among the arguments.
    env.insert(QStringLiteral("MYSQL_PWD"), s.password);
    client.setProcessEnvironment(env);
    // Error text and result rows land together in output, which the checks search.
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.setStandardInputFile(kvltest::sourcePath(QString::fromLatin1(script)));
    // --no-defaults ignores option files so only these settings apply; --batch prints plain
    // tab-separated rows, which the report checks match on.
    client.start(QStringLiteral("mariadb"),
                 {QStringLiteral("--no-defaults"), QStringLiteral("--batch"),
                  QStringLiteral("--default-character-set=utf8mb4"), QStringLiteral("-h"), s.host,
                  QStringLiteral("-P"), QString::number(s.port), QStringLiteral("-u"), s.user,
                  s.database});
    ClientRun run;
    if (client.waitForFinished(60000) && client.exitStatus() == QProcess::NormalExit)
        run.exitCode = client.exitCode();
    run.output = QString::fromUtf8(client.readAll());
    return run;
}

// Each .arg replaces the lowest marker left, so the final two-argument call fills %4 and %5. A
// null number becomes SQL NULL and any other is quoted. The name goes between quotes as it is, so
// it must hold no single quote.
QString athlete(int id, qint64 meet, int category, const QString &number, const QString &name)
{
    return QStringLiteral("INSERT INTO kvl_ydyb (FN_ID, FN_KVL_ID, FN_XMLB_ID, FC_YDY_ID, "
                          "FC_YDY_XM) VALUES (%1, %2, %3, %4, '%5')")
        .arg(id)
        .arg(meet)
        .arg(category)
        .arg(number.isNull() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(number), name);
}

// information_schema.statistics holds one row per column of an index, so any row means the key
// exists.
bool hasKey(TestDb &db)
{
    return db.count(QStringLiteral("SELECT COUNT(*) FROM information_schema.statistics WHERE "
                                   "table_schema = DATABASE() AND table_name = 'kvl_ydyb' AND "
                                   "index_name = 'ux_ydyb_number'")) > 0;
}

// The columns of index `index` of `table`, in order, comma-separated; empty when it is missing.
std::string indexColumns(TestDb &db, const char *table, const char *index)
{
    // With no matching index, GROUP_CONCAT still yields one row holding NULL, which value_or turns
    // into the empty text; the emptiness checks cover a result with no row at all.
    const std::vector<kvltest::Row> rows =
        db.query(QStringLiteral("SELECT GROUP_CONCAT(column_name ORDER BY seq_in_index) FROM "
                                "information_schema.statistics WHERE table_schema = DATABASE() AND "
                                "table_name = '%1' AND index_name = '%2'")
                     .arg(QLatin1String(table), QLatin1String(index)));
    return rows.empty() || rows[0].empty() ? std::string()
                                           : rows[0][0].value_or(QString()).toStdString();
}

} // namespace

TEST(ResultIndexes, MigrationAddsAndWidensThemAndKeepsTheRows)
{
    const kvltest::DbSettings s = TestDb::freshDatabase(QStringLiteral("kvl_migration_idx"));
    TestDb db(s.database);
    // A database from before the indexes.
    db.execScript(QStringLiteral(
        "ALTER TABLE kvl_bsfz DROP KEY ix_bsfz_level;"
        "ALTER TABLE kvl_bscj DROP KEY ix_bscj_group, ADD KEY ix_bscj_group (FN_CSFZ_ID);"
        "INSERT INTO kvl_bsfz (FN_ID, FN_KVL_ID, FN_XMLB_ID) VALUES (1, 7, 1);"
        "INSERT INTO kvl_bscj (FN_ID, FN_KVL_ID, FN_XMLB_ID, FN_CSFZ_ID) VALUES (1, 7, 1, 1)"));
    ASSERT_EQ(indexColumns(db, "kvl_bsfz", "ix_bsfz_level"), "");
    ASSERT_EQ(indexColumns(db, "kvl_bscj", "ix_bscj_group"), "FN_CSFZ_ID");
    // The second run must exit 0 and leave the same index columns and row counts, so the script
    // can run again without changing anything.
    for (int run = 0; run < 2; ++run) {
        const ClientRun r = runMigration(s, "db/migrate-result-indexes.sql");
        EXPECT_EQ(r.exitCode, 0) << "run " << run << ": " << r.output.toStdString();
        EXPECT_EQ(indexColumns(db, "kvl_bsfz", "ix_bsfz_level"),
                  "FN_KVL_ID,FN_XMLB_ID,FN_CSJB_ID,FN_XB_ID");
        EXPECT_EQ(indexColumns(db, "kvl_bscj", "ix_bscj_group"), "FN_CSFZ_ID,FN_FZ_BH,FN_BSLS");
        EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM kvl_bsfz")), 1);
        EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM kvl_bscj")), 1);
    }
    // What a new database gets is what the script leaves.
    const kvltest::DbSettings fresh = TestDb::freshDatabase(QStringLiteral("kvl_migration_idx2"));
    // A database made from the schema file must end with the same index columns as the migrated
    // one, so the schema and the script stay in step.
    TestDb made(fresh.database);
    EXPECT_EQ(indexColumns(made, "kvl_bsfz", "ix_bsfz_level"),
              indexColumns(db, "kvl_bsfz", "ix_bsfz_level"));
    EXPECT_EQ(indexColumns(made, "kvl_bscj", "ix_bscj_group"),
              indexColumns(db, "kvl_bscj", "ix_bscj_group"));
}

TEST(AthleteNumberKey, MigrationReportsDoublesThenAddsTheKey)
{
    const kvltest::DbSettings s = TestDb::freshDatabase(QStringLiteral("kvl_migration_test"));
    TestDb db(s.database);
    // A database from before the key.
    db.exec(QStringLiteral("ALTER TABLE kvl_ydyb DROP KEY ux_ydyb_number, DROP COLUMN FC_YDY_HM"));
    ASSERT_FALSE(hasKey(db));
    // Athletes 1 and 2 share meet 7, category 1 and the number 101 once the leading zero is
    // dropped. Athletes 3 and 4 reuse 0101 in another category or meet. Athletes 5 to 8 hold 0, 0,
    // an empty text and NULL, which the expected report treats as no number.
    db.execScript(athlete(1, 7, 1, QStringLiteral("0101"), QStringLiteral("甲")) + ";" +
                  athlete(2, 7, 1, QStringLiteral("101"), QStringLiteral("乙")) + ";" +
                  athlete(3, 7, 2, QStringLiteral("0101"), QStringLiteral("丙")) + ";" +
                  athlete(4, 8, 1, QStringLiteral("0101"), QStringLiteral("丁")) + ";" +
                  athlete(5, 7, 1, QStringLiteral("0"), QStringLiteral("无号一")) + ";" +
                  athlete(6, 7, 1, QStringLiteral("0"), QStringLiteral("无号二")) + ";" +
                  athlete(7, 7, 1, QStringLiteral(""), QStringLiteral("无号三")) + ";" +
                  athlete(8, 7, 1, QString(), QStringLiteral("无号四")));

    // Only 0101 and 101 of meet 7, category 1 are one number twice.
    ClientRun first = runMigration(s);
    EXPECT_NE(first.exitCode, 0) << first.output.toStdString();
    // In --batch output the report row reads meet, category, number without leading zeros, count,
    // ids and names, tab-separated. Exactly one count of 2 shows that the pair holding 0 is not
    // reported, and neither are the other meet and category.
    EXPECT_TRUE(first.output.contains(QStringLiteral("7\t1\t101\t2\t1,2\t甲,乙")))
        << first.output.toStdString();
    EXPECT_EQ(first.output.count(QStringLiteral("\t2\t")), 1) << first.output.toStdString();
    // A refused run leaves all eight rows and no key.
    EXPECT_FALSE(hasKey(db));
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM kvl_ydyb")), 8);

    // Renumbering athlete 2 to 0102 ends the double, so the script adds the key; the second pass
    // must succeed with the key already there.
    db.exec(QStringLiteral("UPDATE kvl_ydyb SET FC_YDY_ID = '0102' WHERE FN_ID = 2"));
    for (int run = 0; run < 2; ++run) {
        ClientRun mended = runMigration(s);
        EXPECT_EQ(mended.exitCode, 0) << mended.output.toStdString();
        EXPECT_TRUE(hasKey(db));
    }
    struct Case
    {
        const char *what;
        int id;
        qint64 meet;
        int category;
        QString number;
        bool stored;
    };
    // With the key in place, 0101 and 101 both collide with athlete 1 in meet 7, category 1. The
    // same numbers elsewhere are free, and 0 or an empty number may repeat even though rows 5 to 7
    // already hold them.
    const Case cases[] = {
        {"the same number", 20, 7, 1, QStringLiteral("0101"), false},
        {"the same number without zeros", 21, 7, 1, QStringLiteral("101"), false},
        {"another category", 22, 7, 2, QStringLiteral("0102"), true},
        {"another meet", 23, 8, 1, QStringLiteral("0102"), true},
        {"no number again", 24, 7, 1, QStringLiteral("0"), true},
        {"an empty number again", 25, 7, 1, QStringLiteral(""), true},
        {"a free number", 26, 7, 1, QStringLiteral("0103"), true},
    };
    for (const Case &c : cases) {
        bool stored = true;
        try {
            // Any exception counts as a refusal.
            db.exec(athlete(c.id, c.meet, c.category, c.number, QStringLiteral("新")));
        } catch (const std::exception &) {
            stored = false;
        }
        EXPECT_EQ(stored, c.stored) << c.what;
    }
    // The key's column stays out of every SELECT * the modules run.
    const std::vector<kvltest::Row> rows =
        db.query(QStringLiteral("SELECT * FROM kvl_ydyb LIMIT 1"));
    ASSERT_FALSE(rows.empty());
    // 25 is the number of columns schema_test.cpp lists for kvl_ydyb.
    EXPECT_EQ(rows[0].size(), 25u);
}
