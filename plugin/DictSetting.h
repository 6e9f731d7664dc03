#pragma once

namespace kvl::plugin {

// The whole number a dictionary setting holds (UniDataIF GetItem). A missing or non-numeric
// setting raises kvl::ConvertError naming the code, for the form's error box.
int integerSetting(int code);

} // namespace kvl::plugin
