#pragma once

#include "UniDataStatus.h"
#include "UniIterface.h"
#include "dataset.h"

namespace kvl {

// Whether a GetDATA that answered `gotRows` read its query whole. GetDATA is false also for a
// query without rows: that one succeeded when its columns came and the service names no error.
// Columns with an error are a result the server broke off after them (a deadlock victim, a
// connection lost mid-result): a failure, never an empty answer. A service without the status
// interface can tell only by the columns.
inline bool readSucceeded(UniDataIF &uni, bool gotRows, const DataSet &ds)
{
    if (gotRows)
        return true;
    if (ds.fieldCount() == 0)
        return false;
    void *out = nullptr;
    if (uni.QueryInterface(IID_UniDataStatusIF, &out) != S_Ok || !out)
        return true;
    const auto status = ComPtr<UniDataStatusIF>::adopt(static_cast<UniDataStatusIF *>(out));
    return status->LastErrorNo() == 0;
}

// Reads the query into `ds` through `uni`: true when it was read whole (with rows or without);
// on a failure `ds` has no columns, so nothing of a broken-off result can be taken for a
// complete or an empty one.
inline bool readData(UniDataIF &uni, const char16_t *sql, DataSet &ds)
{
    if (ds.state() != DataSet::State::Browse)
        ds.cancel();
    // A query that fails before its columns leaves the dataset as it was.
    ds.setFields({});
    if (readSucceeded(uni, uni.GetDATA(sql, &ds), ds))
        return true;
    ds.setFields({});
    return false;
}

} // namespace kvl
