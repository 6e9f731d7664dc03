#pragma once

#include "SqlTransaction.h"

#include <QList>
#include <QString>

namespace kvl::plugin {

// Probes for a transaction whose COMMIT lost its answer (runInTransaction), asked on the new
// session. Their reads lock what they read, so a transaction of the lost session that the
// server has not finished yet is waited for, not taken for absent.

// The ids of the new rows the statements insert (SqlStatement::newRow), in order.
QList<qint64> newRowIds(const SqlStatements &statements);

// Whether the new rows of the statements are on the server: all of them Stored, none
// NotStored; Unknown when some are, when a read fails or when the statements insert no new row.
CommitState newRowsStored(const SqlStatements &statements);

// For a transaction that deletes rows by id: Stored when none of them is there any more,
// NotStored while one is, Unknown when the read fails.
CommitProbe rowsGone(const QString &table, const QList<qint64> &ids);

} // namespace kvl::plugin
