#pragma once

#include <QString>

#include <atomic>
#include <thread>

namespace kvltest {

class TestDb;

// Kills a station's connection once one of its statements has waited over 300 ms (on a lock
// that `holder` keeps), then commits the holder: the station loses its connection at a known
// point inside its own transaction. The process list shows the wait where innodb_trx may not.
class KillWhenWaiting final
{
public:
    KillWhenWaiting(const QString &database, qint64 victim, TestDb &holder);
    ~KillWhenWaiting();
    KillWhenWaiting(const KillWhenWaiting &) = delete;
    KillWhenWaiting &operator=(const KillWhenWaiting &) = delete;

    // Waits for the kill; true when the victim was seen waiting before it.
    bool join();

private:
    std::atomic<bool> m_sawWait{false};
    std::thread m_thread;
};

} // namespace kvltest
