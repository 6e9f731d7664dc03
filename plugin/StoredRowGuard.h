#pragma once

#include "SqlTransaction.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace kvl {
class DataSet;
}

namespace kvl::plugin {

// What a form read of its stored rows, in the columns its save writes, kept apart from the list
// (whose rows hold the operator's edits), so that a save rewrites a stored row only while the
// server still holds what the form read; otherwise the whole save is refused, naming the row and
// the field another station changed. Rows are known by their id (column FN_ID). Values compare
// exactly (case and blanks count), except that null counts as the empty text or 0, which is what
// the saves write for a blank.
//
// Use, for a list of `table` whose save writes `columns`:
//  - after every read of the list: takeList(list). After a delete: forget(id).
//  - a save: begin(); in the row statements, expect(id, ...) for each stored row it rewrites
//    (not for a row added here) and written(id) for every row it writes; then
//      saveMarkedRows(list, bar, rowStatements, &failure, guard.readBack(), guard.before())
//    before() locks the expected rows, in id order, and compares them; readBack() (or a check
//    that calls it) reads what the statements wrote. Then finish(saved, failure) and, when
//    saved, applyStored(list), so the grid shows what is stored. A refusal of before() leaves
//    its text in refusal() and, for a row not there, its id in missing().
//  - after a refusal the list is read again into `fresh` and mergeReread(list, fresh, ...)
//    keeps the operator's edits of the other rows and of the columns nobody else changed.
//
// After a save whose COMMIT lost its answer (failure.uncertain) both what the form read and
// what that save wrote count as the form's own for its rows, and a row it added counts as
// stored in what it wrote: the next save finds out on the server which one is there.
class StoredRowGuard final
{
public:
    // The caption of a column as the grid shows it; empty when it shows none.
    using Caption = std::function<QString(const QString &column)>;

    StoredRowGuard(QString table, QStringList columns, Caption caption);

    void takeList(const kvl::DataSet &list);
    void forget(qint64 id) { m_kept.remove(id); }
    void clear() { m_kept.clear(); }
    // Whether the form holds what it read of the row.
    bool knows(qint64 id) const { return m_kept.contains(id); }

    void begin();
    // `rowName` names the row in a refusal ("会务人员“周建国”"), `goneText` is the refusal when
    // the row is not on the server.
    void expect(qint64 id, const QString &rowName, const QString &goneText);
    void written(qint64 id);

    TransactionCheck before();
    TransactionCheck readBack();
    void finish(bool saved, const TransactionFailure &failure);
    // Puts the stored values of the rows the last save wrote into the list's rows.
    void applyStored(kvl::DataSet &list) const;

    QString refusal() const { return m_refusal; }
    qint64 missing() const { return m_missing; }
    // The column of the refusal that names a changed field; empty for a row not there.
    QString changedColumn() const { return m_changedColumn; }

    // `fresh` (the list as the server holds it now) replaces the rows of `list`, except that a
    // marked row (gridmark 1) keeps the operator's edits of the columns the server still holds
    // as the form read them (where another station changed the same column, the server's value
    // shows), and a row `unstored` says is not stored yet stays as it is. Marks stay; a stored
    // row the server no longer holds goes. What `fresh` holds becomes what the form read. The
    // cursor stays on its row when it is still there.
    void mergeReread(kvl::DataSet &list, const kvl::DataSet &fresh,
                     const std::function<bool(qint64)> &unstored);

private:
    using Values = QVariantList;
    QString selectRows(const QList<qint64> &ids) const;
    Values valuesAt(const kvl::DataSet &ds, int row) const;
    bool readRows(const QList<qint64> &ids, bool lock, QHash<qint64, Values> &rows) const;
    // The first column (with a caption when one differs that has one) where `held` differs
    // from `version`; empty when none does.
    QString firstDifference(const Values &held, const Values &version) const;
    void keepEdits(kvl::DataSet &merged, const kvl::DataSet &list, int row,
                   const Values &read) const;
    static void appendCopy(kvl::DataSet &merged, const kvl::DataSet &list, int row);

    struct Expected
    {
        QString rowName;
        QString goneText;
    };

    QString m_table;
    QStringList m_columns;
    Caption m_caption;
    // By id, the versions of the row the form holds as its own: one, or two after an uncertain
    // save (what it read, what that save wrote).
    QHash<qint64, QList<Values>> m_kept;
    QHash<qint64, Expected> m_expected;
    QList<qint64> m_written;
    QHash<qint64, Values> m_stored; // read back by the last run of the save
    QString m_refusal;
    QString m_changedColumn;
    qint64 m_missing = 0;
};

} // namespace kvl::plugin
