#pragma once

#include "SqlTransaction.h"

#include <QStringList>

#include <functional>

class QProgressBar;

namespace kvl {
class DataSet;
}

namespace kvl::plugin {

// The statements that write the list's current row whole, or none to leave it as it is. A row
// that is known to be new (added here, not stored yet) gets only its INSERT, never a DELETE
// first: deleting a key that is not there takes a gap lock, and two such saves deadlock. That
// INSERT is made by SqlStatement::newRow (see rowWrite in NewRowIds.h).
using RowStatements = std::function<SqlStatements(kvl::DataSet &)>;

// The save of an edited list: the statements of every row marked with gridmark 1 run in one
// transaction, while the progress bar (when given) steps over the rows and the list's views are
// detached. When the transaction commits the marks of the rows written are cleared; when it
// fails nothing changed on the server and every row keeps its mark. The cursor stays on its row.
// An exception from `rowStatements` (a value that is no number) writes nothing and passes on.
// The transaction is run again after a deadlock, a lock wait timeout or a lost connection
// (runInTransaction); after a COMMIT that lost its answer the new rows tell whether it was
// stored, and with none it runs again. `failure`, when given, says how a failed save ended
// (uncertain among them), with the list row of the statement that failed or found its row
// gone. `check`, when given, runs inside the
// transaction after the rows are written and may refuse the whole save (runInTransaction);
// `before`, when given, runs inside it before the rows are written (its locking reads first).
bool saveMarkedRows(kvl::DataSet &list, QProgressBar *bar, const RowStatements &rowStatements,
                    TransactionFailure *failure = nullptr, const TransactionCheck &check = {},
                    const TransactionCheck &before = {});

} // namespace kvl::plugin
