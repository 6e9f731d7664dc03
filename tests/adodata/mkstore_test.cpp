/*
 * Tests the store-building tool by launching it as a child process and reading the cfgdesk.DAT it
 * writes back through the StoreTest fixture's store connection. It also tests the tool's line
 * parser and its key-to-kind table directly in process. MkStore swaps the fixture's common
 * services for ones loaded from the program folder's settings. readBack then connects, selects
 * every XTCS row and unscrambles each value by its key's kind. The refusal cases are parameterised
 * by BadCall. Each one checks exit code 1, a message naming the bad input, and that no store file
 * was left behind.
 */
#include "storefixture.h"

#include "dataset.h"
#include "storesettings.h"

#include <QFile>
#include <QProcess>

using namespace kvltest;

// kvl-mkstore run as a program, its stores read back through the store service.
namespace {

// Outcome of one tool run.
struct ToolRun
{
    // Stays -1 unless the process exited normally, so a crash fails tests expecting 0 or 1.
    int exitCode = -1;
    QString err;
};

// Each test builds its store at storePath() inside the fixture's temporary System folder, then
// inspects it.
class MkStore : public StoreTest
{
protected:
    MkStore()
    {
        // unscramble with the keys the tool uses: those of the program folder it runs in
        const QString app = qEnvironmentVariable("KVL_APP_DIR");
        // Replaces the services the base constructor built from built-in settings, so MStrToStr
        // and uncrypMDB use the same settings file as the tool.
        com = kvl::ComPtr<kvl::ComIF>(new kvl::TCommonData(
            kvl::CommonSettings::load(app + QStringLiteral("/System/kvlsys.ini"))));
        // The base constructor set the System folder on the old services; without setting it
        // again, the new ones would not point at the temporary folder.
        setSystemFolder(systemFolder());
    }

    // Runs the tool with args, feeds input on standard input, and returns its exit code and
    // standard error.
    ToolRun mkstore(const QStringList &args, const QByteArray &input = {})
    {
        QProcess p;
        p.start(qEnvironmentVariable("KVL_APP_DIR") + QStringLiteral("/kvl-mkstore"), args);
        EXPECT_TRUE(p.waitForStarted());
        // Closing the write channel right after writing gives a tool that reads standard input an
        // end of input, instead of leaving it waiting until the 60 second limit.
        p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        // A crash or kill reports -1 rather than the meaningless exit code of an abnormal exit.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardError())};
    }

    // Every row of the store: key and value as the readers see them after MStrToStr.
    Pairs readBack()
    {
        // Rows keep the table's order, so tests compare ordered lists.
        Pairs out;
        // A failed connection yields an empty list, so the comparison fails instead of the test
        // stopping.
        if (!connect())
            return out;
        kvl::DataSet ds;
        // t() keeps the query text alive in the fixture for as long as the pointer is used.
        if (!ado->GetDATA(t(QStringLiteral("select * from XTCS")), &ds))
            return out;
        for (qsizetype r = 0; r < ds.rowCountAll(); ++r) {
            const QString key = ds.valueAt(r, 0).toString();
            QString value = ds.valueAt(r, 1).toString();
            // Keys outside the settings table, including a known key with a trailing blank, give
            // no kind and keep their stored value. Known keys have the trimmed stored text
            // unscrambled with kind 1 or 2.
            if (const auto kind = kvl::scrambleKind(key))
                value = QString::fromUtf16(com->MStrToStr(t(value.trimmed()), *kind));
            out.append({key, value});
        }
        return out;
    }
};

// The password holds a blank and non-ASCII characters, to show both survive scrambling and
// unscrambling.
const Pairs AllSix{{QStringLiteral("库参数服务器"), QStringLiteral("127.0.0.1")},
                   {QStringLiteral("库参数用户名"), QStringLiteral("kvl")},
                   {QStringLiteral("库参数用户密码"), QStringLiteral("s3cret 密码")},
                   {QStringLiteral("库参数数据库名"), QStringLiteral("kvl_meet")},
                   {QStringLiteral("库参数端口"), QStringLiteral("3307")},
                   {QStringLiteral("库参数单位ID"), QStringLiteral("1001")}};

// Each named option writes one row, and the rows come back in this order.
TEST_F(MkStore, NamedOptionsWriteTheSixSettings)
{
    const ToolRun r = mkstore(
        {QStringLiteral("--server"), QStringLiteral("127.0.0.1"), QStringLiteral("--user"),
         QStringLiteral("kvl"), QStringLiteral("--password"), QStringLiteral("s3cret 密码"),
         QStringLiteral("--database"), QStringLiteral("kvl_meet"), QStringLiteral("--port"),
         QStringLiteral("3307"), QStringLiteral("--unit-id"), QStringLiteral("1001"), storePath()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readBack(), AllSix);
}

TEST_F(MkStore, SettingsFromStandardInputKeepTheirOrder)
{
    // A comment line and a blank line come first, and the tool must skip both.
    QByteArray lines("# demo store\n\n");
    // Settings are fed in reverse table order, so matching the reversed list proves rows follow
    // input order, not table order.
    for (auto it = AllSix.crbegin(); it != AllSix.crend(); ++it)
        lines += (it->first + u'=' + it->second + u'\n').toUtf8();
    const ToolRun r = mkstore({QStringLiteral("--from"), QStringLiteral("-"), storePath()}, lines);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    Pairs reversed(AllSix.crbegin(), AllSix.crend());
    EXPECT_EQ(readBack(), reversed);
}

// --set splits at the first '=', so the known key keeps "33=06" as its value. --raw stores values
// unscrambled, even for unknown keys or keys with trailing blanks.
TEST_F(MkStore, RawRowsAreStoredAsGiven)
{
    const ToolRun r =
        mkstore({QStringLiteral("--set"), QStringLiteral("库参数端口=33=06"),
                 QStringLiteral("--raw"), QStringLiteral("其他=plain=text"),
                 QStringLiteral("--raw"), QStringLiteral("库参数服务器 =as is"), storePath()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readBack(), (Pairs{{QStringLiteral("库参数端口"), QStringLiteral("33=06")},
                                 {QStringLiteral("其他"), QStringLiteral("plain=text")},
                                 {QStringLiteral("库参数服务器 "), QStringLiteral("as is")}}));
}

// A closed store cannot be opened: connecting fails and exactly one dialog message is recorded.
// Only after uncrypMDB does the single --server row read back.
TEST_F(MkStore, ClosedStoreOpensOnlyAfterUncrypMDB)
{
    const ToolRun r = mkstore({QStringLiteral("--closed"), QStringLiteral("--server"),
                               QStringLiteral("db.local"), storePath()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(connect());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("连接系统配置文件失败！")});
    com->uncrypMDB(t(storePath()));
    EXPECT_EQ(readBack(), (Pairs{{QStringLiteral("库参数服务器"), QStringLiteral("db.local")}}));
}

// One invalid invocation; name becomes the test name suffix.
struct BadCall
{
    const char *name;
    QStringList args; // "@" stands for the store path
    QByteArray input;
    // Text that must appear in the tool's standard error.
    const char *mentions;
};

class MkStoreRefuses : public MkStore, public testing::WithParamInterface<BadCall>
{
};

TEST_P(MkStoreRefuses, ExitsWithAMessageAndWritesNothing)
{
    QStringList args = GetParam().args;
    // Substitutes the fixture's own store path; the NoFile case has no "@" and so passes no file
    // at all.
    args.replaceInStrings(QStringLiteral("@"), storePath());
    const ToolRun r = mkstore(args, GetParam().input);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(GetParam().mentions))) << r.err.toStdString();
    // The tool must refuse before creating the store, leaving no partial file.
    EXPECT_FALSE(QFile::exists(storePath()));
}

// BadLineOnInput expects "-:2", the standard input name and the line number of the broken line.
// ValueTooLong passes a 256-character value.
INSTANTIATE_TEST_SUITE_P(
    Tool, MkStoreRefuses,
    testing::Values(
        BadCall{"UnknownKeyToScramble",
                {QStringLiteral("--set"), QStringLiteral("别的=1"), QStringLiteral("@")},
                {},
                "别的"},
        BadCall{"NoEquals",
                {QStringLiteral("--raw"), QStringLiteral("novalue"), QStringLiteral("@")},
                {},
                "novalue"},
        BadCall{"EmptyKey",
                {QStringLiteral("--set"), QStringLiteral("=v"), QStringLiteral("@")},
                {},
                "=v"},
        BadCall{"NoFile", {QStringLiteral("--server"), QStringLiteral("x")}, {}, "FILE"},
        BadCall{"BadLineOnInput",
                {QStringLiteral("--from"), QStringLiteral("-"), QStringLiteral("@")},
                "库参数端口=1\nbroken line\n",
                "-:2"},
        BadCall{
            "MissingSettingsFile",
            {QStringLiteral("--from"), QStringLiteral("/nonexistent/x.txt"), QStringLiteral("@")},
            {},
            "/nonexistent/x.txt"},
        BadCall{"ValueTooLong",
                {QStringLiteral("--raw"), QStringLiteral("k=") + QString(256, u'x'),
                 QStringLiteral("@")},
                {},
                "XMNR"}),
    [](const auto &info) { return std::string(info.param.name); });

struct Parse
{
    const char *name;
    QString text;
    bool ok;
    QString key;
    QString value;
};

class ParseSetting : public testing::TestWithParam<Parse>
{
};

// parseSetting yields no value when there is no '=' or the key is empty. Otherwise it splits at
// the first '=' without trimming, e.g. "a==b=" gives key "a" and value "=b=".
TEST_P(ParseSetting, SplitsAtTheFirstEquals)
{
    const auto s = kvl::parseSetting(GetParam().text, true);
    // ASSERT stops the case before s is dereferenced when it is absent.
    ASSERT_EQ(s.has_value(), GetParam().ok);
    if (s) {
        EXPECT_EQ(s->key, GetParam().key);
        EXPECT_EQ(s->value, GetParam().value);
    }
}

INSTANTIATE_TEST_SUITE_P(Tool, ParseSetting,
                         testing::Values(Parse{"Plain", QStringLiteral("a=b"), true,
                                               QStringLiteral("a"), QStringLiteral("b")},
                                         Parse{"EmptyValue", QStringLiteral("a="), true,
                                               QStringLiteral("a"), QString()},
                                         Parse{"EqualsInValue", QStringLiteral("a==b="), true,
                                               QStringLiteral("a"), QStringLiteral("=b=")},
                                         Parse{"BlanksKept", QStringLiteral(" a = b "), true,
                                               QStringLiteral(" a "), QStringLiteral(" b ")},
                                         Parse{"NoEquals", QStringLiteral("ab"), false, {}, {}},
                                         Parse{"NoKey", QStringLiteral("=b"), false, {}, {}}),
                         [](const auto &info) { return std::string(info.param.name); });

// Matching is exact: a trailing blank, lower-case "id" or an empty key give no kind.
TEST(ScrambleKind, FollowsTheSettingsTable)
{
    const QList<std::pair<QString, std::optional<int>>> cases{
        {QStringLiteral("库参数服务器"), 1},
        {QStringLiteral("库参数用户名"), 1},
        {QStringLiteral("库参数用户密码"), 2},
        {QStringLiteral("库参数数据库名"), 1},
        {QStringLiteral("库参数端口"), 1},
        {QStringLiteral("库参数单位ID"), 2},
        {QStringLiteral("库参数端口 "), std::nullopt},
        {QStringLiteral("库参数单位id"), std::nullopt},
        {QString(), std::nullopt}};
    for (const auto &[key, kind] : cases)
        EXPECT_EQ(kvl::scrambleKind(key), kind) << key.toStdString();
}

} // namespace
