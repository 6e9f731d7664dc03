#pragma once

#include <cstdio>

namespace kvlbench {

// One summary line: a measure as a ratio to its baseline, against its target when it has one.
inline void printRatio(const char *label, double ratio, double limit = 0)
{
    if (limit > 0)
        std::printf("  %-22s %6.2fx  (target <= %gx) %s\n", label, ratio, limit,
                    ratio <= limit ? "ok" : "OVER");
    else
        std::printf("  %-22s %6.2fx\n", label, ratio);
}

} // namespace kvlbench
