// Connecting the MySQL service with the parameters of a real store file, as the start-up does:
// the messages shown, the connection flag, and what a refused connection leaves.

#include "ADOConInterfaceRealization.h"
#include "CommonInterfaceRealization.h"
#include "UniIterfaceRealization.h"
#include "dataset.h"
#include "dialogs.h"
#include "jetstore.h"
#include "jetwriter.h"
#include "testdb.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>

// Tests how the MySQL service connects using the parameters read from a settings store, the same
// way start-up does. Each parametrized case edits a copy of the good parameters and writes them,
// scrambled by the common service, into System/cfgdesk.DAT in a temporary folder. It then opens
// that store through the ADO service and calls ConnUni. The checks cover the returned flag,
// GetIFConn, the dialog texts recorded by ScriptedDialogs, and whether a query runs. The fixture
// frees both services in its destructor, so every test starts from unconnected services. This
// operator lets gtest print QStrings in failure output.
std::ostream &operator<<(std::ostream &os, const QString &s)
{
    return os << s.toStdString();
}

namespace {

using kvl::ComPtr;

// These are the exact dialog texts the cases expect. ConnectFailed appears when readable
// parameters still give no connection. ParamsWrong appears only when the store is not open or has
// no settings table.
const QString ConnectFailed = QStringLiteral("连接数据失败！");
const QString ParamsWrong =
    QStringLiteral("数据库连接参数不对，请在数据库管理功能中设置数据库连接参数！");

// These are the row keys of the settings table. A key must match exactly: the key_not_exact case
// adds a trailing blank, and the row is then not found.
const QString Server = QStringLiteral("库参数服务器");
const QString User = QStringLiteral("库参数用户名");
const QString Password = QStringLiteral("库参数用户密码");
const QString Database = QStringLiteral("库参数数据库名");
const QString Port = QStringLiteral("库参数端口");

using Plain = std::map<QString, QString>; // key -> plain value

// Each value is one row of the parametrized table. connected is the expected result of both
// ConnUni and GetIFConn, and messages is the list of dialog texts in the order they were shown.
struct ConnectCase
{
    const char *name;
    std::function<void(Plain &)> change; // applied to the good parameters
    bool connected;
    QStringList messages;
};

// gtest prints a failing parametrized case by its name.
std::ostream &operator<<(std::ostream &os, const ConnectCase &c)
{
    return os << c.name;
}

// A program folder whose System/cfgdesk.DAT holds the fixture database's parameters,
// scrambled as the system stores them, and the three services as the program body makes them.
class ConnUniTest : public testing::TestWithParam<ConnectCase>
{
protected:
    // One fresh database serves the whole suite, and its settings are the good parameters.
    static void SetUpTestSuite()
    {
        s_settings = kvltest::TestDb::freshDatabase(QStringLiteral("kvl_unidata_connect"));
    }

    // The System folder path, with a trailing slash, goes to the common service as string 2.
    // storePath puts cfgdesk.DAT in that same folder.
    ConnUniTest()
        : com(new kvl::TCommonData(kvl::CommonSettings::builtIn())), ado(new kvl::TADOData),
          uni(new kvl::TUniData)
    {
        QDir(m_dir.path()).mkdir(QStringLiteral("System"));
        com->Setstring(keep(m_dir.filePath(QStringLiteral("System")) + u'/'), 2);
    }
    // The body runs before the members are destroyed, so both services are freed before m_dir
    // deletes the folder.
    ~ConnUniTest() override
    {
        ado->ADOFree();
        uni->UniFree();
        kvl::HoldServices(nullptr, nullptr, nullptr);
    }

    // The port is stored as decimal text, like every other value in the store.
    static Plain goodParams()
    {
        return {{Server, s_settings.host},
                {User, s_settings.user},
                {Password, s_settings.password},
                {Database, s_settings.database},
                {Port, QString::number(s_settings.port)}};
    }

    // Writes the store with each value scrambled by its key's kind; `padded` puts blanks
    // around the stored texts, which the reader trims.
    void writeStore(const Plain &plain, bool padded = false)
    {
        QList<std::pair<QString, QString>> rows;
        // An extra row under a key that is not a connection parameter comes before the parameter
        // rows.
        rows.append({QStringLiteral("其他设置"), QStringLiteral("x")});
        for (const auto &[key, value] : plain) {
            // Password is scrambled as kind 2 and every other key as kind 1.
            const int kind = key == Password ? 2 : 1;
            // The scrambled text the service returns is copied into a QString straight away.
            QString stored = QString::fromUtf16(com->StrToMStr(keep(value), kind));
            if (padded)
                stored = QStringLiteral("  ") + stored + QStringLiteral(" ");
            rows.append({key, stored});
        }
        kvl::jet::writeDatabase(storePath(), {kvl::jet::settingsTable(rows)});
    }

    QString storePath() const { return m_dir.filePath(QStringLiteral("System/cfgdesk.DAT")); }

    bool openStore() { return kvl::ConnMDB(com.get(), ado.get()); }
    bool connUni() { return kvl::ConnUni(com.get(), uni.get(), ado.get()); }

    // The string is kept in a deque so the pointer handed to the service stays valid for the
    // fixture's lifetime, since push_back on a deque never moves the earlier elements.
    const char16_t *keep(const QString &s)
    {
        m_keep.push_back(s);
        return reinterpret_cast<const char16_t *>(m_keep.back().utf16());
    }

    static kvltest::DbSettings s_settings;
    kvl::ScriptedDialogs dialogs;
    ComPtr<kvl::ComIF> com;
    ComPtr<kvl::ADODataIF> ado;
    ComPtr<kvl::UniDataIF> uni;

private:
    QTemporaryDir m_dir;
    std::deque<QString> m_keep;
};

kvltest::DbSettings ConnUniTest::s_settings;

TEST_P(ConnUniTest, ConnectsOrSaysWhyNot)
{
    const ConnectCase &c = GetParam();
    Plain plain = goodParams();
    c.change(plain);
    writeStore(plain);
    ASSERT_TRUE(openStore());
    // The dialogs are cleared after opening the store, so only the messages from ConnUni are
    // compared.
    dialogs.clear();

    EXPECT_EQ(connUni(), c.connected);
    EXPECT_EQ(uni->GetIFConn(), c.connected);
    EXPECT_EQ(dialogs.texts(), c.messages);
    for (const auto &shown : dialogs.shown) {
        EXPECT_EQ(shown.caption, QStringLiteral("提示"));
        EXPECT_FALSE(shown.text.contains(s_settings.password)); // never shows the password
    }
    kvl::DataSet ds;
    // GetDATA fails on an unconnected service, so its result must equal the expected connection
    // flag.
    EXPECT_EQ(uni->GetDATA(u"SELECT DATABASE() AS db", &ds), c.connected);
    if (c.connected) {
        EXPECT_EQ(ds.field(QStringLiteral("db")).asString(), s_settings.database);
    }
}

// A bad password, user, database or port (including the texts 33o6, 0, 70000 and a fractional
// port) leads to ConnectFailed. A missing password or port row, or a blank server or database,
// fails with no message at all.
const ConnectCase connectCases[] = {
    {"good", [](Plain &) {}, true, {}},
    {"wrong_password",
     [](Plain &p) { p[Password] += QStringLiteral("x"); },
     false,
     {ConnectFailed}},
    {"wrong_user", [](Plain &p) { p[User] = QStringLiteral("nobody"); }, false, {ConnectFailed}},
    {"wrong_database",
     [](Plain &p) { p[Database] = QStringLiteral("no_such_db"); },
     false,
     {ConnectFailed}},
    {"server_down", [](Plain &p) { p[Port] = QStringLiteral("1"); }, false, {ConnectFailed}},
    {"port_not_a_number",
     [](Plain &p) { p[Port] = QStringLiteral("33o6"); },
     false,
     {ConnectFailed}},
    {"port_zero", [](Plain &p) { p[Port] = QStringLiteral("0"); }, false, {ConnectFailed}},
    {"port_out_of_range",
     [](Plain &p) { p[Port] = QStringLiteral("70000"); },
     false,
     {ConnectFailed}},
    {"port_with_fraction",
     [](Plain &p) { p[Port] += QStringLiteral(".5"); },
     false,
     {ConnectFailed}},
    {"no_password_row", [](Plain &p) { p.erase(Password); }, false, {}},
    {"no_port_row", [](Plain &p) { p.erase(Port); }, false, {}},
    {"blank_server", [](Plain &p) { p[Server] = QString(); }, false, {}},
    {"blank_database", [](Plain &p) { p[Database] = QString(); }, false, {}},
    {"key_not_exact", [](Plain &p) { p[Port + u' '] = p[Port], p.erase(Port); }, false, {}},
    {"chinese_password_refused",
     [](Plain &p) { p[Password] = QStringLiteral("密码'\\\""); },
     false,
     {ConnectFailed}},
};

// Case names become test names, so each name must be unique and usable as a gtest identifier.
INSTANTIATE_TEST_SUITE_P(Store, ConnUniTest, testing::ValuesIn(connectCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ConnUniTest, StoredTextsAreTrimmedBeforeUnscrambling)
{
    writeStore(goodParams(), true);
    ASSERT_TRUE(openStore());
    EXPECT_TRUE(connUni());
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(ConnUniTest, StoreNotOpenAsksForTheParameters)
{
    writeStore(goodParams());
    dialogs.clear();
    EXPECT_FALSE(connUni()); // ConnMDB never ran
    EXPECT_FALSE(uni->GetIFConn());
    EXPECT_EQ(dialogs.texts(), QStringList{ParamsWrong});
}

TEST_F(ConnUniTest, StoreWithoutSettingsTableAsksForTheParameters)
{
    kvl::jet::Table other = kvl::jet::settingsTable({{Server, QStringLiteral("x")}});
    other.name = QStringLiteral("XTCS_OLD");
    kvl::jet::writeDatabase(storePath(), {other});
    ASSERT_TRUE(openStore());
    dialogs.clear();
    EXPECT_FALSE(connUni()); // the store rejects the query: no parameters, never a crash
    EXPECT_FALSE(uni->GetIFConn());
    EXPECT_EQ(dialogs.texts(), QStringList{ParamsWrong});
}

TEST_F(ConnUniTest, RefusedThenGoodStore)
{
    Plain bad = goodParams();
    bad[Password] += QStringLiteral("x");
    writeStore(bad);
    ASSERT_TRUE(openStore());
    EXPECT_FALSE(connUni());
    // The ADO service is freed so that openStore can open the rewritten store again.
    ado->ADOFree();
    writeStore(goodParams());
    ASSERT_TRUE(openStore());
    dialogs.clear();
    EXPECT_TRUE(connUni());
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_GT(uni->GetUUID(), 0);
}

TEST_F(ConnUniTest, ParametersOfAnEarlierStoreDoNotLinger)
{
    writeStore(goodParams());
    ASSERT_TRUE(openStore());
    ASSERT_TRUE(connUni());
    // Both services are freed before the second store is read, so any parameter that lingered
    // would have to survive UniFree.
    uni->UniFree();
    ado->ADOFree();
    Plain partial = goodParams();
    partial.erase(Password);
    writeStore(partial);
    ASSERT_TRUE(openStore());
    EXPECT_FALSE(connUni());
    EXPECT_FALSE(uni->GetIFConn());
}

} // namespace
