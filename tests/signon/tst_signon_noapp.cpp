#include "signonentry.h"

#include <QLibrary>
#include <QString>

#include <gtest/gtest.h>

// Without the host's application object no dialog can be made: the entry answers 0.
TEST(SignonLibrary, NoApplicationNoDialog)
{
    QLibrary lib(qEnvironmentVariable("KVL_APP_DIR") + QStringLiteral("/DLL/signon"));
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    auto entry = reinterpret_cast<TDllshowForm>(lib.resolve(DllshowFormEntry));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(0, nullptr, nullptr), 0);
}
