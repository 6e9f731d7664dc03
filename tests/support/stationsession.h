#pragma once

#include "UniIterface.h"
#include "dataset.h"

// What a station's own session has seen, asked through its service: the tests of two stations
// tell which connection to kill and count the DELETEs a save sent, the form tests the SELECTs
// an edit cost.
namespace kvltest {

inline qint64 sessionConnectionId(kvl::UniDataIF &uni)
{
    kvl::DataSet rows;
    if (!uni.GetDATA(u"select connection_id() as id", &rows))
        return 0;
    return rows.field(QStringLiteral("id")).asInt64();
}

// A statement counter of the session (`like` a SHOW STATUS pattern); -1 when it cannot be read.
inline qint64 sessionCounter(kvl::UniDataIF &uni, const char16_t *like)
{
    kvl::DataSet status;
    if (!uni.GetDATA(like, &status))
        return -1;
    return status.field(QStringLiteral("Value")).asInt64();
}

inline qint64 sessionDeletes(kvl::UniDataIF &uni)
{
    return sessionCounter(uni, u"SHOW SESSION STATUS LIKE 'Com_delete'");
}

inline qint64 sessionSelects(kvl::UniDataIF &uni)
{
    return sessionCounter(uni, u"SHOW SESSION STATUS LIKE 'Com_select'");
}

} // namespace kvltest
