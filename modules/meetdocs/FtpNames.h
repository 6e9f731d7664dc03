#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the documents module accepts from a server listing and how it forms paths from it.
namespace meetdocs {

// A detailed listing line of a directory: a leading "d" in the Unix style ("drwxr-xr-x ..."),
// "<DIR>" anywhere in the MS-DOS style.
bool isDirectoryLine(const QString &line);

// A name that stays inside its folder: not empty, not "." or "..", no "/" or "\", no control
// characters.
bool isPlainName(const QString &name);

// A folder's path on the server: "/" + name under the root, else dir + "/" + name.
QString joinFtpPath(const QString &dir, const QString &name);

// The lines of a listing (CR LF or LF), without a last empty line.
QStringList listingLines(const QString &text);

// True when `file` (absolute) names an entry directly inside the existing folder `folder`.
bool liesInside(const QString &folder, const QString &file);

} // namespace meetdocs
