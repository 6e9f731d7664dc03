#pragma once

#include "splashclock.h"

#include <cstdint>

namespace kvl::splash {

// Shows the splash for `displayMs` milliseconds of `clock` time, keeping the thread's
// messages flowing, then frees it. 1 when the window was shown, 0 when none could be made.
std::int32_t showLogo(std::uint32_t app, std::int32_t displayMs, const TickClock &clock);

} // namespace kvl::splash
