/*
 * Checks the chat wire format and the helpers around it. Each table case builds a chatPayload,
 * encodes it, and compares the result with the exact bytes, with no byte-order mark. Decoding
 * those bytes must then give back the same text. A size test works out the room left for text in
 * one datagram and probes both sides of MaxPayloadBytes, first in ASCII and then in three-byte
 * characters. Further tests cover how bytes that are not valid UTF-8 are replaced, how logText
 * normalizes line breaks, which port strings parseChatPort accepts, and the exact SQL texts the
 * statement builders return.
 */
#include "chatdatagram.h"
#include "chatport.h"
#include "chatsql.h"

#include <gtest/gtest.h>

#include <optional>

using namespace kvl::chat;

namespace {

// One encoding case: title labels a failing case, and name and input are the two arguments given
// to chatPayload.
struct PayloadCase
{
    const char *title;
    const char *name;
    const char *input;
    const char *bytes; // the datagram, UTF-8
};

// The cases pin down the line-break rules: each text line ends in CR LF, a trailing break adds no
// line, an empty line inside is kept, typed CR LF counts as one break, and empty input yields the
// header alone.
const PayloadCase kPayloads[] = {
    {"one line", "A", "hi", "\r\nA\xEF\xBC\x9A\r\nhi\r\n"},
    {"two lines", "A", "hi\nthere", "\r\nA\xEF\xBC\x9A\r\nhi\r\nthere\r\n"},
    {"a final line break starts no line", "A", "hi\n", "\r\nA\xEF\xBC\x9A\r\nhi\r\n"},
    {"an empty line inside stays", "A", "a\n\nb", "\r\nA\xEF\xBC\x9A\r\na\r\n\r\nb\r\n"},
    {"CR LF typed in", "A", "a\r\nb", "\r\nA\xEF\xBC\x9A\r\na\r\nb\r\n"},
    {"empty input: the header alone", "A", "", "\r\nA\xEF\xBC\x9A\r\n"},
    {"only a line break: one empty line", "A", "\n", "\r\nA\xEF\xBC\x9A\r\n\r\n"},
    {"Chinese name and text", "江城市第一中学", "你好",
     "\r\n\xE6\xB1\x9F\xE5\x9F\x8E\xE5\xB8\x82\xE7\xAC\xAC\xE4\xB8\x80\xE4\xB8\xAD\xE5\xAD\xA6"
     "\xEF\xBC\x9A\r\n\xE4\xBD\xA0\xE5\xA5\xBD\r\n"},
};

class Payload : public ::testing::TestWithParam<PayloadCase>
{
};

TEST_P(Payload, IsExactlyTheWireForm)
{
    const PayloadCase &c = GetParam();
    const QByteArray wire =
        encodePayload(chatPayload(QString::fromUtf8(c.name), QString::fromUtf8(c.input)));
    EXPECT_EQ(wire, QByteArray(c.bytes)) << c.title;
    EXPECT_FALSE(wire.startsWith("\xEF\xBB\xBF")) << "no byte-order mark";
    // Decoding the wire must return the whole chatPayload string, header included, so the round
    // trip loses nothing in any case.
    EXPECT_EQ(decodePayload(wire),
              chatPayload(QString::fromUtf8(c.name), QString::fromUtf8(c.input)));
}

INSTANTIATE_TEST_SUITE_P(Cases, Payload, ::testing::ValuesIn(kPayloads));

TEST(PayloadSize, OneDatagramCarriesUpToTheIpv4LimitAndNoMore)
{
    const QString header = chatPayload(QStringLiteral("A"), QString());
    // For name A the header is 8 bytes (CR LF, the name's one byte, a three-byte separator, CR
    // LF), so room is MaxPayloadBytes minus 10, the text's own CR LF included.
    const qsizetype room = MaxPayloadBytes - header.toUtf8().size() - 2; // the line's CR LF
    EXPECT_TRUE(fitsInDatagram(chatPayload(QStringLiteral("A"), QString(room, u'x'))));
    EXPECT_FALSE(fitsInDatagram(chatPayload(QStringLiteral("A"), QString(room + 1, u'x'))));
    // Counted in bytes on the wire: a Chinese character takes three.
    EXPECT_FALSE(fitsInDatagram(chatPayload(QStringLiteral("A"), QString(room / 3 + 1, u'字'))));
    // Integer division leaves at most two bytes unused, so room / 3 characters fit, while one more
    // character needs up to three bytes past the limit.
    EXPECT_TRUE(fitsInDatagram(chatPayload(QStringLiteral("A"), QString(room / 3, u'字'))));
}

TEST(Decode, BytesThatAreNoUtf8BecomeReplacementCharacters)
{
    // The explicit length 8 keeps both bytes that are not valid UTF-8 in the array; each must
    // become one replacement character, while the ASCII on either side survives.
    const QString text = decodePayload(QByteArray("ok\xFF\xC3(end", 8));
    EXPECT_TRUE(text.startsWith(QStringLiteral("ok")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("(end")));
    EXPECT_EQ(text.count(QChar(QChar::ReplacementCharacter)), 2);
    EXPECT_TRUE(decodePayload(QByteArray()).isEmpty());
}

TEST(LogText, EveryKindOfLineBreakEndsALine)
{
    EXPECT_EQ(logText(QStringLiteral("\r\nA：\r\nhi\r\n")), QStringLiteral("\nA：\nhi\n"));
    // A lone CR also ends a line, so input with mixed CR and LF comes out with LF only.
    EXPECT_EQ(logText(QStringLiteral("a\rb\nc")), QStringLiteral("a\nb\nc"));
}

struct PortCase
{
    const char *text;
    std::optional<quint16> port;
};

// Accepted are whole numbers from 1 to 65535, with blanks around them trimmed; zero, out-of-range,
// negative, non-numeric, empty, fractional and trailing-garbage texts give no port.
const PortCase kPorts[] = {
    {"5050", 5050},
    {"1", 1},
    {"65535", 65535},
    {" 6060 ", 6060},
    {"0", std::nullopt},
    {"65536", std::nullopt},
    {"-1", std::nullopt},
    {"abc", std::nullopt},
    {"", std::nullopt},
    {"50.5", std::nullopt},
    {"5050abc", std::nullopt},
};

class Port : public ::testing::TestWithParam<PortCase>
{
};

TEST_P(Port, IsAWholeNumberFrom1To65535)
{
    EXPECT_EQ(parseChatPort(QString::fromUtf8(GetParam().text)), GetParam().port)
        << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Cases, Port, ::testing::ValuesIn(kPorts));

TEST(Statements, HaveTheSystemsTexts)
{
    // The expected texts are compared character for character, so any change in spacing or case of
    // a statement fails here.
    EXPECT_EQ(portQuery(), QStringLiteral("SELECT * FROM KVL_DICT WHERE TRIM(category)='系统参数' "
                                          "and TRIM(CODE)='kvl_sys_cs@1'"));
    EXPECT_EQ(groupsQuery(), QStringLiteral("SELECT DISTINCT FC_Group FROM KVL_MesUser"));
    EXPECT_EQ(usersQuery(QStringLiteral("田径")),
              QStringLiteral("SELECT * FROM KVL_MesUser WHERE TRIM(FC_Group)='田径' or "
                             "TRIM(FC_Group)=''"));
    // The id and port go in unquoted, while the group, name and address go in single quotes.
    EXPECT_EQ(insertPresence(127001, QStringLiteral("田径"), QStringLiteral("一中"),
                             QStringLiteral("127.0.0.1"), 5050),
              QStringLiteral("INSERT INTO KVL_MesUser (FN_ID,FC_Group,FC_Name,FC_IP,FN_Port) "
                             "VALUES(127001,'田径','一中','127.0.0.1',5050)"));
}

} // namespace
