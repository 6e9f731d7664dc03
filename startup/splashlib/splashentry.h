#pragma once

#include "unknown.h"

#include <cstdint>

// The splash entry as the host binds it by name from DLL/splashlib.
using TShowLogo = std::int32_t(KVL_STDCALL *)(std::uint32_t app, std::int32_t displayMs);
inline constexpr char ShowLogoEntry[] = "showlogo";
