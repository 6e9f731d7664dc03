#pragma once

#include <QByteArray>
#include <QDateTime>

namespace kvl::jet {

// Page 0 of a Jet 4 file: the open-form signature, the engine name, the format code, and the
// masked block holding code page, database key (0: pages not encrypted), sort order and the
// creation date.
QByteArray definitionPage(const QDateTime &created);

// The first 16 bytes every Jet 4 file starts with.
QByteArray openFormSignature();

} // namespace kvl::jet
