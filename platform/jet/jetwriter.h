#pragma once

#include "jetschema.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace kvl::jet {

// A whole Jet 4 database holding the given tables beside the catalog, without indexes,
// relationships or properties. Raises JetError for a table or value the format cannot hold.
QByteArray buildDatabase(const QList<Table> &tables,
                         const QDateTime &created = QDateTime::currentDateTime());

// The same, written to a file that appears whole or not at all. Raises JetError, with the
// file's error, when it cannot be written.
void writeDatabase(const QString &path, const QList<Table> &tables);

} // namespace kvl::jet
