#pragma once

#include "unknown.h"

#include <cstdint>

class QWidget;

namespace kvl {

class ComIF;
class ADODataIF;
class UniDataIF;

// The three exports of a plug-in library as the host calls them, bound by name. `App` is the
// host's application window id (0 when there is none), `frm` is never read by a plug-in, `TWC`
// is the page the plug-in's form docks into.
using TOpenFrame = std::int32_t(KVL_STDCALL *)(std::uint32_t App, std::uint32_t frm, QWidget *TWC,
                                               ComIF *CCoIF, ADODataIF *CADIF, UniDataIF *CUnIF);
using TCloseFrame = std::int32_t(KVL_STDCALL *)();
// CloseFrame's answer when the plug-in's form stayed open (its save at close failed).
inline constexpr std::int32_t CloseFrameFormStayed = -1;
using TReSizeFrame = std::int32_t(KVL_STDCALL *)();

// The outside entries: the splash, the sign-on dialog and the two tool libraries.
using TShowLogo = std::int32_t(KVL_STDCALL *)(std::uint32_t App, std::int32_t milliseconds);
using TSignOnShowForm = std::int32_t(KVL_STDCALL *)(std::uint32_t App, ComIF *com, UniDataIF *uni);
using TToolShowForm = std::int32_t(KVL_STDCALL *)(std::uint32_t App, ComIF *com, ADODataIF *ado,
                                                  UniDataIF *uni);

} // namespace kvl
