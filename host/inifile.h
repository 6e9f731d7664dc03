#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kvl {

// A small .ini reader and writer that keeps the file readable and editable by hand: UTF-8
// text, section and key names as written (QSettings would percent-encode Chinese keys),
// comments, blank lines and unknown entries kept in place when a value is rewritten.
class IniFile final
{
public:
    // An absent or unreadable file reads as empty; exists() tells them apart.
    static IniFile load(const QString &path);
    static IniFile parse(const QString &text);

    bool exists() const { return m_exists; }
    std::optional<QString> value(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &fallback) const;
    void setValue(const QString &section, const QString &key, const QString &value);

    QString text() const;
    bool save(const QString &path) const; // false when the file cannot be written

private:
    struct Line
    {
        QString raw;     // kept as it was for comments, blanks and unparsed lines
        QString section; // the section this line belongs to
        QString key;     // empty unless a "key=value" line
        QString value;
        bool isHeader = false;
    };

    int findKey(const QString &section, const QString &key) const;
    int sectionEnd(const QString &section) const; // -1 when the section is absent

    QList<Line> m_lines;
    bool m_exists = false;
};

} // namespace kvl
