/*
 * Tests the text scrambling of StrToMStr and MStrToStr, the Scrambler built from CommonSettings,
 * the settings loader, and the 16-byte header that EncrypMDB and uncrypMDB write over a store
 * file. The text tests pass strings through the common object and check the round trip, the output
 * length, fixed known outputs for the built-in keys, and the handling of blank and malformed
 * input. HeaderTest writes temporary files and checks that only the first sixteen bytes ever
 * change. SettingsTest writes ini files and checks that each valid value replaces its built-in
 * default, while a missing or malformed one keeps it.
 */
#include "comfixture.h"
#include "commonsettings.h"
#include "scrambling.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <stdexcept>

using kvltest::ComTest;
using kvltest::str;

namespace {

// One text and the kind that selects its key; roundTrips crosses every text with every kind.
struct RoundTrip
{
    QString text;
    int kind;
};

std::ostream &operator<<(std::ostream &os, const RoundTrip &c)
{
    return os << c.text.toStdString() << " kind " << c.kind;
}

class RoundTripTest : public ComTest, public testing::WithParamInterface<RoundTrip>
{
};

TEST_P(RoundTripTest, RestoresTheText)
{
    // The scrambled form must be non-empty and differ from the input before its round trip is
    // checked.
    const QString scrambled = str(com->StrToMStr(t(GetParam().text), GetParam().kind));
    EXPECT_NE(scrambled, GetParam().text);
    EXPECT_FALSE(scrambled.isEmpty());
    EXPECT_EQ(str(com->MStrToStr(t(scrambled), GetParam().kind)), GetParam().text);
}

// Expects the output to have the Base64 length of the GBK bytes, 4 * ceil(n / 3): "a" is 1 byte
// and gives 4 characters, and "运动会管理" is 10 bytes and gives 4 * 4 = 16, so scrambling keeps the
// byte count.
TEST_P(RoundTripTest, HasTheBase64LengthOfTheAnsiBytes)
{
    QStringEncoder gbk("GBK");
    const QByteArray bytes = gbk(GetParam().text);
    const qsizetype n = bytes.size();
    const QString scrambled = str(com->StrToMStr(t(GetParam().text), GetParam().kind));
    EXPECT_EQ(scrambled.size(), 4 * ((n + 2) / 3));
}

// Passes the returned pointer straight back without copying it, so MStrToStr must read its
// argument before writing its result over the same text.
TEST_P(RoundTripTest, TakesItsOwnReturnedTextAsArgument)
{
    const char16_t *scrambled = com->StrToMStr(t(GetParam().text), GetParam().kind);
    EXPECT_EQ(str(com->MStrToStr(scrambled, GetParam().kind)), GetParam().text);
}

// Texts of one, two and three bytes cover each Base64 padding case; the others carry leading and
// trailing spaces, punctuation, control characters and Chinese text, all of which must survive
// exactly.
const QString texts[] = {QStringLiteral("127.0.0.1"),
                         QStringLiteral("root"),
                         QStringLiteral("  pass word  "),
                         QStringLiteral("a"),
                         QStringLiteral("ab"),
                         QStringLiteral("abc"),
                         QStringLiteral("3306"),
                         QStringLiteral("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"),
                         QStringLiteral("\tx\n"),
                         QStringLiteral("192.168.1.10,ftpuser,p@ss,21"),
                         QStringLiteral("运动会管理"),
                         QStringLiteral(" 东城区 代表队 "),
                         QStringLiteral("混合 mixed 文本 123")};

// Five kinds times thirteen texts gives 65 cases; kinds 7, 0 and -1 exercise the fallback to the
// second key.
std::vector<RoundTrip> roundTrips()
{
    std::vector<RoundTrip> cases;
    for (const int kind : {1, 2, 7, 0, -1})
        for (const auto &text : texts)
            cases.push_back({text, kind});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Texts, RoundTripTest, testing::ValuesIn(roundTrips()));

// Values computed with an independent RC4 and SHA-1 over the GBK bytes, for the built-in keys:
// a station that scrambled with these keys must read the same texts.
struct Known
{
    QString text;
    int kind;
    // The Base64 text that stations using the built-in keys have stored.
    QString scrambled;
};

std::ostream &operator<<(std::ostream &os, const Known &c)
{
    return os << c.text.toStdString() << " kind " << c.kind;
}

class KnownValueTest : public ComTest, public testing::WithParamInterface<Known>
{
};

// Checks both directions, so a stored value must also read back to its text.
TEST_P(KnownValueTest, MatchesTheStoredForm)
{
    EXPECT_EQ(str(com->StrToMStr(t(GetParam().text), GetParam().kind)), GetParam().scrambled);
    EXPECT_EQ(str(com->MStrToStr(t(GetParam().scrambled), GetParam().kind)), GetParam().text);
}

// Kind 5 is scrambled with the second key, like every kind other than 1.
INSTANTIATE_TEST_SUITE_P(
    Values, KnownValueTest,
    testing::Values(Known{QStringLiteral("127.0.0.1"), 1, QStringLiteral("g3HR+zXKh+sC")},
                    Known{QStringLiteral("root"), 1, QStringLiteral("wCyJoQ==")},
                    Known{QStringLiteral("运动会 管理"), 1, QStringLiteral("ZohQer4Fl3zviKw=")},
                    Known{QStringLiteral("127.0.0.1"), 2, QStringLiteral("VvBHil5S5Otn")},
                    Known{QStringLiteral("root"), 2, QStringLiteral("Fa0f0A==")},
                    Known{QStringLiteral("运动会 管理"), 5, QStringLiteral("swnGC9Wd9HyKCH4=")}));

// The parameter is the input; nullopt passes a null pointer.
class BlankTest : public ComTest, public testing::WithParamInterface<std::optional<QString>>
{
};

// Null, empty and blank inputs give the empty text in both directions and with both keys; blank
// here covers spaces, tabs, line breaks and the character 0x1F.
TEST_P(BlankTest, GivesTheEmptyText)
{
    for (const int kind : {1, 2}) {
        const char16_t *arg = GetParam() ? t(*GetParam()) : nullptr;
        EXPECT_EQ(str(com->StrToMStr(arg, kind)), QString());
        EXPECT_EQ(str(com->MStrToStr(arg, kind)), QString());
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, BlankTest,
                         testing::Values(std::nullopt, QString(), QStringLiteral("   "),
                                         QStringLiteral("\t\r\n "),
                                         QString(QChar(0x1F)) + QChar(0x20)));

// Kinds 2, 7 and -3 give the same scrambled text, kind 1 gives another, and unscrambling the
// kind-2 text with key 1 does not restore it.
TEST_F(ComTest, KindsOtherThanOneShareTheSecondKey)
{
    const QString two = str(com->StrToMStr(u"server", 2));
    EXPECT_EQ(str(com->StrToMStr(u"server", 7)), two);
    EXPECT_EQ(str(com->StrToMStr(u"server", -3)), two);
    EXPECT_NE(str(com->StrToMStr(u"server", 1)), two);
    EXPECT_NE(str(com->MStrToStr(t(two), 1)), QStringLiteral("server"));
}

// Input that is only padding, or Chinese characters, gives the empty text; the last two inputs
// only need to pass without throwing.
TEST_F(ComTest, MalformedScrambledTextsGiveNoErrorAndNoCrash)
{
    EXPECT_EQ(str(com->MStrToStr(u"===", 1)), QString());
    EXPECT_EQ(str(com->MStrToStr(u"运动会", 1)), QString());
    EXPECT_NO_THROW(com->MStrToStr(u"@@@abc", 2));
    EXPECT_NO_THROW(com->MStrToStr(u"QUJD", 2));
}

// The emoji has no GBK form, so the round trip differs from the input, while the letters around it
// come back in place.
TEST_F(ComTest, CharactersOutsideTheCodePageComeBackAsItsSubstitute)
{
    const QString scrambled = str(com->StrToMStr(u"a\U0001F600b", 2));
    const QString back = str(com->MStrToStr(t(scrambled), 2));
    EXPECT_NE(back, QStringLiteral("a\U0001F600b"));
    EXPECT_TRUE(back.startsWith(u'a') && back.endsWith(u'b'));
}

// Changing only the first key changes the kind-1 output and leaves the kind-2 output alone;
// keyText gives the key in decimal, here 12345.
TEST(Scrambler, OtherKeysGiveOtherTexts)
{
    kvl::CommonSettings other = kvl::CommonSettings::builtIn();
    other.scrambleKey1 = 12345;
    const kvl::Scrambler builtIn(kvl::CommonSettings::builtIn());
    const kvl::Scrambler changed(other);
    EXPECT_EQ(changed.keyText(1), QStringLiteral("12345"));
    EXPECT_NE(changed.scramble(QStringLiteral("root"), 1),
              builtIn.scramble(QStringLiteral("root"), 1));
    EXPECT_EQ(changed.scramble(QStringLiteral("root"), 2),
              builtIn.scramble(QStringLiteral("root"), 2));
}

// The first built-in key prints as five digits and the second as six, and kind 0 uses the second;
// the wrong_widths settings case below shows keys of other widths are refused.
TEST(Scrambler, BuiltInKeysHaveFiveAndSixDigits)
{
    const kvl::Scrambler s(kvl::CommonSettings::builtIn());
    EXPECT_EQ(s.keyText(1).size(), 5);
    EXPECT_EQ(s.keyText(2).size(), 6);
    EXPECT_EQ(s.keyText(0), s.keyText(2));
}

// The store header on real files.
class HeaderTest : public ComTest
{
protected:
    // Writes bytes to a new numbered file in the temporary folder; EXPECT is used because gtest's
    // ASSERT macros cannot return from a function that returns a value.
    QString makeFile(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("cfgdesk %1.DAT").arg(++m_files));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // Random contents keep the tests from depending on what follows the header.
    static QByteArray randomBytes(int n)
    {
        QByteArray b(n, Qt::Uninitialized);
        for (auto &c : b)
            c = static_cast<char>(QRandomGenerator::global()->bounded(256));
        return b;
    }
    // A 20-byte Jet signature followed by random bytes, 4096 bytes in all.
    static QByteArray jetFile()
    {
        return QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + randomBytes(4076);
    }

    // Removed together with its files when the fixture is destroyed.
    QTemporaryDir m_dir;
    // Counter that makes each makeFile name unique within one test.
    int m_files = 0;
};

// Closing keeps the size and every byte past sixteen and replaces the first sixteen with the
// built-in closedHeader; opening puts back exactly the original header, since the Jet file begins
// with the open header.
TEST_F(HeaderTest, ClosingAndOpeningRestoresTheDatabaseExactly)
{
    const QByteArray original = jetFile();
    const QString path = makeFile(original);
    com->EncrypMDB(t(path));
    const QByteArray closed = read(path);
    EXPECT_EQ(closed.size(), original.size());
    EXPECT_EQ(closed.left(16), kvl::CommonSettings::builtIn().closedHeader);
    EXPECT_NE(closed.left(16), original.left(16));
    EXPECT_EQ(closed.mid(16), original.mid(16));
    com->uncrypMDB(t(path));
    EXPECT_EQ(read(path), original);
}

// uncrypMDB writes the open header whatever the first sixteen bytes held, here random ones, and
// leaves the rest and the size untouched.
TEST_F(HeaderTest, WritesExactlyTheFirstSixteenBytes)
{
    const QByteArray original = randomBytes(100);
    const QString path = makeFile(original);
    com->uncrypMDB(t(path));
    const QByteArray open = read(path);
    EXPECT_EQ(open.size(), 100);
    EXPECT_EQ(open.left(16), QByteArray("\x00\x01\x00\x00Standard Jet", 16));
    EXPECT_EQ(open.mid(16), original.mid(16));
    // Either form over itself rewrites the same bytes.
    com->uncrypMDB(t(path));
    EXPECT_EQ(read(path), open);
    // Closing twice must also leave everything past the header as it was.
    com->EncrypMDB(t(path));
    com->EncrypMDB(t(path));
    EXPECT_EQ(read(path).mid(16), original.mid(16));
}

// A missing path, a null pointer and an empty path are each ignored without throwing, and no file
// is created.
TEST_F(HeaderTest, AMissingFileIsLeftAlone)
{
    const QString path = m_dir.filePath(QStringLiteral("missing.DAT"));
    EXPECT_NO_THROW(com->uncrypMDB(t(path)));
    EXPECT_NO_THROW(com->EncrypMDB(t(path)));
    EXPECT_NO_THROW(com->EncrypMDB(nullptr));
    EXPECT_NO_THROW(com->uncrypMDB(u""));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(HeaderTest, AFileThatCannotBeWrittenRaisesAnErrorNamingIt)
{
    // A folder exists but cannot be opened as a file (permissions do not stop root).
    const QString path = m_dir.filePath(QStringLiteral("store.DAT"));
    ASSERT_TRUE(QDir().mkpath(path));
    // Both operations are tried through member pointers, and each must throw a runtime_error whose
    // message contains the path.
    for (auto op : {&kvl::ComIF::EncrypMDB, &kvl::ComIF::uncrypMDB}) {
        try {
            ((*com).*op)(t(path));
            // Reached only if the call returned normally.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(path)) << e.what();
        }
    }
}

// Settings read from an installation's file: valid values replace the built-in ones.
struct SettingsCase
{
    // One ini file and the values expected from it; a zero key, an empty header or an empty code
    // page means the built-in value is expected.
    const char *name;
    QByteArray ini;
    std::int32_t key1;
    std::int32_t key2;
    QByteArray header;
    QString codePage;
};

std::ostream &operator<<(std::ostream &os, const SettingsCase &c)
{
    return os << c.name;
}

class SettingsTest : public testing::TestWithParam<SettingsCase>
{
};

// Writes the file, loads it, and compares each field with either the case's value or the built-in
// one.
TEST_P(SettingsTest, KeepsTheDefaultForWhatIsMissingOrMalformed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kvlsys.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GetParam().ini);
    f.close();
    const auto s = kvl::CommonSettings::load(path);
    const auto d = kvl::CommonSettings::builtIn();
    EXPECT_EQ(s.scrambleKey1, GetParam().key1 ? GetParam().key1 : d.scrambleKey1);
    EXPECT_EQ(s.scrambleKey2, GetParam().key2 ? GetParam().key2 : d.scrambleKey2);
    EXPECT_EQ(s.closedHeader, GetParam().header.isEmpty() ? d.closedHeader : GetParam().header);
    EXPECT_EQ(s.ansiCodePage, GetParam().codePage.isEmpty() ? d.ansiCodePage : GetParam().codePage);
}

// Only the all case is fully valid; keys of the wrong width, text or negative keys, a header
// shorter than sixteen bytes, the open_form_as_closed header and an unknown code page each keep
// the built-in value.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsTest,
    testing::Values(
        SettingsCase{"empty", "", 0, 0, {}, {}},
        SettingsCase{"all",
                     "[Scramble]\nKey1=12345\nKey2=654321\n[Store]\n"
                     "ClosedHeader=000102030405060708090a0b0c0d0e0f\n[System]\n"
                     "AnsiCodePage=Big5\n",
                     12345, 654321, QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"),
                     QStringLiteral("Big5")},
        SettingsCase{"wrong_widths", "[Scramble]\nKey1=123456\nKey2=12345\n", 0, 0, {}, {}},
        SettingsCase{"not_numbers", "[Scramble]\nKey1=abcde\nKey2=-12345\n", 0, 0, {}, {}},
        SettingsCase{"short_header", "[Store]\nClosedHeader=0001020304\n", 0, 0, {}, {}},
        SettingsCase{"open_form_as_closed",
                     "[Store]\nClosedHeader=000100005374616e64617264204a6574\n",
                     0,
                     0,
                     {},
                     {}},
        SettingsCase{"unknown_code_page", "[System]\nAnsiCodePage=NoSuchPage\n", 0, 0, {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// A path that cannot exist gives the built-in values, whose header is sixteen bytes long and
// differs from the open header, and whose code page is GBK.
TEST(Settings, AMissingFileGivesTheBuiltInValues)
{
    const auto s = kvl::CommonSettings::load(QStringLiteral("/nonexistent/kvlsys.ini"));
    const auto d = kvl::CommonSettings::builtIn();
    EXPECT_EQ(s.scrambleKey1, d.scrambleKey1);
    EXPECT_EQ(s.scrambleKey2, d.scrambleKey2);
    EXPECT_EQ(s.closedHeader, d.closedHeader);
    EXPECT_EQ(d.closedHeader.size(), 16);
    EXPECT_NE(d.closedHeader, kvl::CommonSettings::openHeader());
    EXPECT_EQ(d.ansiCodePage, QStringLiteral("GBK"));
}

} // namespace
