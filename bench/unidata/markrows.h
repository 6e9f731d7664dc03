#pragma once

#include "dataset.h"

// Every row of `ds` marked for the next save (gridmark=1), the view detached meanwhile.
inline void markAllRows(kvl::DataSet &ds)
{
    ds.disableControls();
    for (ds.first(); !ds.eof(); ds.next()) {
        ds.edit();
        ds.field(QStringLiteral("gridmark")).setValue(1);
        ds.post();
    }
    ds.first();
    ds.enableControls();
}
