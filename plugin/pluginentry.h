#pragma once

#include "ADOConInterface.h"
#include "CommonInterface.h"
#include "UniIterface.h"

#include <cstdint>

class QWidget;

// The plug-in protocol as the host binds it by name from DLL/<module>: open the module's form
// in a page, fit it to the page again, close it.
using TOpenFrame = std::int32_t(KVL_STDCALL *)(std::uint32_t App, std::uint32_t frm, QWidget *TWC,
                                               kvl::ComIF *CCoIF, kvl::ADODataIF *CADIF,
                                               kvl::UniDataIF *CUnIF);
using TCloseFrame = std::int32_t(KVL_STDCALL *)();
using TReSizeFrame = std::int32_t(KVL_STDCALL *)();

// CloseFrame's answer when the form stayed open (a save at close failed): the host keeps the
// library and stays where it was. 1 and 0 keep their meaning.
inline constexpr std::int32_t CloseFrameFormStayed = -1;

inline constexpr char OpenFrameEntry[] = "OpenFrame";
inline constexpr char CloseFrameEntry[] = "CloseFrame";
inline constexpr char ReSizeFrameEntry[] = "ReSizeFrame";
