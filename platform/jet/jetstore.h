#pragma once

#include "jetschema.h"

#include <QList>
#include <QString>

#include <utility>

namespace kvl::jet {

// The settings table of the configuration store: XTCS with the text columns XMBT (key) and
// XMNR (value), one row per pair, in the given order.
Table settingsTable(const QList<std::pair<QString, QString>> &rows);

} // namespace kvl::jet
