/*
 * Runs the module's queries through the MySQL service into a dataset and reports failures.
 * readDataSetOrWarn warns on every failure. FollowingRead keeps one flag, so a run of failures
 * warns once until a read succeeds.
 */
#include "DataRead.h"

#include "F_Common.h"
#include "UniDataRead.h"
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
    if (!G_UniDataIF) {
        // With no service, a dataset still in edit or insert is cancelled and its columns removed.
        // This is the no-columns state the header promises for any failed read.
        if (ds.state() != kvl::DataSet::State::Browse)
            ds.cancel();
        ds.setFields({});
        return false;
    }
    return kvl::readData(*G_UniDataIF, kvl::u16(sql), ds);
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
