#include "jettext.h"

#include "jetbytes.h"
#include "jeterror.h"

#include <optional>

namespace kvl::jet {

namespace {

QByteArray ucs2(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (QChar c : text)
        append16(out, c.unicode());
    return out;
}

// Nullopt when a character's low byte is zero: the reader would take it for a mode switch.
std::optional<QByteArray> compressed(const QString &text)
{
    QByteArray out("\xFF\xFE", 2);
    bool oneByte = true;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u & 0xFF) == 0)
            return std::nullopt;
        const bool wantOneByte = (u >> 8) == 0;
        if (wantOneByte != oneByte) {
            out.append('\0');
            oneByte = wantOneByte;
        }
        if (oneByte)
            out.append(char(u));
        else
            append16(out, u);
    }
    return out;
}

} // namespace

QByteArray encodeText(const QString &text, bool allowCompression)
{
    QByteArray plain = ucs2(text);
    // Plain UCS-2 that starts with FF FE would read as the compressed form.
    const bool plainIsAmbiguous = !text.isEmpty() && text.front().unicode() == 0xFEFF;
    if (allowCompression || plainIsAmbiguous) {
        if (auto small = compressed(text);
            small && (plainIsAmbiguous || small->size() < plain.size()))
            return *small;
    }
    if (plainIsAmbiguous)
        throw JetError(QStringLiteral("a text that starts with U+FEFF and holds a character "
                                      "ending in a zero byte cannot be stored"));
    return plain;
}

QByteArray encodeName(const QString &name)
{
    return ucs2(name);
}

} // namespace kvl::jet
