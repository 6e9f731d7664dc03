/*
 * Reads .ini text into a list of lines. Each line keeps its raw text and its section, and key
 * lines also keep a trimmed key and value, so text() gives back what was read except for line
 * endings. findKey matches section and key names without regard to case. setValue rewrites a
 * matching line in place, or inserts a new line at the end of its section, adding the header when
 * the section is absent.
 */
#include "inifile.h"

#include <QFile>
#include <QSaveFile>

namespace kvl {

IniFile IniFile::load(const QString &path)
{
    QFile file(path);
    // An empty but readable file still counts as existing; only a failed open gives the default,
    // non-existing object.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    IniFile ini = parse(QString::fromUtf8(file.readAll()));
    ini.m_exists = true;
    return ini;
}

IniFile IniFile::parse(const QString &text)
{
    IniFile ini;
    QString normalised = text;
    if (normalised.startsWith(QChar(0xFEFF)))
        normalised.remove(0, 1);
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    // The final newline would leave one empty entry; dropping it lets text(), which ends every
    // line with a newline, give back the same text.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString section;
    for (const QString &raw : lines) {
        Line line{raw, section, {}, {}, false};
        const QString t = raw.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            // Lines before any header keep the empty section name, and findKey reaches them
            // through an empty section argument.
            section = t.mid(1, t.size() - 2).trimmed();
            line.section = section;
            line.isHeader = true;
        } else if (!t.startsWith(QLatin1Char(';')) && !t.startsWith(QLatin1Char('#'))) {
            const qsizetype eq = t.indexOf(QLatin1Char('='));
            // eq > 0 rejects a line that starts with '=', so that line keeps an empty key and is
            // never found.
            if (eq > 0) {
                line.key = t.left(eq).trimmed();
                line.value = t.mid(eq + 1).trimmed();
            }
        }
        ini.m_lines.append(line);
    }
    return ini;
}

int IniFile::findKey(const QString &section, const QString &key) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line &l = m_lines.at(i);
        if (!l.isHeader && !l.key.isEmpty() &&
            l.section.compare(section, Qt::CaseInsensitive) == 0 &&
            l.key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::sectionEnd(const QString &section) const
{
    int end = -1;
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line &l = m_lines.at(i);
        if (l.section.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        // The first line of the section always counts; later blank lines do not. For "[a]", "x=1",
        // "", "[b]" the end is 2, so a new key lands before the blank.
        if (l.isHeader || !l.raw.trimmed().isEmpty() || end < 0)
            end = i + 1;
    }
    return end;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const int i = findKey(section, key);
    if (i < 0)
        return std::nullopt;
    return m_lines.at(i).value;
}

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    return value(section, key).value_or(fallback);
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    // One line per value: a line break would end it, so it is written as a blank.
    QString flat = value;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString raw = key + QLatin1Char('=') + flat;
    const Line line{raw, section, key, flat.trimmed(), false};
    // An existing key keeps its place in the file; its raw text is rewritten as key=value.
    if (const int i = findKey(section, key); i >= 0) {
        m_lines[i] = line;
        return;
    }
    int end = sectionEnd(section);
    if (end < 0) {
        // The separating blank takes the previous section, so it counts as that section's trailing
        // blank.
        if (!m_lines.isEmpty() && !m_lines.last().raw.trimmed().isEmpty())
            m_lines.append({QString(), m_lines.last().section, {}, {}, false});
        m_lines.append({QLatin1Char('[') + section + QLatin1Char(']'), section, {}, {}, true});
        end = static_cast<int>(m_lines.size());
    }
    m_lines.insert(end, line);
}

QString IniFile::text() const
{
    QString out;
    for (const Line &l : m_lines)
        out += l.raw + QLatin1Char('\n');
    return out;
}

bool IniFile::save(const QString &path) const
{
    // QSaveFile writes to a temporary file and replaces the target only when commit succeeds;
    // commit also fails after a write error.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text().toUtf8());
    return file.commit();
}

} // namespace kvl
