/*
 * Turns a server's two folder listings into named entries and checks names and paths before they
 * go to the server or onto disk. pairListing drops "total" lines and link targets, then matches
 * each detailed line to a name from the name listing, with isDirectoryLine supplying the folder
 * flag. isPlainName decides whether a name stays inside its folder, and charactersOutside and
 * encodedName test whether the connection's code page carries a name byte for byte. joinFtpPath
 * builds server paths, and liesInside checks that a local target sits directly inside a chosen
 * folder.
 */
#include "FtpNames.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

namespace meetdocs {

bool isDirectoryLine(const QString &line)
{
    // The Unix test comes first because a Unix line's name could contain "<DIR>", which the MS-DOS
    // test alone would take for a folder.
    static const QRegularExpression unixStyle(QStringLiteral("^[-dlbcps][-rwxsStTlL]{9}"));
    if (unixStyle.match(line).hasMatch())
        return line.startsWith(QLatin1Char('d'));
    // Without a Unix mode field the line is read as MS-DOS style, and any line lacking "<DIR>"
    // counts as a file.
    return line.contains(QLatin1String("<DIR>"));
}

namespace {

// The part of a Unix-style link line before " -> target".
QString withoutLinkTarget(const QString &line)
{
    static const QRegularExpression link(QStringLiteral("^l[-rwxsStTlL]{9}"));
    if (!link.match(line).hasMatch())
        return line;
    // The last arrow is taken, so a link name that itself contains " -> " stays whole; a link line
    // with no arrow is returned unchanged.
    const qsizetype arrow = line.lastIndexOf(QLatin1String(" -> "));
    return arrow < 0 ? line : line.left(arrow);
}

} // namespace

QList<ListedEntry> pairListing(const QStringList &details, const QStringList &names)
{
    // Counting each name instead of keeping a set lets a name listed twice pair with two lines,
    // and never with more.
    QHash<QString, int> unpaired; // name -> how often it is still to be paired
    for (const QString &name : names)
        ++unpaired[name];
    // The block-count line of a Unix listing never names an entry, so it is skipped before
    // matching.
    static const QRegularExpression total(QStringLiteral("^total\\s+[0-9]+\\s*$"));
    QList<ListedEntry> entries;
    entries.reserve(details.size());
    for (const QString &detail : details) {
        if (total.match(detail).hasMatch())
            continue;
        const QString line = withoutLinkTarget(detail);
        // From the left, so the longest name that ends the line (after a blank, or the whole
        // line) wins.
        for (qsizetype from = 0; from <= line.size();) {
            // Example: for "drwxr-xr-x 2 u g 4096 Jan 1 old notes", with both "old notes" and
            // "notes" listed, the shorter tails are tried from the left, so "old notes" is found
            // and paired before "notes" is tried.
            const auto found = unpaired.find(line.mid(from));
            if (found != unpaired.end()) {
                // The folder flag is read from the untrimmed detail line; only its mode field or
                // "<DIR>" matters there.
                entries.append({found.key(), isDirectoryLine(detail)});
                // When a name's count reaches zero it is removed, so later lines cannot pair with
                // it again.
                if (--found.value() == 0)
                    unpaired.erase(found);
                break;
            }
            // When nothing matches, the search moves past the next blank and tries a shorter tail;
            // a line with no blank left pairs with nothing and is dropped.
            const qsizetype blank = line.indexOf(QLatin1Char(' '), from);
            if (blank < 0)
                break;
            from = blank + 1;
        }
    }
    return entries;
}

bool isPlainName(const QString &name)
{
    // "." and ".." would name the folder itself or its parent rather than an entry in it.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // Forward and back slashes, C0 controls, DEL and any other Unicode control character each
        // make the name unusable.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 ||
            c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString joinFtpPath(const QString &dir, const QString &name)
{
    // Example: "/" and "a" give "/a"; "/x" and "a" give "/x/a". The name itself is not checked
    // here.
    if (dir.endsWith(QLatin1Char('/')))
        return dir + name;
    return dir + QLatin1Char('/') + name;
}

QStringList listingLines(const QString &text)
{
    // Example: "a\r\nb\r\n" splits into "a\r", "b\r" and "", the CRs are chopped and the final
    // empty string is dropped, leaving "a" and "b".
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &l : lines) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    }
    // Only the last empty line goes; blank lines inside the text stay.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray encodedName(const QString &name, const QString &encoding)
{
    // QStringEncoder takes the code page's name. An unknown name makes it invalid, and the name is
    // then sent as UTF-8, the same fallback that carries uses.
    QStringEncoder encoder(encoding.toLatin1().constData());
    if (!encoder.isValid())
        return name.toUtf8();
    return encoder.encode(name);
}

namespace {

// One character (a code point, so a surrogate pair whole) there and back: a code page without
// it gives "?" or a look-alike.
bool carries(const QString &character, const QString &encoding)
{
    // This check comes before encoding because UTF-8 would carry U+FFFD through unchanged.
    if (character == QChar(QChar::ReplacementCharacter))
        return false;
    QStringEncoder encoder(encoding.toLatin1().constData());
    if (!encoder.isValid())
        encoder = QStringEncoder(QStringConverter::Utf8);
    // hasError catches a character the encoder cannot write at all; the round trip below catches
    // one it silently replaced with "?" or a look-alike.
    const QByteArray bytes = encoder.encode(character);
    if (encoder.hasError())
        return false;
    QStringDecoder decoder(encoding.toLatin1().constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringConverter::Utf8);
    const QString back = decoder.decode(bytes);
    return !decoder.hasError() && back == character;
}

} // namespace

QString charactersOutside(const QString &name, const QString &encoding)
{
    QString outside;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // A high surrogate followed by a low one is a single code point and is tested as a pair; a
        // lone surrogate is tested alone.
        const qsizetype length =
            name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()
                ? 2
                : 1;
        const QString character = name.mid(i, length);
        // Skips the low surrogate already taken; the loop's ++i moves on to the next character.
        i += length - 1;
        // Testing contains first keeps each character once and spares repeated characters the
        // round trip.
        if (!outside.contains(character) && !carries(character, encoding))
            outside += character;
    }
    return outside;
}

bool liesInside(const QString &folder, const QString &file)
{
    // An empty canonical path means the folder does not exist, and everything is refused.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder.isEmpty())
        return false;
    // Example: folder "/tmp/f" and file "/tmp/f/../g" clean to "/tmp/g", whose parent "/tmp"
    // differs from "/tmp/f", so the file is refused.
    const QFileInfo target(QDir::cleanPath(file));
    if (!isPlainName(target.fileName()))
        return false;
    // Only the parent is made canonical because the file need not exist yet; a parent reached
    // through a link is compared by its real path.
    return QFileInfo(target.absolutePath()).canonicalFilePath() == canonicalFolder;
}

} // namespace meetdocs
