// What the documents module accepts from listings and settings, and the local folder helpers.

#include "FtpNames.h"
#include "commonsettings.h"
#include "meetdocs_Form.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// One line of an FTP directory listing, paired with the answer isDirectoryLine is expected to give
// for it.
struct LineCase
{
    const char *line;
    bool directory;
};

class DirectoryLines : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(DirectoryLines, AreToldFromFiles)
{
    // The raw line is streamed on failure because a parameterised test's generated name does not
    // show which line failed.
    EXPECT_EQ(meetdocs::isDirectoryLine(QString::fromUtf8(GetParam().line)), GetParam().directory)
        << GetParam().line;
}

// A Unix line counts as a folder only by its leading 'd': a link line ('l') does not, and neither
// does "<DIR>" inside a file's name. Special permission bits such as "drwxrwsrwt" still count.
// MS-DOS lines count as folders by their "<DIR>" column, and an empty line is no folder.
INSTANTIATE_TEST_SUITE_P(
    BothStyles, DirectoryLines,
    ::testing::Values(LineCase{"drwxr-xr-x   2 owner group   4096 Dec 16 13:02 报名", true},
                      LineCase{"-rw-r--r--   1 owner group     12 Dec 16 13:02 x.doc", false},
                      LineCase{"lrwxrwxrwx   1 owner group      3 Dec 16 13:02 link -> a", false},
                      LineCase{"-rw-r--r--   1 owner group     12 Dec 16 13:02 a<DIR>b", false},
                      LineCase{"drwxrwsrwt   2 owner group   4096 Dec 16 13:02 shared", true},
                      LineCase{"12-16-26  01:02PM       <DIR>          a", true},
                      LineCase{"12-16-26  01:02PM                 1234 d.txt", false},
                      LineCase{"", false}));

TEST(ListingPairs, EachLineGoesWithTheNameItEndsWith)
{
    using E = meetdocs::ListedEntry;
    // Turns each ListedEntry into "d:name" or "f:name", so every case compares against one flat
    // list that holds both kind and order.
    const auto pairs = [](const QStringList &details, const QStringList &names) {
        QStringList out;
        for (const E &e : meetdocs::pairListing(details, names))
            out << (e.folder ? QStringLiteral("d:") : QStringLiteral("f:")) + e.name;
        return out;
    };
    // Both prefixes end in a blank, so appending a name gives a complete Unix listing line that
    // ends with that name.
    const QString dir = QStringLiteral("drwxr-xr-x   2 owner group   4096 Dec 16 13:02 ");
    const QString file = QStringLiteral("-rw-r--r--   1 owner group     12 Dec 16 13:02 ");
    // Each case gives a detailed listing, the name-only listing of the same folder and the
    // expected pairs. The result follows the detailed listing's order, and it keeps only lines
    // that end with a listed name. Header lines and "." and ".." are dropped. In "a name that ends
    // another", the line for "a b" also ends with "b", but it pairs with the longer name. A link's
    // line pairs with "link", not with its target. A blank line, a line naming nothing listed and
    // a name with no line are all left out.
    const struct
    {
        const char *shape;
        QStringList details, names, expected;
    } cases[] = {
        {"the same order", {dir + "a", file + "top.txt"}, {"a", "top.txt"}, {"d:a", "f:top.txt"}},
        {"a total line first",
         {QStringLiteral("total 12"), dir + "a", file + "top.txt"},
         {"a", "top.txt"},
         {"d:a", "f:top.txt"}},
        {"a total line and a name 12",
         {QStringLiteral("total 12"), dir + "12", file + "top.txt"},
         {"12", "top.txt"},
         {"d:12", "f:top.txt"}},
        {". and .. listed",
         {dir + ".", dir + "..", dir + "a", file + "top.txt"},
         {"a", "top.txt"},
         {"d:a", "f:top.txt"}},
        {"other orders: the detailed listing's order",
         {file + "top.txt", dir + "b", dir + "a"},
         {"a", "b", "top.txt"},
         {"f:top.txt", "d:b", "d:a"}},
        {"a name that ends another", {dir + "a b", file + "b"}, {"b", "a b"}, {"d:a b", "f:b"}},
        {"a name with blanks", {file + "报名 表.doc"}, {"报名 表.doc"}, {"f:报名 表.doc"}},
        {"a link", {"lrwxrwxrwx   1 owner group 3 Dec 16 13:02 link -> a"}, {"link"}, {"f:link"}},
        {"MS-DOS lines",
         {"12-16-26  01:02PM       <DIR>          a",
          "12-16-26  01:02PM                 1234 d.txt"},
         {"d.txt", "a"},
         {"d:a", "f:d.txt"}},
        {"a line naming nothing listed", {file + "x", QString()}, {"y"}, {}},
        {"a name without a line", {dir + "a"}, {"a", "b"}, {"d:a"}},
    };
    // The shape text names the failing case, since the cases are not separate tests.
    for (const auto &c : cases)
        EXPECT_EQ(pairs(c.details, c.names), c.expected) << c.shape;
}

// isPlainName is expected to accept only a non-empty name that is neither "." nor "..", that holds
// no '/' or '\\', and that holds no control character. That covers C0 controls, DEL (0x7f) and the
// C1 control U+0085. "..." passes because it is neither special name, and blanks and non-Latin
// letters pass too.
TEST(PlainNames, KeepOnlyNamesThatStayInTheirFolder)
{
    const struct
    {
        QString name;
        bool plain;
    } cases[] = {{QStringLiteral("报名表.doc"), true},   {QStringLiteral("a b.txt"), true},
                 {QStringLiteral("..."), true},          {QString(), false},
                 {QStringLiteral("."), false},           {QStringLiteral(".."), false},
                 {QStringLiteral("a/b"), false},         {QStringLiteral("..\\x"), false},
                 {QStringLiteral("/etc"), false},        {QStringLiteral("bad\x01name"), false},
                 {QStringLiteral("line\nbreak"), false}, {QStringLiteral("del\x7f"), false},
                 {QString(QChar(0x85)), false}};
    for (const auto &c : cases)
        EXPECT_EQ(meetdocs::isPlainName(c.name), c.plain) << c.name.toStdString();
}

// charactersOutside is expected to return each character the code page cannot carry, once, in the
// order it first appears. For example "😀a😀국😀" in GBK gives "😀국": the repeated emoji appears once
// and "a" is dropped. U+FFFD and a lone surrogate count as outside even in UTF-8. An unknown code
// page or an empty name gives an empty result.
TEST(CodePages, NameTheCharactersANameCannotCarry)
{
    const struct
    {
        QString name, encoding, outside;
    } cases[] = {
        {QStringLiteral("表情😀.txt"), QStringLiteral("GBK"), QStringLiteral("😀")},
        {QStringLiteral("한국어.txt"), QStringLiteral("GBK"), QStringLiteral("한국어")},
        {QStringLiteral("😀a😀국😀"), QStringLiteral("GBK"), QStringLiteral("😀국")},
        {QStringLiteral("报名表€ 1.doc"), QStringLiteral("GBK"), QString()},
        // A look-alike in place of the character counts as missing.
        {QStringLiteral("½ßx"), QStringLiteral("GBK"), QStringLiteral("½ß")},
        {QStringLiteral("表情😀한"), QStringLiteral("UTF-8"), QString()},
        {QStringLiteral("a\uFFFD.txt"), QStringLiteral("GBK"), QStringLiteral("\uFFFD")},
        {QStringLiteral("a\uFFFD.txt"), QStringLiteral("UTF-8"), QStringLiteral("\uFFFD")},
        {QString(QChar(0xd83d)) + QStringLiteral("x"), QStringLiteral("UTF-8"),
         QString(QChar(0xd83d))},
        {QStringLiteral("表情😀"), QStringLiteral("no-such-code-page"), QString()},
        {QString(), QStringLiteral("GBK"), QString()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(meetdocs::charactersOutside(c.name, c.encoding), c.outside)
            << c.name.toStdString() << " in " << c.encoding.toStdString();
    }
    // encodedName is expected to give the name's bytes in the named code page, and to fall back to
    // the UTF-8 bytes when the code page is unknown.
    EXPECT_EQ(meetdocs::encodedName(QStringLiteral("报名"), QStringLiteral("GBK")),
              QByteArray("\xb1\xa8\xc3\xfb"));
    EXPECT_EQ(meetdocs::encodedName(QStringLiteral("报名"), QStringLiteral("no-such-code-page")),
              QStringLiteral("报名").toUtf8());
}

TEST(FtpPaths, JoinWithASlash)
{
    // Joining onto the root "/" must not double the slash, which gives "/a" and not "//a".
    EXPECT_EQ(meetdocs::joinFtpPath(QStringLiteral("/"), QStringLiteral("a")),
              QStringLiteral("/a"));
    EXPECT_EQ(meetdocs::joinFtpPath(QStringLiteral("/a"), QStringLiteral("b")),
              QStringLiteral("/a/b"));
    EXPECT_EQ(meetdocs::joinFtpPath(QStringLiteral("/a/b"), QStringLiteral("文档")),
              QStringLiteral("/a/b/文档"));
}

TEST(Listings, SplitIntoLines)
{
    // CRLF and bare LF both split lines. A final line break adds no empty item, but a blank line
    // inside the text stays as an empty string, so "a\r\n\r\nb\r\n" gives three items.
    EXPECT_EQ(meetdocs::listingLines(QStringLiteral("a\r\nb\r\n")), QStringList({"a", "b"}));
    EXPECT_EQ(meetdocs::listingLines(QStringLiteral("a\nb")), QStringList({"a", "b"}));
    EXPECT_TRUE(meetdocs::listingLines(QString()).isEmpty());
    EXPECT_EQ(meetdocs::listingLines(QStringLiteral("a\r\n\r\nb\r\n")),
              QStringList({"a", "", "b"}));
}

TEST(LocalPaths, LieInsideTheirFolder)
{
    // Each QTemporaryDir is removed with its contents when the test ends.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("out/sub"))));
    // liesInside is expected to hold only for a direct child of an existing folder, whether or not
    // the folder is written with a trailing slash. A ".." step, a nested subfolder, a sibling
    // outside the folder, the folder itself and a folder that does not exist all fail.
    EXPECT_TRUE(meetdocs::liesInside(folder, folder + QStringLiteral("/x.doc")));
    EXPECT_TRUE(
        meetdocs::liesInside(folder + QStringLiteral("/"), folder + QStringLiteral("/文档.pdf")));
    EXPECT_FALSE(meetdocs::liesInside(folder, folder + QStringLiteral("/../x.doc")));
    EXPECT_FALSE(meetdocs::liesInside(folder, folder + QStringLiteral("/..")));
    EXPECT_FALSE(meetdocs::liesInside(folder, folder + QStringLiteral("/sub/x.doc")));
    EXPECT_FALSE(meetdocs::liesInside(folder, dir.filePath(QStringLiteral("x.doc"))));
    EXPECT_FALSE(meetdocs::liesInside(folder, folder + QStringLiteral("/")));
    EXPECT_FALSE(meetdocs::liesInside(dir.filePath(QStringLiteral("missing")),
                                      dir.filePath(QStringLiteral("missing/x"))));
}

TEST(ListItems, GiveTheItemOrEmpty)
{
    const QStringList list = {QStringLiteral("127.0.0.1"), QStringLiteral("docs")};
    // Any index outside 0..size-1, negative or too large, gives an empty string, as does an empty
    // list.
    EXPECT_EQ(ListItemOrEmpty(0, list), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ListItemOrEmpty(1, list), QStringLiteral("docs"));
    EXPECT_TRUE(ListItemOrEmpty(2, list).isEmpty());
    EXPECT_TRUE(ListItemOrEmpty(-1, list).isEmpty());
    EXPECT_TRUE(ListItemOrEmpty(0, {}).isEmpty());
}

TEST(TemporaryFolder, IsDeletedWholeButNeverARootOrARelativePath)
{
    QTemporaryDir dir;
    const QString temp = dir.filePath(QStringLiteral("TempDir"));
    ASSERT_TRUE(QDir().mkpath(temp + QStringLiteral("/inner")));
    // The file makes the inner folder non-empty, so deleting TempDir has to remove contents as
    // well as folders.
    QFile(temp + QStringLiteral("/inner/f")).open(QIODevice::WriteOnly);
    EXPECT_TRUE(DeleteDirectory(temp));
    EXPECT_FALSE(QFileInfo::exists(temp));
    // An empty path, a relative name, the root and a path that no longer exists all give false.
    EXPECT_FALSE(DeleteDirectory(temp)); // gone already
    EXPECT_FALSE(DeleteDirectory(QString()));
    EXPECT_FALSE(DeleteDirectory(QStringLiteral("TempDir")));
    EXPECT_FALSE(DeleteDirectory(QStringLiteral("/")));
    // The length is dir.path().size() + 1 + (255 - dir.path().size()) = 256 characters for any
    // temporary folder. DeleteDirectory is expected to refuse a path of that length and leave the
    // folder in place.
    const QString longPath = dir.path() + QLatin1Char('/') + QString(255 - dir.path().size(), 'x');
    ASSERT_TRUE(QDir().mkpath(longPath));
    EXPECT_FALSE(DeleteDirectory(longPath));
    EXPECT_TRUE(QFileInfo::exists(longPath));
}

TEST(FtpPortSetting, ComesFromTheSettingsFile)
{
    const struct
    {
        const char *ini;
        int port;
    } cases[] = {{"[Ftp]\nPort=2121\n", 2121}, {"", 21},
                 {"[Ftp]\nPort=0\n", 21},      {"[Ftp]\nPort=70000\n", 21},
                 {"[Ftp]\nPort=ab\n", 21},     {"[Ftp]\nPort=65535\n", 65535}};
    for (const auto &c : cases) {
        // A fresh folder for each case, so no case reads a file written by an earlier one.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kvlsys.ini"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.ini);
        f.close();
        EXPECT_EQ(kvl::CommonSettings::load(path).ftpPort, c.port) << c.ini;
    }
    EXPECT_EQ(kvl::CommonSettings::load(QStringLiteral("/nonexistent/kvlsys.ini")).ftpPort, 21);
}

} // namespace
