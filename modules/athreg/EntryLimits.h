#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

namespace athreg {

// A count a registration passed when its event was chosen. The save runs it again, locking,
// after writing its rows: another station may have registered for the event meanwhile.
struct EntryCount
{
    QString sql;    // a SELECT giving one row with CN
    int limit = 0;  // the most CN may be once the save's rows are written
    QString reason; // what a refusal says of it
};

// The counts each registration row passed, by row id, for the event it was checked with. A
// row the form did not check (loaded, its event unchanged) has none: its save adds nothing.
class EntryLimits final
{
public:
    void record(qint64 row, int eventCode, const QString &eventName,
                const QList<EntryCount> &counts);
    void forget(qint64 row) { m_rows.remove(row); }
    void clear() { m_rows.clear(); }

    struct Due
    {
        QString eventName;
        EntryCount count;
    };
    // The counts of the rows written (id, event code) that were checked with that event,
    // each statement once.
    QList<Due> due(const QList<std::pair<qint64, int>> &written) const;

private:
    struct Checked
    {
        int eventCode = 0;
        QString eventName;
        QList<EntryCount> counts;
    };
    QHash<qint64, Checked> m_rows;
};

} // namespace athreg
