// The demo organisation's documents settings: scrambled as the system reads them and naming
// the account that scripts/ftpserver serves.

#include "CommonInterfaceRealization.h"
#include "commatext.h"
#include "commonsettings.h"
#include "testdb.h"
#include "utf16text.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

namespace {

// Reads a NAME = "value" line from scripts/ftpserver.py, so the expected account follows the
// script; a missing file or line gives an empty string.
QString scriptConstant(const QString &name)
{
    QFile script(kvltest::sourcePath(QStringLiteral("scripts/ftpserver.py")));
    if (!script.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpression line(QStringLiteral("^%1 = \"([^\"]*)\"$").arg(name),
                                  QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(script.readAll())).captured(1);
}

TEST(DemoDocuments, TheOrganisationNamesTheDemoServerScrambled)
{
    const kvltest::DbSettings s = kvltest::TestDb::freshDatabase(
        QStringLiteral("kvl_meetdocs_demo"), kvltest::demoSqlFiles());
    kvltest::TestDb db(s.database);
    const QString stored =
        db.scalar(QStringLiteral("SELECT FC_FTPCS FROM sydwid WHERE FN_ID = 1001"))
            .value_or(QString());
    // An empty value means the demo SQL files set no FTP parameters for organisation 1001.
    ASSERT_FALSE(stored.isEmpty());
    kvl::ComPtr<kvl::ComIF> com(new kvl::TCommonData(kvl::CommonSettings::builtIn()));
    // MStrToStr with 2 undoes the scrambling that the form test applies with StrToMStr and the
    // same 2; the plain text is three comma-separated items.
    const QString plain = kvl::fromU16(com->MStrToStr(kvl::u16(stored), 2));
    const QStringList items = kvl::splitCommaText(plain);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], QStringLiteral("127.0.0.1"));
    EXPECT_EQ(items[1], scriptConstant(QStringLiteral("DEMO_USER")));
    EXPECT_EQ(items[2], scriptConstant(QStringLiteral("DEMO_PASSWORD")));
    // An empty password would also fail the next check, since every text contains the empty
    // string.
    EXPECT_FALSE(items[2].isEmpty());
    // Stored scrambled, never in the clear.
    EXPECT_FALSE(stored.contains(items[2]));
}

} // namespace
