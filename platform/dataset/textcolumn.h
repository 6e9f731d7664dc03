#pragma once

#include <QStringView>
#include <QtGlobal>

#include <cstdint>
#include <vector>

namespace kvl::detail {

// Empties a vector and gives its memory back (assigning {} would keep the capacity).
template <typename T> void freeVector(std::vector<T> &v)
{
    std::vector<T>().swap(v);
}

// The texts of one column in physical row order. Each row holds the offset of its text in one
// UTF-16 buffer, where a text is stored once as a length prefix and its characters; rows with
// equal texts share one copy while repeats are common (unit, event and group names), and a
// column of mostly distinct texts stops looking for repeats so it pays nothing for them.
class TextColumn
{
public:
    qsizetype size() const { return qsizetype(m_offsets.size()); }
    bool isNull(qsizetype row) const { return m_offsets[size_t(row)] == NullText; }
    QStringView at(qsizetype row) const; // empty for null
    // True when both rows refer to one stored copy: equal texts, without comparing them.
    bool sharesText(qsizetype a, qsizetype b) const
    {
        return m_offsets[size_t(a)] == m_offsets[size_t(b)];
    }

    void reserve(qsizetype rows, qsizetype chars);
    void squeeze(); // gives back the slack of growing
    void clear();

    void append(QStringView text) { m_offsets.push_back(intern(text)); }
    void appendNull() { m_offsets.push_back(NullText); }
    void appendUtf8(const char *data, qsizetype size);
    void appendLatin1(const char *data, qsizetype size);
    void insert(qsizetype row, QStringView text);
    void insertNull(qsizetype row);
    void set(qsizetype row, QStringView text);
    void setNull(qsizetype row);
    void erase(qsizetype row);

    size_t memoryBytes() const;

private:
    static constexpr quint32 NullText = 0xffffffffu;
    static constexpr quint32 NoSlot = 0xffffffffu;

    quint32 intern(QStringView text);
    // Keeps the text just written at `offset` (the end of the buffer), or drops it for an
    // equal stored one; returns the offset the row refers to.
    quint32 keepOrShare(quint32 offset);
    char16_t *grow(qsizetype count);                  // room for count more units, at the end
    quint32 writePrefix(qsizetype length, bool wide); // at the end; returns its offset
    void putPrefix(quint32 offset, qsizetype length, bool wide);

    qsizetype findSlot(QStringView text, size_t hash) const;
    void addToIndex(quint32 offset, size_t hash);
    void growIndex();
    void stopSharing();
    void release(qsizetype row);
    void maybeCompact();
    void compact();

    std::vector<quint32> m_offsets;
    std::vector<char16_t> m_chars;
    std::vector<quint32> m_slots; // open addressing: offsets of distinct texts, or NoSlot
    size_t m_distinct = 0;
    size_t m_interned = 0;  // texts stored since sharing (re)started
    size_t m_deadChars = 0; // units no row may refer to any more (an upper bound)
    bool m_sharing = true;
};

} // namespace kvl::detail
