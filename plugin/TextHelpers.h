#pragma once

#include <QString>

namespace kvl::plugin {

// The text unchanged, or "0" when it is empty or all blanks: a blank number pasted into SQL
// text becomes 0.
QString ZeroIfBlank(const QString &text);

// "0" for an empty or all-blank text; otherwise the untrimmed text with "0"s put in front up
// to `length` characters (a longer text stays as it is).
QString PadZeros(const QString &text, int length);

} // namespace kvl::plugin
