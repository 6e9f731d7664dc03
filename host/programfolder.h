#pragma once

#include <QString>

namespace kvl {

// Where the program lives: the executable's own file, unless a test has put it elsewhere (a
// temporary program folder with its own DLL/, System/ and .ini file).
QString programFile();
void setProgramFile(const QString &path); // the empty text returns to the executable
QString programFolder();                  // ends with a separator

// DLL/<base><suffix> in the program folder: athreg.so here, athreg.dll on Windows.
QString libraryPath(const QString &baseName);

// The executable's path with its extension replaced by ".ini".
QString programIniPath();

} // namespace kvl
