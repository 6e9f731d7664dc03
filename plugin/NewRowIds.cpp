/*
 * Tracks which list rows are still unsaved or in doubt, and picks the statements that write a row
 * accordingly.
 */
#include "NewRowIds.h"

namespace kvl::plugin {

void NewRowIds::takeFailure(const TransactionFailure &failure)
{
    if (!failure.uncertain)
        return;
    for (qint64 id : failure.newRows)
        if (m_ids.remove(id))
            m_doubt.insert(id);
}

SqlStatements rowWrite(const NewRowIds &rows, qint64 id, const QString &table,
                       const QString &remove, const QString &goneText, const QString &insert)
{
    if (rows.contains(id))
        return {SqlStatement::newRow(insert, table, id)};
    // Doubt or an empty goneText leaves the DELETE unchecked, since the row may be absent.
    if (rows.inDoubt(id) || goneText.isEmpty())
        return {remove, insert};
    return {SqlStatement(remove, goneText), insert};
}

} // namespace kvl::plugin
