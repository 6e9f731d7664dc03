#pragma once

#include <QString>

// Texts cross the service interfaces as zero-terminated UTF-16.
namespace kvl {

// Valid while `s` lives: pass a temporary only within the same full expression.
inline const char16_t *u16(const QString &s)
{
    return reinterpret_cast<const char16_t *>(s.utf16());
}

// A returned text copied at once; null reads as the empty text.
inline QString fromU16(const char16_t *p)
{
    return p ? QString::fromUtf16(p) : QString();
}

} // namespace kvl
