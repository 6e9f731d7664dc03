#pragma once

#include "CommonInterface.h"
#include "UniIterface.h"

#include <cstdint>

// The sign-on entry as the host binds it by name from DLL/signon. The outcome is ComIF IFOk;
// the result only says whether the dialog was shown.
using TDllshowForm = std::int32_t(KVL_STDCALL *)(std::uint32_t App, kvl::ComIF *CCoIF,
                                                 kvl::UniDataIF *CUnIF);
inline constexpr char DllshowFormEntry[] = "DllshowForm";
