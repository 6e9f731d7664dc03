/*
 * Exported C entry showlogo: runs the splash timed by the machine's steady tick, and the
 * static_assert keeps its signature equal to TShowLogo.
 */
#include "showlogo.h"
#include "splashentry.h"

#include <QtGlobal>

#include <type_traits>

extern "C" Q_DECL_EXPORT std::int32_t KVL_STDCALL showlogo(std::uint32_t app,
                                                           std::int32_t displayMs)
{
    return kvl::splash::showLogo(app, displayMs, kvl::splash::systemTick);
}

static_assert(std::is_same_v<decltype(&showlogo), TShowLogo>);
