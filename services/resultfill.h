#pragma once

#include <QString>

struct st_mysql;

namespace kvl {

class DataSet;

enum class SelectOutcome
{
    Failed, // rejected, no result set, or lost on the way; see selectInto
    Empty,  // the result's columns, no rows
    Rows    // columns and at least one row
};

// Runs one SELECT and puts its whole result into `target`: columns with the names and types
// the server reports, rows in the server's order, the cursor on the first row. A statement
// that fails at the server, or gives no result set, leaves `target` untouched; a result lost
// while rows arrive leaves its columns and no rows, never half a result.
SelectOutcome selectInto(st_mysql *mysql, const QString &sql, DataSet &target);

} // namespace kvl
