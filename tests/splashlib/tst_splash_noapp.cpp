#include "splashentry.h"

#include <QLibrary>
#include <QString>

#include <gtest/gtest.h>

// Without the host's application object no window can be made: the entry answers 0.
TEST(SplashLibrary, NoApplicationNoWindow)
{
    QLibrary lib(qEnvironmentVariable("KVL_APP_DIR") + QStringLiteral("/DLL/splashlib"));
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    auto entry = reinterpret_cast<TShowLogo>(lib.resolve(ShowLogoEntry));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(0, 1000), 0);
    EXPECT_EQ(entry(0, 0), 0);
}
