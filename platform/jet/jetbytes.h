/*
 * Little-endian byte helpers for the Jet writer. The put functions overwrite bytes that already
 * exist at an index, so the buffer must already be long enough. The append functions grow the
 * buffer instead. For example, put16(buf, 0, 0x1234) stores 34 12.
 */
#pragma once

#include <QByteArray>

#include <cstdint>

namespace kvl::jet {

// Jet stores every integer of its pages little-endian.
inline void put16(QByteArray &buf, qsizetype at, std::uint16_t v)
{
    buf[at] = char(v & 0xFF);
    buf[at + 1] = char(v >> 8);
}

inline void put32(QByteArray &buf, qsizetype at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        buf[at + i] = char((v >> (8 * i)) & 0xFF);
}

inline void append8(QByteArray &buf, std::uint8_t v)
{
    buf.append(char(v));
}

inline void append16(QByteArray &buf, std::uint16_t v)
{
    buf.append(char(v & 0xFF));
    buf.append(char(v >> 8));
}

inline void append32(QByteArray &buf, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        buf.append(char((v >> (8 * i)) & 0xFF));
}

inline void append64(QByteArray &buf, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        buf.append(char((v >> (8 * i)) & 0xFF));
}

} // namespace kvl::jet
