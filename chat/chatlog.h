#pragma once

#include <QList>
#include <QStringList>

class QPlainTextEdit;

namespace kvl::chat {

// The chat log shown in the read-only memo: one entry per message, the newest at the end.
// It keeps the last MaxEntries messages (and no more than MaxCharacters characters of them,
// the newest message always): a flood from anyone who knows the port cannot fill the
// station's memory.
class ChatLog final
{
public:
    static constexpr qsizetype MaxEntries = 5000;
    static constexpr qsizetype MaxCharacters = 2'000'000;

    explicit ChatLog(QPlainTextEdit *memo) : m_memo(memo) {}

    // Appends each text as one entry; empty texts are no entry.
    void append(const QStringList &texts);
    void clear();
    qsizetype entries() const { return m_entries.size(); }

private:
    struct Entry
    {
        int blocks;
        qsizetype characters;
    };
    // Removes the `count` oldest entries, which fill the memo's first `blocks` lines; their
    // characters are already taken off m_characters.
    void dropOldest(qsizetype count, int blocks);

    QPlainTextEdit *m_memo;
    QList<Entry> m_entries;
    qsizetype m_characters = 0;
};

} // namespace kvl::chat
