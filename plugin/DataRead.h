#pragma once

#include <QString>

namespace kvl {
class DataSet;
}

namespace kvl::plugin {

// Fills `ds` from the query through the module's MySQL connection. False when the query failed
// (no connection, a server error, also one that came after the result's columns: a deadlock
// victim, a connection lost mid-result): the dataset then has no columns. A query without rows
// is no failure; its columns arrive all the same (kvl::readData).
bool readDataSet(const QString &sql, kvl::DataSet &ds);

// The same, and a failure is told in the warning box as "<what>查询失败，请重试。", the wording
// of every failed read, so an empty list never stands for one that could not be read.
bool readDataSetOrWarn(const QString &sql, kvl::DataSet &ds, const QString &what);

// A read that follows the cursor (the detail of the focused row) runs at every move of it:
// while it keeps failing (the server gone), its warning is shown once, not once a row; after a
// read that succeeds, the next failure is told again, and so after reset(), which an explicit
// request (a button, a table chosen) calls first. One for each such list of a form.
class FollowingRead final
{
public:
    bool read(const QString &sql, kvl::DataSet &ds, const QString &what);
    void reset() { m_told = false; }

private:
    bool m_told = false;
};

} // namespace kvl::plugin
