#pragma once

#include "ADOConInterface.h"
#include "CommonInterface.h"
#include "UniIterface.h"

#include <QWidget>

#include <cstdint>

// Library-wide state of one loaded plug-in (each library links its own copy): the service
// references the host handed over, kept until the library is unloaded, and the host's page.
namespace kvl::plugin {

extern kvl::ComPtr<kvl::ComIF> G_ComIF;
extern kvl::ComPtr<kvl::ADODataIF> G_ADODataIF;
extern kvl::ComPtr<kvl::UniDataIF> G_UniDataIF;
// The page the form docks into; owned by the host, never freed here.
extern QWidget *G_HostControl;
// The host's application window id (0 when it has none yet); owner of the library's boxes.
extern std::uint32_t G_App;

// Releases the three references in their fixed order (common, store, MySQL). Runs by itself
// when the library is unloaded.
void releaseServices();

// A text of a service as a QString; null reads as the empty text.
QString fromServiceText(const char16_t *text);

} // namespace kvl::plugin
