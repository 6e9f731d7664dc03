/*
 * Keeps, by registration row id, the limit checks each row passed when its event was chosen. For a
 * list of written rows (id, event code) it answers which counts to rerun, which event rows to lock
 * and which athletes to recount. A check applies only while its recorded event code matches the
 * written one, so a row whose event changed after checking adds nothing.
 */
#include "EntryLimits.h"

#include <QMap>
#include <QSet>

namespace athreg {

const EntryCheck *EntryLimits::checked(qint64 row, int code) const
{
    const auto it = m_rows.constFind(row);
    return it == m_rows.constEnd() || it->eventCode != code ? nullptr : &*it;
}

QList<EntryLimits::Due> EntryLimits::due(const QList<std::pair<qint64, int>> &written) const
{
    QList<Due> out;
    QSet<QString> seen;
    for (const auto &[row, code] : written) {
        const EntryCheck *c = checked(row, code);
        if (!c)
            continue;
        for (const EntryCount &count : c->counts) {
            // Counts are deduplicated by their SQL text, so rows sharing a statement run it once,
            // under the first row's event name.
            if (seen.contains(count.sql))
                continue;
            seen.insert(count.sql);
            out.append(Due{c->eventName, count});
        }
    }
    return out;
}

QList<qint64> EntryLimits::eventsToLock(const QList<std::pair<qint64, int>> &written) const
{
    // Keyed by code, so the ids come out in ascending code order, one per code; rows without
    // counts or with eventId 0 are skipped.
    QMap<int, qint64> byCode;
    for (const auto &[row, code] : written)
        if (const EntryCheck *c = checked(row, code); c && !c->counts.isEmpty() && c->eventId)
            byCode.insert(code, c->eventId);
    return byCode.values();
}

QList<EntryLimits::AthleteDue>
EntryLimits::athletesDue(const QList<std::pair<qint64, int>> &written) const
{
    QMap<qint64, AthleteDue> by;
    for (const auto &[row, code] : written) {
        const EntryCheck *c = checked(row, code);
        if (!c || c->athleteLimit <= 0)
            continue;
        auto it = by.find(c->athlete);
        // Keeps the smallest positive limit per athlete: limits 3 then 2 leave 2 with the second
        // event's name, and a tie keeps the first.
        if (it == by.end() || c->athleteLimit < it->limit)
            by.insert(c->athlete, AthleteDue{c->athlete, c->athleteLimit, c->eventName});
    }
    return by.values();
}

} // namespace athreg
