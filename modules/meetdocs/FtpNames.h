#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the documents module accepts from a server listing and how it forms paths from it.
namespace meetdocs {

// A detailed listing line of a directory: a leading "d" in the Unix style ("drwxr-xr-x ..."),
// "<DIR>" anywhere in the MS-DOS style.
bool isDirectoryLine(const QString &line);

// One entry of a listed folder.
struct ListedEntry
{
    QString name;
    bool folder = false;
};

// The entries of a folder in the detailed listing's order: each detailed line goes with the
// name of the name listing that it ends with (the longest such name, each name once; a
// symbolic link's line ends in " -> target" after its name). Lines that name no listed entry
// ("total 12", ".", "..", a blank line) are left out, and so are names without a line. The
// two listings may come in different orders.
QList<ListedEntry> pairListing(const QStringList &details, const QStringList &names);

// A name that stays inside its folder: not empty, not "." or "..", no "/" or "\", no control
// characters.
bool isPlainName(const QString &name);

// A folder's path on the server: "/" + name under the root, else dir + "/" + name.
QString joinFtpPath(const QString &dir, const QString &name);

// The lines of a listing (CR LF or LF), without a last empty line.
QStringList listingLines(const QString &text);

// `name` in the code page `encoding` ("UTF-8", "GBK", ...; UTF-8 where Qt knows no such code
// page), as it goes to the server.
QByteArray encodedName(const QString &name, const QString &encoding);

// The characters of `name` that `encoding` cannot carry, each once, in the order they first
// appear: the server would get "?" in their place, and so another name. U+FFFD, which stands
// where a listing held bytes that could not be read, is never carried: sent back, it would not
// name the file it stands for.
QString charactersOutside(const QString &name, const QString &encoding);

// True when `file` (absolute) names an entry directly inside the existing folder `folder`.
bool liesInside(const QString &folder, const QString &file);

} // namespace meetdocs
