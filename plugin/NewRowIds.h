#pragma once

#include <QSet>

namespace kvl::plugin {

// The ids of the rows a form added that are not stored yet. Their save inserts them and
// deletes nothing first; once saved (or the list reloaded) they are ordinary rows.
class NewRowIds final
{
public:
    void add(qint64 id) { m_ids.insert(id); }
    bool contains(qint64 id) const { return m_ids.contains(id); }
    void remove(qint64 id) { m_ids.remove(id); }
    void clear() { m_ids.clear(); }

private:
    QSet<qint64> m_ids;
};

} // namespace kvl::plugin
