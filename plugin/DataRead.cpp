#include "DataRead.h"

#include "F_Common.h"
#include "dataset.h"
#include "utf16text.h"

namespace kvl::plugin {

namespace {

void warnFailedRead(const QString &what)
{
    if (G_ComIF)
        G_ComIF->DIS_Message(kvl::u16(what + QStringLiteral("查询失败，请重试。")));
}

} // namespace

bool readDataSet(const QString &sql, kvl::DataSet &ds)
{
    if (ds.state() != kvl::DataSet::State::Browse)
        ds.cancel();
    // A failed query leaves the dataset as it was: start from no columns to tell it apart.
    ds.setFields({});
    if (G_UniDataIF)
        G_UniDataIF->GetDATA(kvl::u16(sql), &ds);
    return ds.fieldCount() > 0;
}

bool readDataSetOrWarn(const QString &sql, kvl::DataSet &ds, const QString &what)
{
    if (readDataSet(sql, ds))
        return true;
    warnFailedRead(what);
    return false;
}

bool FollowingRead::read(const QString &sql, kvl::DataSet &ds, const QString &what)
{
    if (readDataSet(sql, ds)) {
        m_told = false;
        return true;
    }
    if (!m_told)
        warnFailedRead(what);
    m_told = true;
    return false;
}

} // namespace kvl::plugin
