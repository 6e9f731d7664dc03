#pragma once

#include "SqlTransaction.h"

#include <QSet>

namespace kvl::plugin {

// The ids of the rows a form added that are not stored yet. Their save inserts them and
// deletes nothing first; once saved (or the list reloaded) they are ordinary rows. A save that
// ended uncertain (its COMMIT lost its answer) leaves its new rows in doubt: stored or not,
// the next save writes them as rows that may be there.
class NewRowIds final
{
public:
    void add(qint64 id)
    {
        m_ids.insert(id);
        m_doubt.remove(id);
    }
    bool contains(qint64 id) const { return m_ids.contains(id); }
    bool inDoubt(qint64 id) const { return m_doubt.contains(id); }
    void remove(qint64 id)
    {
        m_ids.remove(id);
        m_doubt.remove(id);
    }
    void clear()
    {
        m_ids.clear();
        m_doubt.clear();
    }
    // Puts this list's new rows of an uncertain save in doubt; any other failure changes none.
    void takeFailure(const TransactionFailure &failure);

private:
    QSet<qint64> m_ids;
    QSet<qint64> m_doubt;
};

// The statements that write a list row whole: a new row its INSERT alone (SqlStatement::newRow
// into `table`); a stored one `remove` (its DELETE by id, refused with `goneText` when another
// station deleted the row; none when empty) and the INSERT; one in doubt the DELETE unchecked
// and the INSERT, which stores it once whether the uncertain save stored it or not.
SqlStatements rowWrite(const NewRowIds &rows, qint64 id, const QString &table,
                       const QString &remove, const QString &goneText, const QString &insert);

} // namespace kvl::plugin
