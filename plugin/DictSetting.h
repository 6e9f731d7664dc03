#pragma once

#include <QString>

namespace kvl::plugin {

// The text a dictionary setting holds (UniDataIF GetItem), blanks trimmed; empty when there is
// no such setting. A read that failed (the server out of reach) is no empty setting: it raises
// kvl::ConvertError saying so, for the form's error box.
QString settingText(int code);

// The whole number a dictionary setting holds. A missing or non-numeric setting raises
// kvl::ConvertError naming the code, and so does a failed read, as settingText says.
int integerSetting(int code);

} // namespace kvl::plugin
