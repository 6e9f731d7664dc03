#pragma once

#include <QString>

#include <cstdint>

namespace kvl::plugin {

// The error number of the last failed call on G_UniDataIF (UniDataStatusIF::LastErrorNo);
// 0 when the last call succeeded or the service cannot tell.
std::int32_t lastServerError();
// The rows the last DoSQL on G_UniDataIF changed; -1 when it failed or the service cannot tell.
std::int64_t lastAffectedRows();
// The server's message of the last failure on G_UniDataIF, copied; empty when none is known.
QString lastServerErrorText();
// The error of the first call that failed inside the open transaction on G_UniDataIF
// (UniDataStatusIF::TransactionErrorNo); 0 when none did or the service cannot tell.
std::int32_t transactionServerError();

} // namespace kvl::plugin
