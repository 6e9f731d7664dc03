#include "comfixture.h"

using kvltest::ComTest;
using kvltest::str;

namespace {

// Before any statement or message was built, an unknown kind or code gives the empty text.
// A program of its own, since the buffer is shared by the whole module.
TEST_F(ComTest, TheSharedBufferStartsEmpty)
{
    EXPECT_EQ(str(com->GetSXsql1(14, u"kvl_xx", u"1")), QString());
    EXPECT_EQ(str(com->GetMessage(0)), QString());
    EXPECT_EQ(str(com->GetSXsql1(99, nullptr, nullptr)), QString());
    EXPECT_EQ(str(com->GetMessage(5)), QStringLiteral("输入错误！"));
}

} // namespace
