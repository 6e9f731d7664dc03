/*
 * Tests the statement builder GetSXsql1, the message table GetMessage, the string slots Setstring
 * and Getstring, the numeric and flag properties, and QueryInterface on the common object.
 * GetSXsql1 pastes its two arguments, together with the meet, category and organisation properties
 * set beforehand, into a statement chosen by kind. It and GetMessage write into one buffer shared
 * by every object of the module, so each call overwrites the previous result, and an unknown kind
 * or code leaves the buffer as it was. Setstring keeps its own copy per code, which other calls do
 * not disturb, and the property tests reach each setter and getter through member pointers, so
 * they go through the interface table.
 */
#include "comfixture.h"
#include "dialogs.h"

#include <limits>
#include <optional>

using kvltest::ComTest;
using kvltest::str;

namespace {

// One GetSXsql1 call and the exact statement it must build.
struct SqlCase
{
    int kind;
    std::optional<QString> first; // nullopt: a null pointer
    std::optional<QString> second;
    // The full statement expected, compared character by character.
    QString statement;
};

// Names a case by its kind in failure messages.
std::ostream &operator<<(std::ostream &os, const SqlCase &c)
{
    return os << "kind " << c.kind;
}

// Meet 7, category 1, organisation 99 unless a case says otherwise.
class SqlKindTest : public ComTest, public testing::WithParamInterface<SqlCase>
{
protected:
    // Sets, before each case and through the interface setters, the properties that the statements
    // read.
    void SetUp() override
    {
        com->SetKVLID(7);
        com->SetBSXMLB(1);
        com->SetSYDWID(99);
    }
    // Maps nullopt to a null pointer.
    const char16_t *arg(const std::optional<QString> &s) { return s ? t(*s) : nullptr; }
};

TEST_P(SqlKindTest, BuildsTheStatementOfTheKind)
{
    const auto &c = GetParam();
    EXPECT_EQ(str(com->GetSXsql1(c.kind, arg(c.first), arg(c.second))), c.statement);
}

// Table name and record id used by most cases.
const QString T = QStringLiteral("kvl_ydyb");
const QString S = QStringLiteral("12345");

// A null argument is pasted as nothing, as the second kind-10 case shows. Kind 51 doubles each
// quote and each backslash, so a'b becomes 'a''b' and a backslash before a quote comes out as two
// backslashes and two quotes. Kind 40 ignores both arguments, and kind 55 adds the category as
// [L1] in a like pattern.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SqlKindTest,
    testing::Values(
        SqlCase{10, T, S, QStringLiteral("DELETE FROM kvl_ydyb WHERE FN_ID = 12345")},
        SqlCase{10, std::nullopt, std::nullopt, QStringLiteral("DELETE FROM  WHERE FN_ID = ")},
        SqlCase{
            11, T, S,
            QStringLiteral(
                "DELETE FROM kvl_ydyb WHERE FN_KVL_ID = 7 AND FN_XMLB_ID = 1 AND FN_ID = 12345")},
        SqlCase{12, T, QStringLiteral("FN_XB = 1"),
                QStringLiteral("DELETE FROM kvl_ydyb WHERE FN_XB = 1")},
        SqlCase{13, T, std::nullopt,
                QStringLiteral("DELETE FROM kvl_ydyb WHERE FN_KVL_ID = 7 AND FN_XMLB_ID = 1")},
        SqlCase{31, QStringLiteral("FN_ID, FC_MC"), QStringLiteral("kvl_csjbb"),
                QStringLiteral("SELECT FN_ID, FC_MC FROM kvl_csjbb WHERE FN_KVL_ID = 7 AND "
                               "FN_XMLB_ID = 1")},
        SqlCase{33, QStringLiteral("kvl_xx"), S, QStringLiteral("SELECT * FROM kvl_xx")},
        SqlCase{34, QStringLiteral("FN_ID"), QStringLiteral("kvl_xx"),
                QStringLiteral("SELECT FN_ID FROM kvl_xx")},
        SqlCase{35, T, S,
                QStringLiteral("SELECT * FROM kvl_ydyb WHERE FN_KVL_ID = 7 AND FN_XMLB_ID = 1 "
                               "AND FN_ID = 12345")},
        SqlCase{36, T, S, QStringLiteral("SELECT * FROM kvl_ydyb WHERE FN_ID = 12345")},
        SqlCase{37, QStringLiteral("kvl_dqkvl"), S,
                QStringLiteral("SELECT * FROM kvl_dqkvl WHERE FN_KVL_ID = 7")},
        SqlCase{40, T, S, QStringLiteral("SELECT * FROM kvl_dqkvl WHERE FN_SYDW_ID = 99")},
        SqlCase{50, QStringLiteral("code = 5"), S,
                QStringLiteral("SELECT * FROM KVL_DICT WHERE code = 5")},
        SqlCase{51, QStringLiteral("a'b"), S,
                QStringLiteral("SELECT * FROM KVL_DICT WHERE TRIM(category) = 'a''b'")},
        SqlCase{
            51, QStringLiteral("x\\' OR 1=1 -- "), S,
            QStringLiteral("SELECT * FROM KVL_DICT WHERE TRIM(category) = 'x\\\\'' OR 1=1 -- '")},
        SqlCase{51, std::nullopt, S,
                QStringLiteral("SELECT * FROM KVL_DICT WHERE TRIM(category) = ''")},
        SqlCase{55, QStringLiteral("项目"), S,
                QStringLiteral("SELECT * FROM KVL_DICT WHERE TRIM(category) = '项目' AND MEMO like "
                               "'%[L1]%'")},
        // first and second are pasted as given: not trimmed
        SqlCase{33, QStringLiteral(" kvl_xx "), S, QStringLiteral("SELECT * FROM  kvl_xx ")}));

// Meet and category values with the kind used to show them; the meet is 64-bit and the category
// 32-bit.
struct ScopeCase
{
    qint64 meet;
    qint32 category;
    int kind;
    QString statement;
};

std::ostream &operator<<(std::ostream &os, const ScopeCase &c)
{
    return os << c.meet << "/" << c.category << " kind " << c.kind;
}

class SqlScopeTest : public ComTest, public testing::WithParamInterface<ScopeCase>
{
};

// Each value must appear in full decimal, including negatives and values past 32 bits: meet
// 4294967296 is written as is, and category -3 gives [L-3].
TEST_P(SqlScopeTest, WritesMeetAndCategoryInFull)
{
    com->SetKVLID(GetParam().meet);
    com->SetBSXMLB(GetParam().category);
    EXPECT_EQ(str(com->GetSXsql1(GetParam().kind, u"kvl_xx", u"7")), GetParam().statement);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SqlScopeTest,
    testing::Values(
        ScopeCase{-7, 1, 37, QStringLiteral("SELECT * FROM kvl_xx WHERE FN_KVL_ID = -7")},
        ScopeCase{4294967296LL, 1, 37,
                  QStringLiteral("SELECT * FROM kvl_xx WHERE FN_KVL_ID = 4294967296")},
        ScopeCase{std::numeric_limits<qint64>::min(), 1, 37,
                  QStringLiteral("SELECT * FROM kvl_xx WHERE FN_KVL_ID = -9223372036854775808")},
        ScopeCase{0, 0, 13,
                  QStringLiteral("DELETE FROM kvl_xx WHERE FN_KVL_ID = 0 AND FN_XMLB_ID = 0")},
        ScopeCase{7, 2, 55,
                  QStringLiteral("SELECT * FROM KVL_DICT WHERE TRIM(category) = 'kvl_xx' AND "
                                 "MEMO like '%[L2]%'")},
        ScopeCase{7, -3, 55,
                  QStringLiteral("SELECT * FROM KVL_DICT WHERE TRIM(category) = 'kvl_xx' AND "
                                 "MEMO like '%[L-3]%'")}));

// Kind 40 reads the organisation at the time of each call, so a later SetSYDWID shows in the next
// statement, including -1 and the largest 64-bit value.
TEST_F(ComTest, KindFortyFormsTheOrganisationAfresh)
{
    com->SetSYDWID(-1);
    EXPECT_EQ(str(com->GetSXsql1(40, nullptr, nullptr)),
              QStringLiteral("SELECT * FROM kvl_dqkvl WHERE FN_SYDW_ID = -1"));
    com->SetSYDWID(std::numeric_limits<qint64>::max());
    EXPECT_EQ(str(com->GetSXsql1(40, nullptr, nullptr)),
              QStringLiteral("SELECT * FROM kvl_dqkvl WHERE FN_SYDW_ID = 9223372036854775807"));
}

// A message code and its fixed text.
struct MessageCase
{
    int code;
    QString text;
};

std::ostream &operator<<(std::ostream &os, const MessageCase &c)
{
    return os << "code " << c.code;
}

class MessageTest : public ComTest, public testing::WithParamInterface<MessageCase>
{
};

TEST_P(MessageTest, GivesTheFixedText)
{
    EXPECT_EQ(str(com->GetMessage(GetParam().code)), GetParam().text);
}

// Codes 2 and 4 to 8 have texts; 1 and 3 are among the unknown codes below.
INSTANTIATE_TEST_SUITE_P(
    Codes, MessageTest,
    testing::Values(MessageCase{2, QStringLiteral("没有举办运动会！")},
                    MessageCase{4, QStringLiteral("输入错， 请重新输入。")},
                    MessageCase{5, QStringLiteral("输入错误！")},
                    MessageCase{6, QStringLiteral("该记录已存在！重新输入。")},
                    MessageCase{7, QStringLiteral("全能项目只能添加或删除，不能修改！")},
                    MessageCase{8, QStringLiteral("该项目参赛人数已报满！")}));

// A kind or code outside the tables leaves the shared buffer as the previous call left it.
class UnknownKindTest : public ComTest, public testing::WithParamInterface<int>
{
};

// Code 5 fills the buffer first, so an unknown kind must return that message unchanged.
TEST_P(UnknownKindTest, ReturnsThePreviousMessage)
{
    com->GetMessage(5);
    EXPECT_EQ(str(com->GetSXsql1(GetParam(), u"kvl_xx", u"1")), QStringLiteral("输入错误！"));
}

// Kind 33 fills the buffer with a statement, which an unknown message code must then return.
TEST_P(UnknownKindTest, ReturnsThePreviousStatement)
{
    com->GetSXsql1(33, u"kvl_xx", nullptr);
    EXPECT_EQ(str(com->GetMessage(GetParam())), QStringLiteral("SELECT * FROM kvl_xx"));
}

// Includes gaps between known kinds such as 14 and 32, negative values and the smallest int.
INSTANTIATE_TEST_SUITE_P(Outside, UnknownKindTest,
                         testing::Values(0, 1, 3, 9, 14, 32, 52, 99, -1, -11,
                                         std::numeric_limits<int>::min()));

// Both functions return the same pointer, so a pointer kept from one call shows whatever a later
// call wrote: the short message replaces the long statement, then kind 36 replaces the message.
TEST_F(ComTest, StatementsAndMessagesShareOneBuffer)
{
    const char16_t *sql = com->GetSXsql1(33, u"kvl_a_rather_long_table_name", nullptr);
    EXPECT_EQ(str(sql), QStringLiteral("SELECT * FROM kvl_a_rather_long_table_name"));
    const char16_t *msg = com->GetMessage(5);
    EXPECT_EQ(msg, sql); // rewritten in place
    EXPECT_EQ(str(sql), QStringLiteral("输入错误！"));
    com->GetSXsql1(36, u"t", u"1");
    EXPECT_EQ(str(msg), QStringLiteral("SELECT * FROM t WHERE FN_ID = 1"));
}

// Two separately created objects share the buffer: code 8 written through a is read back through
// b, because code 0 is unknown and leaves the buffer as it was.
TEST(CommonBuffer, IsSharedByEveryObjectOfTheModule)
{
    kvl::ComPtr<kvl::ComIF> a(new kvl::TCommonData(kvl::CommonSettings::builtIn()));
    kvl::ComPtr<kvl::ComIF> b(new kvl::TCommonData(kvl::CommonSettings::builtIn()));
    a->GetMessage(8);
    EXPECT_EQ(str(b->GetMessage(0)), QStringLiteral("该项目参赛人数已报满！"));
}

// Text codes and their storage.
const int textCodes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 17, 18, 19};

// Each case takes one code from textCodes, the codes that Setstring stores.
class TextCodeTest : public ComTest, public testing::WithParamInterface<int>
{
};

// A slot starts empty and keeps a copy made at the call, since filling the caller's string
// afterwards does not change it. Setting it affects no other code, and a null pointer empties it
// again.
TEST_P(TextCodeTest, StoresACopyUnderItsCode)
{
    const int code = GetParam();
    EXPECT_EQ(str(com->Getstring(code)), QString());
    QString value = QStringLiteral("D:\\运动会\\%1\\").arg(code);
    com->Setstring(reinterpret_cast<const char16_t *>(value.utf16()), code);
    value.fill(u'x'); // the caller's text may change afterwards
    EXPECT_EQ(str(com->Getstring(code)), QStringLiteral("D:\\运动会\\%1\\").arg(code));
    for (const int other : textCodes) {
        if (other != code) {
            EXPECT_EQ(str(com->Getstring(other)), QString()) << other;
        }
    }
    com->Setstring(nullptr, code);
    EXPECT_EQ(str(com->Getstring(code)), QString());
}

INSTANTIATE_TEST_SUITE_P(Codes, TextCodeTest, testing::ValuesIn(textCodes));

class OtherCodeTest : public ComTest, public testing::WithParamInterface<int>
{
};

// Setstring ignores a code outside textCodes and Getstring gives the empty text for it, so every
// stored slot stays empty.
TEST_P(OtherCodeTest, NamesNoField)
{
    com->Setstring(u"ignored", GetParam());
    EXPECT_EQ(str(com->Getstring(GetParam())), QString());
    for (const int code : textCodes)
        EXPECT_EQ(str(com->Getstring(code)), QString()) << code;
}

// 13 to 16 sit in the gap of textCodes; the rest lie outside it.
INSTANTIATE_TEST_SUITE_P(Codes, OtherCodeTest,
                         testing::Values(0, -1, 13, 14, 15, 16, 20, 100,
                                         std::numeric_limits<int>::max()));

// Getstring returns per-code storage rather than the shared buffer. A pointer fetched for code 6
// still reads its text after the statement, message, scramble, dialog and property calls, and its
// text changes only when code 6 is set again. ScriptedDialogs receives the DIS_Message call, as in
// the dialog tests.
TEST_F(ComTest, AStoredTextStaysUntilItsCodeIsWrittenAgain)
{
    kvl::ScriptedDialogs dialogs;
    com->Setstring(u"东城区代表队", 6);
    const char16_t *name = com->Getstring(6);
    com->Setstring(u"第十届运动会", 9);
    com->Setstring(u"Blue", 8);
    com->GetSXsql1(33, u"kvl_xx", nullptr);
    com->GetMessage(2);
    com->StrToMStr(u"root", 1);
    com->MStrToStr(u"wCyJoQ==", 1);
    com->DIS_Message(nullptr);
    com->SetKVLID(3);
    EXPECT_EQ(str(name), QStringLiteral("东城区代表队"));
    EXPECT_EQ(str(com->Getstring(6)), QStringLiteral("东城区代表队"));
    com->Setstring(u"西城区", 6);
    EXPECT_EQ(str(com->Getstring(6)), QStringLiteral("西城区"));
}

// Every numeric property starts at zero and both flags start false.
TEST_F(ComTest, AFreshObjectHoldsNothing)
{
    EXPECT_EQ(com->GetUserRole(), 0);
    EXPECT_EQ(com->GetKVLID(), 0);
    EXPECT_EQ(com->GetSYDWID(), 0);
    EXPECT_EQ(com->GetCSDWID(), 0);
    EXPECT_EQ(com->GetCSDWBH(), 0);
    EXPECT_EQ(com->GetCSDWBHB(), 0);
    EXPECT_EQ(com->GetCSDWBHE(), 0);
    EXPECT_EQ(com->GetBSXMLB(), 0);
    EXPECT_EQ(com->GetFontSize(), 0);
    EXPECT_EQ(com->GetBHSize(), 0);
    EXPECT_FALSE(com->GetIFOk());
    EXPECT_FALSE(com->GetIFBM());
}

// Every property round trip, the setter and getter reached through the interface table.
struct Int64Property
{
    // A property's name with its setter and getter as member pointers, called through the
    // interface table.
    const char *name;
    void (kvl::ComIF::*set)(std::int64_t);
    std::int64_t (kvl::ComIF::*get)();
};

std::ostream &operator<<(std::ostream &os, const Int64Property &p)
{
    return os << p.name;
}

class Int64PropertyTest : public ComTest, public testing::WithParamInterface<Int64Property>
{
};

// Zero, -1, a value past 32 bits and both ends of the 64-bit range must each read back unchanged.
TEST_P(Int64PropertyTest, CarriesTheFullRange)
{
    for (const std::int64_t v :
         {std::int64_t(0), std::int64_t(-1), std::int64_t(4294967296LL),
          std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
        ((*com).*GetParam().set)(v);
        EXPECT_EQ(((*com).*GetParam().get)(), v);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Properties, Int64PropertyTest,
    testing::Values(Int64Property{"KVLID", &kvl::ComIF::SetKVLID, &kvl::ComIF::GetKVLID},
                    Int64Property{"SYDWID", &kvl::ComIF::SetSYDWID, &kvl::ComIF::GetSYDWID},
                    Int64Property{"CSDWID", &kvl::ComIF::SetCSDWID, &kvl::ComIF::GetCSDWID}),
    [](const auto &info) { return std::string(info.param.name); });

struct Int32Property
{
    const char *name;
    void (kvl::ComIF::*set)(std::int32_t);
    std::int32_t (kvl::ComIF::*get)();
};

std::ostream &operator<<(std::ostream &os, const Int32Property &p)
{
    return os << p.name;
}

class Int32PropertyTest : public ComTest, public testing::WithParamInterface<Int32Property>
{
};

// No range is enforced: negative values and both ends of the 32-bit range read back as given.
TEST_P(Int32PropertyTest, StoresTheValueUnchecked)
{
    for (const std::int32_t v : {0, -1, 4, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()}) {
        ((*com).*GetParam().set)(v);
        EXPECT_EQ(((*com).*GetParam().get)(), v);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Properties, Int32PropertyTest,
    testing::Values(Int32Property{"UserRole", &kvl::ComIF::SetUserRole, &kvl::ComIF::GetUserRole},
                    Int32Property{"CSDWBH", &kvl::ComIF::SetCSDWBH, &kvl::ComIF::GetCSDWBH},
                    Int32Property{"CSDWBHB", &kvl::ComIF::SetCSDWBHB, &kvl::ComIF::GetCSDWBHB},
                    Int32Property{"CSDWBHE", &kvl::ComIF::SetCSDWBHE, &kvl::ComIF::GetCSDWBHE},
                    Int32Property{"BSXMLB", &kvl::ComIF::SetBSXMLB, &kvl::ComIF::GetBSXMLB},
                    Int32Property{"FontSize", &kvl::ComIF::SetFontSize, &kvl::ComIF::GetFontSize},
                    Int32Property{"BHSize", &kvl::ComIF::SetBHSize, &kvl::ComIF::GetBHSize}),
    [](const auto &info) { return std::string(info.param.name); });

// Setting some properties leaves the others, including SYDWID, unchanged, and the two flags switch
// independently of each other.
TEST_F(ComTest, PropertiesAreIndependentFields)
{
    com->SetCSDWBHB(100);
    com->SetCSDWBHE(199);
    com->SetKVLID(7);
    com->SetCSDWID(8);
    com->SetIFOk(true);
    EXPECT_EQ(com->GetCSDWBHB(), 100);
    EXPECT_EQ(com->GetCSDWBHE(), 199);
    EXPECT_EQ(com->GetKVLID(), 7);
    EXPECT_EQ(com->GetCSDWID(), 8);
    EXPECT_EQ(com->GetSYDWID(), 0);
    EXPECT_TRUE(com->GetIFOk());
    EXPECT_FALSE(com->GetIFBM());
    com->SetIFBM(true);
    com->SetIFOk(false);
    EXPECT_FALSE(com->GetIFOk());
    EXPECT_TRUE(com->GetIFBM());
}

// The object starts with one reference, held by com; each successful query adds one, and each
// ComPtr leaving the scope gives one back.
TEST(CommonIdentity, AnswersItsOwnInterfaceAndIUnknownOnly)
{
    auto *object = new kvl::TCommonData(kvl::CommonSettings::builtIn());
    kvl::ComPtr<kvl::ComIF> com(object);
    EXPECT_EQ(object->refCount(), 1u);
    {
        // Querying for its own interface returns the same object.
        auto again = com.query<kvl::ComIF>(kvl::IID_ComIF);
        ASSERT_TRUE(again);
        EXPECT_EQ(again.get(), com.get());
        EXPECT_EQ(object->refCount(), 2u);
        auto unknown = com.query<kvl::IUnknownIF>(kvl::IID_IUnknown);
        ASSERT_TRUE(unknown);
        EXPECT_EQ(object->refCount(), 3u);
    }
    EXPECT_EQ(object->refCount(), 1u);

    // Three other IIDs, the first differing from IID_ComIF only in its last byte.
    const kvl::Guid others[] = {
        {0x234C4135, 0x6989, 0x4462, {0xB4, 0xD4, 0xA4, 0x1C, 0xA4, 0xE4, 0x46, 0x82}},
        {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}},
        {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}}};
    for (const auto &iid : others) {
        // out is preset to a non-null value so the test can see QueryInterface clear it on
        // failure.
        void *out = reinterpret_cast<void *>(1);
        EXPECT_EQ(com->QueryInterface(iid, &out), kvl::E_NoInterface);
        EXPECT_EQ(out, nullptr);
    }
    // A null out pointer gives E_Pointer, and the failed queries leave the count at one.
    EXPECT_EQ(com->QueryInterface(kvl::IID_ComIF, nullptr), kvl::E_Pointer);
    EXPECT_EQ(object->refCount(), 1u);
}

// IID_ComIF must keep these exact fields, so callers asking for it by value still find it.
TEST(CommonIdentity, CarriesTheFixedGuid)
{
    EXPECT_EQ(kvl::IID_ComIF.data1, 0x234C4135u);
    EXPECT_EQ(kvl::IID_ComIF.data2, 0x6989);
    EXPECT_EQ(kvl::IID_ComIF.data3, 0x4462);
    const std::uint8_t tail[8] = {0xB4, 0xD4, 0xA4, 0x1C, 0xA4, 0xE4, 0x46, 0x81};
    EXPECT_TRUE(std::equal(std::begin(tail), std::end(tail), std::begin(kvl::IID_ComIF.data4)));
}

} // namespace
