/*
 * Saves the rows of a list marked with gridmark 1 as one transaction. Each marked row's statements
 * are collected in list order and passed to runInTransaction, with a probe that decides a commit
 * whose answer was lost. A scoped guard detaches the views and shows the bar for the whole save,
 * and it restores cursor, edit state and views on every exit, an exception included. Marks are
 * cleared only after a commit.
 */
#include "MarkedRowSave.h"

#include "CommitProbe.h"
#include "SqlTransaction.h"
#include "dataset.h"

#include <QProgressBar>

namespace kvl::plugin {

namespace {

const QString Mark = QStringLiteral("gridmark");

// Gives the list its views, its row and the bar back however the save ends.
class SaveScope final
{
public:
    SaveScope(kvl::DataSet &list, QProgressBar *bar)
        : m_list(list), m_bar(bar), m_here(list.recNo())
    {
        if (m_bar) {
            m_bar->setValue(0);
            m_bar->show();
            m_bar->repaint();
        }
        m_list.disableControls();
    }
    ~SaveScope()
    {
        if (m_list.state() != kvl::DataSet::State::Browse)
            m_list.cancel();
        // The saved row is clamped into range, e.g. with 5 rows and the cursor saved at 7 it
        // returns to row 5.
        if (m_list.recordCount() > 0)
            m_list.setRecNo(qBound(1, m_here, m_list.recordCount()));
        m_list.enableControls();
        if (m_bar)
            m_bar->hide();
    }
    Q_DISABLE_COPY_MOVE(SaveScope)

private:
    kvl::DataSet &m_list;
    QProgressBar *m_bar;
    int m_here;
};

void clearMarks(kvl::DataSet &list, const QList<int> &recNos)
{
    for (int rec : recNos) {
        list.setRecNo(rec);
        list.edit();
        list.field(Mark).setValue(0);
        list.post();
    }
}

} // namespace

bool saveMarkedRows(kvl::DataSet &list, QProgressBar *bar, const RowStatements &rowStatements,
                    TransactionFailure *failure, const TransactionCheck &check,
                    const TransactionCheck &before)
{
    if (failure)
        *failure = TransactionFailure();
    if (list.fieldCount() == 0 || list.recordCount() == 0)
        return true;
    // A pending edit is posted first, so the loop reads its values and the guard's cancel cannot
    // drop it.
    if (list.state() != kvl::DataSet::State::Browse)
        list.post();
    SaveScope scope(list, bar);
    // With 4 rows each row adds 25, so the bar reaches 100 after the last row.
    const double step = 100.0 / list.recordCount();
    double progress = 0;
    SqlStatements statements;
    QList<int> written;
    QList<int> rowOf; // the list row of each statement
    for (list.first(); !list.eof(); list.next()) {
        if (list.field(Mark).asInteger() == 1) {
            const SqlStatements row = rowStatements(list);
            if (!row.isEmpty()) {
                statements << row;
                // written holds one entry per row and rowOf one per statement, so a failing
                // statement's index maps back to its list row.
                written << list.recNo();
                for (qsizetype i = 0; i < row.size(); ++i)
                    rowOf << list.recNo();
            }
        }
        progress += step;
        if (bar)
            bar->setValue(int(progress));
    }
    if (statements.isEmpty())
        return true;
    // Rows are written whole by id: without a new row among them a second run stores the same.
    const CommitProbe probe = [&statements] {
        // Without a new row a rerun rewrites the same rows, so an unknown outcome is treated as
        // not stored and the transaction runs again.
        return newRowIds(statements).isEmpty() ? CommitState::NotStored : newRowsStored(statements);
    };
    if (!runInTransaction(statements, failure, check, probe, before)) {
        if (failure && failure->statement >= 0 && failure->statement < rowOf.size())
            failure->recNo = rowOf.at(failure->statement);
        return false;
    }
    clearMarks(list, written);
    return true;
}

} // namespace kvl::plugin
