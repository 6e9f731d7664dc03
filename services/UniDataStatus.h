#pragma once

#include "unknown.h"

#include <cstdint>

namespace kvl {

// {B9F2C4DB-8D26-477E-A53E-5CC2DECA5EC6}
inline constexpr Guid IID_UniDataStatusIF = {
    0xB9F2C4DB, 0x8D26, 0x477E, {0xA5, 0x3E, 0x5C, 0xC2, 0xDE, 0xCA, 0x5E, 0xC6}};

// What the MySQL service tells beyond UniDataIF's true/false. A second interface of the same
// object, reached through UniDataIF's QueryInterface with IID_UniDataStatusIF, because
// UniDataIF's slots are a fixed contract with the outside libraries: nothing may be inserted
// there. A provider that lacks it answers E_NoInterface; callers then know only true/false.
//
// Slots: 0-2 the counted base (the same count as UniDataIF), then:
class UniDataStatusIF : public IUnknownIF
{
public:
    // 3: the server's (or the client library's) error number of the last GetDATA, DoSQL or
    // dictionary/count query that failed; 0 when the last one succeeded. 1213 deadlock,
    // 1205 lock wait timeout, 1062 duplicate key, 2006/2013 connection lost (the service has
    // then already reconnected where it could; outside a transaction a read was run once more,
    // a statement was not). A connection lost inside a transaction fails that call and every
    // later one (2013) until a ROLLBACK or START TRANSACTION: nothing of the transaction
    // carries on over the new session.
    virtual std::int32_t KVL_STDCALL LastErrorNo() = 0;
    // 4: the rows that the last DoSQL changed; -1 when it failed.
    virtual std::int64_t KVL_STDCALL LastAffectedRows() = 0;
    // 5: the server's message of the last failure (it names the column of a value too long);
    // the empty text after a success. Valid until the next call on the service.
    virtual const char16_t *KVL_STDCALL LastErrorText() = 0;
    // 6: the error number of the first call (statement or read) that failed inside the open
    // transaction; 0 while every call of it succeeded, and outside a transaction. A transaction
    // with a failed call must not be committed as if it were whole. When the server has ended
    // the transaction itself (a deadlock victim is rolled back whole: the server's status flags
    // say no transaction is open any more), every later call fails with that error, COMMIT is
    // not sent, until a ROLLBACK or START TRANSACTION, as after a lost connection.
    virtual std::int32_t KVL_STDCALL TransactionErrorNo() = 0;

protected:
    ~UniDataStatusIF() = default;
};

// Error numbers the callers tell apart.
namespace mysqlerror {
inline constexpr std::int32_t DuplicateKey = 1062;
inline constexpr std::int32_t LockWaitTimeout = 1205;
inline constexpr std::int32_t Deadlock = 1213;
inline constexpr std::int32_t ServerGone = 2006;
inline constexpr std::int32_t ServerLost = 2013;
inline constexpr std::int32_t ConnectionKilled = 1927;
inline constexpr std::int32_t ServerLostExtended = 2055;

// The connection is gone: what ran of an open transaction was rolled back by the server.
inline bool isConnectionLost(std::int32_t no)
{
    return no == ServerGone || no == ServerLost || no == ConnectionKilled ||
           no == ServerLostExtended;
}
// The server aborted the transaction; running it again from the start may succeed.
inline bool isTransient(std::int32_t no)
{
    return no == Deadlock || no == LockWaitTimeout;
}
} // namespace mysqlerror

} // namespace kvl
