#pragma once

#include <cstdint>

namespace kvl::plugin {

// The error number of the last failed call on G_UniDataIF (UniDataStatusIF::LastErrorNo);
// 0 when the last call succeeded or the service cannot tell.
std::int32_t lastServerError();

} // namespace kvl::plugin
