/*
 * Resolves the executable's path, or a path given to setProgramFile, and derives from it the
 * program folder, the platform's library path under DLL/ and the .ini path. Every derived path
 * follows the override.
 */
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace kvl {

namespace {
// A function-local static, so the override starts empty before any setter runs.
QString &overridden()
{
    static QString path;
    return path;
}
} // namespace

QString programFile()
{
    return overridden().isEmpty() ? QCoreApplication::applicationFilePath() : overridden();
}

void setProgramFile(const QString &path)
{
    overridden() = path;
}

QString programFolder()
{
    return QFileInfo(programFile()).absolutePath() + QLatin1Char('/');
}

QString libraryPath(const QString &baseName)
{
#if defined(_WIN32)
    const QString suffix = QStringLiteral(".dll");
#else
    const QString suffix = QStringLiteral(".so");
#endif
    return programFolder() + QStringLiteral("DLL/") + baseName + suffix;
}

QString programIniPath()
{
    const QFileInfo exe(programFile());
    // completeBaseName drops only the last suffix, so /opt/app/run.bin gives /opt/app/run.ini.
    return exe.absolutePath() + QLatin1Char('/') + exe.completeBaseName() + QStringLiteral(".ini");
}

} // namespace kvl
