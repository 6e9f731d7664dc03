#pragma once

#include <QByteArray>
#include <QString>

namespace kvl::jet {

// A text value as a Jet 4 row stores it: the compressed unicode form (FF FE, one byte per
// character whose high byte is zero, a 0x00 byte switching modes) when that is shorter,
// else plain UCS-2 little-endian.
QByteArray encodeText(const QString &text, bool allowCompression = true);

// Column and table names in a table definition: always UCS-2.
QByteArray encodeName(const QString &name);

} // namespace kvl::jet
