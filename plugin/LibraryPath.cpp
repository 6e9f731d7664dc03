/*
 * Builds the full path of a library in the program's DLL folder, with the platform's library
 * suffix.
 */
#include "LibraryPath.h"

#include "F_Common.h"

#include <QCoreApplication>
#include <QDir>

namespace kvl::plugin {

QString dllFile(const QString &baseName)
{
    QString folder = G_ComIF ? fromServiceText(G_ComIF->Getstring(5)) : QString();
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath() + QStringLiteral("/DLL/");
    // The folder is normalised before the name is added, e.g. "C:\App\DLL" becomes "C:/App/DLL/".
    folder = QDir::fromNativeSeparators(folder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
#if defined(Q_OS_WIN)
    return folder + baseName + QStringLiteral(".dll");
#else
    return folder + baseName + QStringLiteral(".so");
#endif
}

} // namespace kvl::plugin
