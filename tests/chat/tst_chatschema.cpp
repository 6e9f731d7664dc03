#include "testdb.h"

#include <gtest/gtest.h>

#include <stdexcept>

using kvltest::TestDb;

namespace {

const char *const kClashPair = "INSERT INTO kvl_mesuser (FN_ID,FC_Group,FC_Name,FC_IP,FN_Port) "
                               "VALUES (12701111,'','甲','127.0.1.11',5050),"
                               "(12701111,'','乙','127.0.11.1',5050)";

// Stations whose addresses run together to one id are both on line; the same station twice
// is still one row.
TEST(PresenceKey, IsTheIdAndTheAddress)
{
    TestDb db(TestDb::freshDatabase(QStringLiteral("chat_schema_key")).database);
    db.exec(QString::fromUtf8(kClashPair));
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM kvl_mesuser")), 2);
    EXPECT_THROW(db.exec(QStringLiteral("INSERT INTO kvl_mesuser (FN_ID,FC_IP) VALUES "
                                        "(12701111,'127.0.1.11')")),
                 std::runtime_error);
}

// A database made with the id alone as the key takes the new key, and the migration can run
// twice.
TEST(PresenceKey, MigrationMendsAnOldTable)
{
    TestDb db(TestDb::freshDatabase(QStringLiteral("chat_schema_migrate")).database);
    db.exec(QStringLiteral("DROP TABLE kvl_mesuser"));
    db.exec(QStringLiteral("CREATE TABLE kvl_mesuser (FN_ID BIGINT NOT NULL, FC_Group "
                           "VARCHAR(100) NULL, FC_Name VARCHAR(100) NULL, FC_IP VARCHAR(45) NULL, "
                           "FN_Port INT NULL, PRIMARY KEY (FN_ID))"));
    db.exec(QStringLiteral("INSERT INTO kvl_mesuser (FN_ID, FC_Name) VALUES (127001, '旧行')"));
    EXPECT_THROW(db.exec(QString::fromUtf8(kClashPair)), std::runtime_error);
    for (int run = 0; run < 2; ++run)
        db.execFile(kvltest::sourcePath(QStringLiteral("db/migrate-mesuser-key.sql")));
    db.exec(QString::fromUtf8(kClashPair));
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM kvl_mesuser")), 3);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT FC_IP FROM kvl_mesuser WHERE FN_ID = 127001")),
              QString());
}

// The demo's chat: the port every station listens on, nobody on line from an earlier run.
TEST(DemoChat, HoldsThePortAndNoPresence)
{
    TestDb db(TestDb::freshDatabase(QStringLiteral("chat_schema_demo"), kvltest::demoSqlFiles())
                  .database);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT lemma FROM kvl_dict WHERE TRIM(category) = "
                                       "'系统参数' AND TRIM(code) = 'kvl_sys_cs@1'")),
              QStringLiteral("5050"));
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM kvl_dict WHERE code = "
                                      "'kvl_sys_cs@1'")),
              1);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM kvl_mesuser")), 0);
    // The two units the demo's two stations sign on as.
    EXPECT_GE(db.count(QStringLiteral("SELECT COUNT(*) FROM kvl_csdwb WHERE FC_CSDW_NAME = "
                                      "'江城市第一中学' AND FC_LOGIN_PW = '123456'")),
              1);
    EXPECT_GE(db.count(QStringLiteral("SELECT COUNT(*) FROM kvl_csdwb WHERE FC_CSDW_NAME = "
                                      "'江城市第二中学' AND FC_LOGIN_PW = 'ez2026'")),
              1);
}

} // namespace
