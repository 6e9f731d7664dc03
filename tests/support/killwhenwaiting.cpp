/*
 * A thread started by the constructor polls the process list on its own connection, every 10 ms
 * for up to 1000 tries, until the victim has spent over 300 ms in a query. It then kills the
 * victim even when no wait was seen, and commits `holder`. join and the destructor both wait for
 * the thread.
 */
#include "killwhenwaiting.h"

#include "testdb.h"

#include <chrono>

namespace kvltest {

KillWhenWaiting::KillWhenWaiting(const QString &database, qint64 victim, TestDb &holder)
    : m_thread([this, database, victim, &holder] {
          TestDb db(database);
          const QString waiting =
              QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1 "
                             "AND COMMAND = 'Query' AND TIME_MS > 300")
                  .arg(victim);
          for (int i = 0; i < 1000 && !m_sawWait; ++i) {
              m_sawWait = db.count(waiting) > 0;
              if (!m_sawWait)
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          db.exec(QStringLiteral("KILL CONNECTION %1").arg(victim));
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          // This commit runs on the worker thread, so the test must leave `holder` alone until
          // join returns.
          holder.exec(QStringLiteral("COMMIT"));
      })
{}

KillWhenWaiting::~KillWhenWaiting()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool KillWhenWaiting::join()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_sawWait;
}

} // namespace kvltest
