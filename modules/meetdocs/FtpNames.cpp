#include "FtpNames.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace meetdocs {

bool isDirectoryLine(const QString &line)
{
    static const QRegularExpression unixStyle(QStringLiteral("^[-dlbcps][-rwxsStTlL]{9}"));
    if (unixStyle.match(line).hasMatch())
        return line.startsWith(QLatin1Char('d'));
    return line.contains(QLatin1String("<DIR>"));
}

bool isPlainName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 ||
            c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString joinFtpPath(const QString &dir, const QString &name)
{
    if (dir.endsWith(QLatin1Char('/')))
        return dir + name;
    return dir + QLatin1Char('/') + name;
}

QStringList listingLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &l : lines) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool liesInside(const QString &folder, const QString &file)
{
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder.isEmpty())
        return false;
    const QFileInfo target(QDir::cleanPath(file));
    if (!isPlainName(target.fileName()))
        return false;
    return QFileInfo(target.absolutePath()).canonicalFilePath() == canonicalFolder;
}

} // namespace meetdocs
