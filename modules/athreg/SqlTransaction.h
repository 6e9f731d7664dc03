#pragma once

#include <QString>

// One transaction on the module's MySQL connection: statements run through it stop at the first
// failure, and whatever ran is rolled back unless commit() succeeded.
class SqlTransaction
{
public:
    SqlTransaction();
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;

    // Runs the statement while nothing has failed; false once anything failed.
    bool exec(const QString &sql);
    bool ok() const { return m_ok; }
    // Commits when every statement ran, otherwise rolls back; true when committed.
    bool commit();

private:
    bool m_ok = false;
    bool m_done = false;
};
