#pragma once

#include <cstdint>
#include <functional>

namespace kvl::splash {

// A millisecond tick truncated to signed 32 bits, like the system tick count it stands for.
using TickClock = std::function<std::int32_t()>;

// The steady clock of the machine, in milliseconds, truncated to 32 bits.
std::int32_t systemTick();

// True once the display of `displayMs` that began at `start` is over at `now`. A tick that
// wraps or changes sign ends it at once instead of prolonging it.
bool displayOver(std::int32_t start, std::int32_t now, std::int32_t displayMs);

} // namespace kvl::splash
