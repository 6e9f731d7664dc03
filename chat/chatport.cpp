/*
 * Turns the dictionary's port text into a port number, rejecting anything outside 1 to 65535.
 */
#include "chatport.h"

#include "sqlquote.h"

namespace kvl::chat {

std::optional<quint16> parseChatPort(const QString &text)
{
    const std::optional<qint64> value = sql::parseInteger(text);
    // Zero and values past the 16-bit range are refused, so the cast below cannot truncate.
    if (!value || *value < 1 || *value > 65535)
        return std::nullopt;
    return static_cast<quint16>(*value);
}

} // namespace kvl::chat
