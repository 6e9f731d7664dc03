#pragma once

#include "CommonInterface.h"
#include "UniIterface.h"

#include <cstdint>

namespace kvl::signon {

// Keeps counted references to the two services until the library is unloaded, then shows the
// sign-on dialog modally. 1 when it was shown, 0 when no dialog could be made.
std::int32_t showSignOn(std::uint32_t app, kvl::ComIF *comIF, kvl::UniDataIF *uniDataIF);

} // namespace kvl::signon
