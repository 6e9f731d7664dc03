/*
 * Holds the constants every program must share. builtIn fixes the defaults, and load starts from
 * them, replacing each one only with an ini value of the right form. forProgram reads the ini in
 * the running program's folder, and openHeader is the form a closed header must differ from.
 */
#include "commonsettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QStringConverter>

namespace kvl {

namespace {

constexpr int headerSize = 16;

bool inRange(qint64 v, qint64 low, qint64 high)
{
    return v >= low && v <= high;
}

} // namespace

CommonSettings CommonSettings::builtIn()
{
    CommonSettings s;
    s.scrambleKey1 = 37159;
    s.scrambleKey2 = 802613;
    s.closedHeader = QByteArray::fromHex("4b564c1a00ff53746f72652041742052");
    s.ansiCodePage = QStringLiteral("GBK");
    s.ftpPort = 21;
    return s;
}

CommonSettings CommonSettings::load(const QString &iniPath)
{
    CommonSettings s = builtIn();
    if (!QFileInfo::exists(iniPath))
        return s;
    const QSettings ini(iniPath, QSettings::IniFormat);
    bool ok = false;
    // Each key is read on its own. A missing key, non-numeric text or a value outside the digit
    // range keeps the default, so 1234 for Key1 leaves the built-in key.
    const qint64 key1 = ini.value(QStringLiteral("Scramble/Key1")).toLongLong(&ok);
    if (ok && inRange(key1, 10000, 99999))
        s.scrambleKey1 = static_cast<std::int32_t>(key1);
    const qint64 key2 = ini.value(QStringLiteral("Scramble/Key2")).toLongLong(&ok);
    if (ok && inRange(key2, 100000, 999999))
        s.scrambleKey2 = static_cast<std::int32_t>(key2);
    const QByteArray header =
        QByteArray::fromHex(ini.value(QStringLiteral("Store/ClosedHeader")).toByteArray());
    // A header equal to the open form is refused, so a store at rest always differs from an open
    // one.
    if (header.size() == headerSize && header != openHeader())
        s.closedHeader = header;
    const QString codePage = ini.value(QStringLiteral("System/AnsiCodePage")).toString();
    if (!codePage.isEmpty() && QStringEncoder(codePage.toLatin1().constData()).isValid())
        s.ansiCodePage = codePage;
    const qint64 ftpPort = ini.value(QStringLiteral("Ftp/Port")).toLongLong(&ok);
    if (ok && inRange(ftpPort, 1, 65535))
        s.ftpPort = static_cast<int>(ftpPort);
    return s;
}

CommonSettings CommonSettings::forProgram()
{
    if (!QCoreApplication::instance())
        return builtIn();
    return load(QCoreApplication::applicationDirPath() + QStringLiteral("/System/kvlsys.ini"));
}

QByteArray CommonSettings::openHeader()
{
    // The length is given because the text begins with a NUL, which would otherwise end it at
    // once.
    return QByteArray("\x00\x01\x00\x00Standard Jet", headerSize);
}

} // namespace kvl
