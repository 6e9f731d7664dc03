// kvl-mkstore: writes a configuration store (System/cfgdesk.DAT) from settings, scrambling each
// value as the system expects it.

#include "CommonInterface.h"
#include "CommonInterfaceRealization.h"
#include "jeterror.h"
#include "jetstore.h"
#include "jetwriter.h"
#include "storesettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <stdexcept>

using namespace kvl;

namespace {

// Prefixes the tool name, writes to stderr and returns exit status 1, so main can return fail(...)
// directly.
int fail(const QString &message)
{
    std::fprintf(stderr, "kvl-mkstore: %s\n", qPrintable(message));
    return 1;
}

// KEY=VALUE lines, UTF-8; blank lines and lines starting with '#' are skipped.
bool readSettingsFile(const QString &name, QList<StoreSetting> &out, QString &error)
{
    // "-" reads standard input; otherwise the comma expression sets the file name before opening
    // it.
    QFile file;
    const bool ok = name == QLatin1String("-")
                        ? file.open(stdin, QIODevice::ReadOnly)
                        : (file.setFileName(name), file.open(QIODevice::ReadOnly));
    if (!ok) {
        error = QStringLiteral("%1: %2").arg(name, file.errorString());
        return false;
    }
    // Counts every physical line, skipped ones included, so an error names the real line in the
    // file.
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        QString line = QString::fromUtf8(file.readLine());
        // LF, then CR, are stripped so CRLF files parse the same; other whitespace in the value is
        // kept.
        if (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Only a '#' in the first column starts a comment; an indented '#' line goes to
        // parseSetting and fails without '='.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Lines from a file are always scrambled; a file has no raw form.
        const auto s = parseSetting(line, true);
        if (!s) {
            error = QStringLiteral("%1:%2: KEY=VALUE expected").arg(name).arg(number);
            return false;
        }
        out.append(*s);
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kvl-mkstore"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes the configuration store FILE: table XTCS, one row per setting, each value "
        "scrambled with the kind of its key. Rows come in the order given: named options "
        "first, then --from, --set and --raw. Use --from (a file or - for standard input) to "
        "keep the password off the command line."));
    parser.addHelpOption();
    QList<QCommandLineOption> named;
    // One option per table entry, appended in table order, so named[i] matches storeKeys()[i] in
    // the loop below.
    for (const StoreKey &k : storeKeys()) {
        named.append(
            QCommandLineOption(QString::fromLatin1(k.option),
                               QStringLiteral("%1 (key \"%2\", kind %3).")
                                   .arg(QString::fromLatin1(k.meaning), QString::fromUtf16(k.key))
                                   .arg(k.kind),
                               QStringLiteral("text")));
        parser.addOption(named.last());
    }
    const QCommandLineOption from(
        QStringLiteral("from"), QStringLiteral("KEY=VALUE lines (UTF-8, # comments) to scramble."),
        QStringLiteral("file"));
    const QCommandLineOption set(QStringLiteral("set"),
                                 QStringLiteral("One setting to scramble; repeatable."),
                                 QStringLiteral("KEY=VALUE"));
    const QCommandLineOption raw(QStringLiteral("raw"),
                                 QStringLiteral("One row stored exactly as given; repeatable."),
                                 QStringLiteral("KEY=VALUE"));
    const QCommandLineOption closed(QStringLiteral("closed"),
                                    QStringLiteral("Leave the file with its closed-form header, "
                                                   "as the program leaves it when it ends."));
    parser.addOptions({from, set, raw, closed});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The store to write."));
    parser.process(app);

    if (parser.positionalArguments().size() != 1)
        return fail(QStringLiteral("exactly one FILE is needed (see --help)"));
    const QString path = parser.positionalArguments().first();

    QList<StoreSetting> settings;
    // Named options come first, in table order, whatever their order on the command line; value()
    // gives the last one when an option is repeated.
    for (qsizetype i = 0; i < named.size(); ++i)
        if (parser.isSet(named[i]))
            settings.append({QString::fromUtf16(storeKeys()[i].key), parser.value(named[i]), true});
    // Several --from files are read in the order given, and the first bad line stops the tool.
    for (const QString &file : parser.values(from)) {
        QString error;
        if (!readSettingsFile(file, settings, error))
            return fail(error);
    }
    // All --set rows come before all --raw rows, even when they are interleaved on the command
    // line, because each option's values are gathered separately.
    for (const auto &[option, scramble] : {std::pair{&set, true}, std::pair{&raw, false}}) {
        for (const QString &text : parser.values(*option)) {
            const auto s = parseSetting(text, scramble);
            if (!s)
                return fail(QStringLiteral("\"%1\": KEY=VALUE expected").arg(text));
            settings.append(*s);
        }
    }

    // The same object scrambles the values and, with --closed, works on the finished file.
    ComPtr<ComIF> com(new TCommonData());
    try {
        // storeRows runs as an argument before writeDatabase, so a scrambled key outside the table
        // throws before any file is written.
        jet::writeDatabase(path, {jet::settingsTable(storeRows(*com, settings))});
        // Runs only after the database is fully written, since it works on the file at path.
        if (parser.isSet(closed))
            com->EncrypMDB(reinterpret_cast<const char16_t *>(path.utf16()));
    } catch (const jet::JetError &e) {
        return fail(e.message());
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
    return 0;
}
