#include "textcolumn.h"

#include "dataset.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>

namespace kvl::detail {

namespace {

// A text is stored as its length and then its units. Lengths below 0x8000 take one unit;
// longer ones take two, the first with its top bit set.
constexpr qsizetype NarrowLimit = 0x8000;

QStringView textAtOffset(const char16_t *base, quint32 offset)
{
    const char16_t *p = base + offset;
    if (p[0] & 0x8000u)
        return QStringView(p + 2, (qsizetype(p[0] & 0x7fffu) << 16) | p[1]);
    return QStringView(p + 1, p[0]);
}

size_t storedUnits(QStringView text)
{
    return size_t(text.size()) + (text.size() < NarrowLimit ? 1 : 2);
}

size_t hashOf(QStringView text)
{
    return qHash(text, size_t(QHashSeed::globalSeed()));
}

bool isAscii(const char *data, qsizetype size)
{
    unsigned char bits = 0;
    for (qsizetype i = 0; i < size; ++i)
        bits |= static_cast<unsigned char>(data[i]);
    return bits < 0x80;
}

// Sharing is given up once a column has this many distinct texts and more than half of the
// texts it stored were new: looking for repeats would then cost more than it saves.
constexpr size_t SharingTrial = 1024;

} // namespace

QStringView TextColumn::at(qsizetype row) const
{
    const quint32 offset = m_offsets[size_t(row)];
    if (offset == NullText)
        return {};
    return textAtOffset(m_chars.data(), offset);
}

void TextColumn::reserve(qsizetype rows, qsizetype chars)
{
    m_offsets.reserve(size_t(rows));
    if (chars > 0)
        m_chars.reserve(size_t(chars));
}

void TextColumn::squeeze()
{
    m_offsets.shrink_to_fit();
    m_chars.shrink_to_fit();
}

void TextColumn::clear()
{
    freeVector(m_offsets);
    freeVector(m_chars);
    freeVector(m_slots);
    m_distinct = 0;
    m_interned = 0;
    m_deadChars = 0;
    m_sharing = true;
}

char16_t *TextColumn::grow(qsizetype count)
{
    const size_t needed = m_chars.size() + size_t(count);
    // Offsets are 32 bits, and the highest one marks null.
    if (needed >= NullText)
        throw DataSetError(QStringLiteral("Text column storage is full"));
    if (needed > m_chars.capacity()) {
        // Grow by half rather than double: the slack counts against the memory budget.
        m_chars.reserve(std::max<size_t>(needed, m_chars.capacity() + m_chars.capacity() / 2 + 64));
    }
    const size_t at = m_chars.size();
    m_chars.resize(needed);
    return m_chars.data() + at;
}

void TextColumn::putPrefix(quint32 offset, qsizetype length, bool wide)
{
    char16_t *p = m_chars.data() + offset;
    if (wide) {
        p[0] = char16_t(0x8000u | quint32(length >> 16));
        p[1] = char16_t(length & 0xffff);
    } else {
        p[0] = char16_t(length);
    }
}

quint32 TextColumn::writePrefix(qsizetype length, bool wide)
{
    const quint32 offset = quint32(m_chars.size());
    grow(wide ? 2 : 1);
    putPrefix(offset, length, wide);
    return offset;
}

quint32 TextColumn::intern(QStringView text)
{
    size_t hash = 0;
    if (m_sharing) {
        hash = hashOf(text);
        const qsizetype slot = findSlot(text, hash);
        ++m_interned;
        if (slot >= 0)
            return m_slots[size_t(slot)];
    }
    const quint32 offset = writePrefix(text.size(), text.size() >= NarrowLimit);
    std::copy_n(text.utf16(), text.size(), grow(text.size()));
    if (m_sharing)
        addToIndex(offset, hash);
    return offset;
}

quint32 TextColumn::keepOrShare(quint32 offset)
{
    if (!m_sharing)
        return offset;
    ++m_interned;
    const QStringView text = textAtOffset(m_chars.data(), offset);
    const size_t hash = hashOf(text);
    const qsizetype slot = findSlot(text, hash);
    if (slot < 0) {
        addToIndex(offset, hash);
        return offset;
    }
    m_chars.resize(offset);
    return m_slots[size_t(slot)];
}

void TextColumn::appendUtf8(const char *data, qsizetype size)
{
    if (size <= 0) {
        append(QStringView(u""));
        return;
    }
    const bool wide = size >= NarrowLimit;
    if (isAscii(data, size)) {
        // Codes, numbers and most names: one unit per byte, no decoder.
        appendLatin1(data, size);
        return;
    }
    // Never more UTF-16 units than UTF-8 bytes; the unused tail is given back at once.
    const quint32 offset = writePrefix(0, wide);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QChar *out = reinterpret_cast<QChar *>(grow(decoder.requiredSpace(size)));
    const qsizetype length = decoder.appendToBuffer(out, QByteArrayView(data, size)) - out;
    m_chars.resize(offset + (wide ? 2 : 1) + size_t(length));
    putPrefix(offset, length, wide);
    m_offsets.push_back(keepOrShare(offset));
}

void TextColumn::appendLatin1(const char *data, qsizetype size)
{
    size = std::max<qsizetype>(size, 0);
    const bool wide = size >= NarrowLimit;
    const quint32 offset = quint32(m_chars.size());
    char16_t *out = grow((wide ? 2 : 1) + size); // the prefix and the units at once
    putPrefix(offset, size, wide);
    out += wide ? 2 : 1;
    for (qsizetype i = 0; i < size; ++i)
        out[i] = char16_t(static_cast<unsigned char>(data[i]));
    m_offsets.push_back(keepOrShare(offset));
}

void TextColumn::insert(qsizetype row, QStringView text)
{
    const quint32 offset = intern(text);
    m_offsets.insert(m_offsets.begin() + row, offset);
}

void TextColumn::insertNull(qsizetype row)
{
    m_offsets.insert(m_offsets.begin() + row, NullText);
}

void TextColumn::set(qsizetype row, QStringView text)
{
    const quint32 offset = intern(text);
    release(row);
    m_offsets[size_t(row)] = offset;
    maybeCompact();
}

void TextColumn::setNull(qsizetype row)
{
    release(row);
    m_offsets[size_t(row)] = NullText;
    maybeCompact();
}

void TextColumn::erase(qsizetype row)
{
    release(row);
    m_offsets.erase(m_offsets.begin() + row);
    maybeCompact();
}

qsizetype TextColumn::findSlot(QStringView text, size_t hash) const
{
    if (m_slots.empty())
        return -1;
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const quint32 offset = m_slots[i];
        if (offset == NoSlot)
            return -1;
        if (textAtOffset(m_chars.data(), offset) == text)
            return qsizetype(i);
    }
}

void TextColumn::addToIndex(quint32 offset, size_t hash)
{
    // At most half full, so a probe ends soon.
    if ((m_distinct + 1) * 2 > m_slots.size())
        growIndex();
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    while (m_slots[i] != NoSlot)
        i = (i + 1) & mask;
    m_slots[i] = offset;
    ++m_distinct;
    if (m_distinct >= SharingTrial && m_distinct * 2 > m_interned)
        stopSharing();
}

void TextColumn::growIndex()
{
    std::vector<quint32> old;
    old.swap(m_slots);
    m_slots.assign(std::max<size_t>(64, old.size() * 2), NoSlot);
    const size_t mask = m_slots.size() - 1;
    for (const quint32 offset : old) {
        if (offset == NoSlot)
            continue;
        size_t i = hashOf(textAtOffset(m_chars.data(), offset)) & mask;
        while (m_slots[i] != NoSlot)
            i = (i + 1) & mask;
        m_slots[i] = offset;
    }
}

void TextColumn::stopSharing()
{
    freeVector(m_slots);
    m_distinct = 0;
    m_sharing = false;
}

void TextColumn::release(qsizetype row)
{
    const quint32 offset = m_offsets[size_t(row)];
    if (offset != NullText)
        m_deadChars += storedUnits(textAtOffset(m_chars.data(), offset));
}

void TextColumn::maybeCompact()
{
    // Replaced and deleted texts leave garbage; a third of the buffer is the most it may hold.
    // Shared texts make the count an upper bound, so a compaction may find less to reclaim.
    if (m_deadChars > 4096 && m_deadChars * 3 > m_chars.size())
        compact();
}

void TextColumn::compact()
{
    std::vector<char16_t> old;
    old.swap(m_chars);
    m_chars.reserve(old.size() - std::min(m_deadChars, old.size()));
    freeVector(m_slots);
    m_distinct = 0;
    m_interned = 0;
    m_deadChars = 0;
    m_sharing = true;
    for (quint32 &offset : m_offsets) {
        if (offset != NullText)
            offset = intern(textAtOffset(old.data(), offset));
    }
}

size_t TextColumn::memoryBytes() const
{
    return m_offsets.capacity() * sizeof(quint32) + m_chars.capacity() * sizeof(char16_t) +
           m_slots.capacity() * sizeof(quint32);
}

} // namespace kvl::detail
