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
// A statement that hands back more than one result (a CALL) is read to its end: the first
// result is the answer, the others are dropped.
SelectOutcome selectInto(st_mysql *mysql, const QString &sql, DataSet &target);

// Reads and drops every result still pending after the current one, so the connection is ready
// for the next statement; false when one of them reports an error.
bool drainResults(st_mysql *mysql);

// The quoting helper follows the connection: under the server's NO_BACKSLASH_ESCAPES a
// backslash is an ordinary character in a literal. Read from the status of the last reply.
void followQuotingMode(st_mysql *mysql);

} // namespace kvl
