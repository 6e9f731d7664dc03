#pragma once

#include <QString>

namespace kvl::plugin {

// The full file name of a library of the program's DLL folder (ComIF string 5, else the
// executable's folder + "DLL/"), so it is never looked up through the library search path.
QString dllFile(const QString &baseName);

} // namespace kvl::plugin
