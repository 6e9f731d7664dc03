#include "splashclock.h"

#include <chrono>

namespace kvl::splash {

std::int32_t systemTick()
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

bool displayOver(std::int32_t start, std::int32_t now, std::int32_t displayMs)
{
    // Subtraction modulo 2^32, read back as signed, as the tick arithmetic is defined.
    const auto elapsed = static_cast<std::int32_t>(static_cast<std::uint32_t>(now) -
                                                   static_cast<std::uint32_t>(start));
    if (elapsed >= displayMs || now < start)
        return true;
    // From the negative range back to zero and up is the unsigned wrap of the counter.
    return start < 0 && now >= 0;
}

} // namespace kvl::splash
