#pragma once

#include "UniIterface.h"
#include "dataset.h"

// What a station's own session has seen, asked through its service: the tests of two stations
// tell which connection to kill and count the DELETEs a save sent.
namespace kvltest {

inline qint64 sessionConnectionId(kvl::UniDataIF &uni)
{
    kvl::DataSet rows;
    if (!uni.GetDATA(u"select connection_id() as id", &rows))
        return 0;
    return rows.field(QStringLiteral("id")).asInt64();
}

inline qint64 sessionDeletes(kvl::UniDataIF &uni)
{
    kvl::DataSet status;
    if (!uni.GetDATA(u"SHOW SESSION STATUS LIKE 'Com_delete'", &status))
        return -1;
    return status.field(QStringLiteral("Value")).asInt64();
}

} // namespace kvltest
