#pragma once

#include <QString>
#include <QStringList>

namespace kvl::plugin {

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

// Runs the statements, in order, in one transaction; true when all ran and were committed,
// otherwise nothing of them stays on the server. Saves build their statements first and hand
// them over here, so the whole transaction can be run again from the start.
bool runInTransaction(const QStringList &statements);

} // namespace kvl::plugin
