#pragma once

#include "SqlTransaction.h"

#include <QStringList>

#include <functional>

class QProgressBar;

namespace kvl {
class DataSet;
}

namespace kvl::plugin {

// The statements that write the list's current row, or none to leave it as it is. A row that
// is known to be new (added here, not stored yet) gets only its INSERT, never a DELETE first:
// deleting a key that is not there takes a gap lock, and two such saves deadlock.
using RowStatements = std::function<QStringList(kvl::DataSet &)>;

// The save of an edited list: the statements of every row marked with gridmark 1 run in one
// transaction, while the progress bar (when given) steps over the rows and the list's views are
// detached. When the transaction commits the marks of the rows written are cleared; when it
// fails nothing changed on the server and every row keeps its mark. The cursor stays on its row.
// An exception from `rowStatements` (a value that is no number) writes nothing and passes on.
// The transaction is run again after a deadlock or lock wait timeout (runInTransaction);
// `errorNo`, when given, receives the server's error number of a failed save (0 otherwise).
// `check`, when given, runs inside the transaction after the rows are written and may refuse
// the whole save (runInTransaction).
bool saveMarkedRows(kvl::DataSet &list, QProgressBar *bar, const RowStatements &rowStatements,
                    int *errorNo = nullptr, const TransactionCheck &check = {});

} // namespace kvl::plugin
