/*
 * Exported C entry that the host binds by name. It only forwards to showSignOn, and the
 * static_assert ties its signature to TDllshowForm.
 */
#include "DllshowForm.h"
#include "signonentry.h"

#include <QtGlobal>

#include <type_traits>

extern "C" Q_DECL_EXPORT std::int32_t KVL_STDCALL DllshowForm(std::uint32_t App, kvl::ComIF *CCoIF,
                                                              kvl::UniDataIF *CUnIF)
{
    return kvl::signon::showSignOn(App, CCoIF, CUnIF);
}

static_assert(std::is_same_v<decltype(&DllshowForm), TDllshowForm>);
