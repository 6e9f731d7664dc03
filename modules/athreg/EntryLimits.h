#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

namespace athreg {

// A count a registration passed when its event was chosen. The save runs it again after
// writing its rows: another station may have registered for the event meanwhile.
struct EntryCount
{
    QString sql;    // a SELECT giving one row with CN
    int limit = 0;  // the most CN may be once the save's rows are written
    QString reason; // what a refusal says of it
};

// What a registration row passed when its event was chosen.
struct EntryCheck
{
    int eventCode = 0;
    qint64 eventId = 0; // the event's row, which the save locks before counting its entrants
    QString eventName;
    QList<EntryCount> counts;
    qint64 athlete = 0;
    int athleteLimit = 0; // individual events the athlete may hold; 0 when not counted
};

// The checks each registration row passed, by row id, for the event it was checked with. A
// row the form did not check (loaded, its event unchanged) has none: its save adds nothing.
class EntryLimits final
{
public:
    void record(qint64 row, const EntryCheck &check) { m_rows.insert(row, check); }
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
    // The events whose entrants those counts take, by id, in event code order: every station
    // locks them in this one order before it writes.
    QList<qint64> eventsToLock(const QList<std::pair<qint64, int>> &written) const;
    struct AthleteDue
    {
        qint64 athlete = 0;
        int limit = 0;
        QString eventName; // the event whose choice was counted
    };
    // The athletes of the rows written whose individual events were counted at the choice,
    // each once with the smallest limit.
    QList<AthleteDue> athletesDue(const QList<std::pair<qint64, int>> &written) const;

private:
    const EntryCheck *checked(qint64 row, int code) const;

    QHash<qint64, EntryCheck> m_rows;
};

} // namespace athreg
