/*
 * Builds the settings table from two text columns of the default 255-character width. Each
 * key/value pair becomes one row, in the order given.
 */
#include "jetstore.h"

namespace kvl::jet {

Table settingsTable(const QList<std::pair<QString, QString>> &rows)
{
    Table t{
        QStringLiteral("XTCS"),
        {{QStringLiteral("XMBT"), ColumnType::Text}, {QStringLiteral("XMNR"), ColumnType::Text}},
        {}};
    t.rows.reserve(rows.size());
    for (const auto &[key, value] : rows)
        t.rows.append({key, value});
    return t;
}

} // namespace kvl::jet
