#include "EntryLimits.h"

#include <QSet>

namespace athreg {

void EntryLimits::record(qint64 row, int eventCode, const QString &eventName,
                         const QList<EntryCount> &counts)
{
    m_rows.insert(row, Checked{eventCode, eventName, counts});
}

QList<EntryLimits::Due> EntryLimits::due(const QList<std::pair<qint64, int>> &written) const
{
    QList<Due> out;
    QSet<QString> seen;
    for (const auto &[row, code] : written) {
        const auto it = m_rows.constFind(row);
        if (it == m_rows.constEnd() || it->eventCode != code)
            continue;
        for (const EntryCount &count : it->counts) {
            if (seen.contains(count.sql))
                continue;
            seen.insert(count.sql);
            out.append(Due{it->eventName, count});
        }
    }
    return out;
}

} // namespace athreg
