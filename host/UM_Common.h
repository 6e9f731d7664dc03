#pragma once

#include "ADOConInterface.h"
#include "CommonInterface.h"
#include "UniIterface.h"

#include <QString>

#include <optional>

class QObject;

namespace kvl {

class StyleController;
class PageControl;
class TabSheet;

// The start-up unit: the executable's references to the three services and the small
// routines the shell and the chat room share.
extern ComPtr<ComIF> G_ComIF;
extern ComPtr<ADODataIF> G_ADODataIF;
extern ComPtr<UniDataIF> G_UniDataIF;
extern QString G_SkinColor;
extern bool G_StartupAborted;

// Shut-down reasons; they choose the clean-up steps of SystemExit.
enum ExitReason : int
{
    ExitStoreMissing = 0,
    ExitNotSignedOn = 1,
    ExitNoConnection = 2,
    ExitMainClosed = 3,
    ExitAfterMessage = 4
};

// What SystemExit does for a reason; any other reason does only the release.
struct ExitSteps
{
    bool closeServices;
    bool abortStartup;
    bool scrambleHeader;
    bool terminate;
};
ExitSteps exitSteps(int reason);

// The one shut-down routine. It returns to its caller; an error writing the store header is
// raised again once every other step has run.
void SystemExit(int reason);

// Prepares the sign-on state in ComIF; on a failure SystemExit has run with reason 0, 2 or 4.
void InitSystem(ComIF *comIF, ADODataIF *adoIF, UniDataIF *uniIF);

// The unit's finalization: clears the skin name and drops whatever references remain.
void FinalizeUnit();

void ReadSkinColor(QString &skinName);
void ApplySkinColor(StyleController *style);
// Skin and/or font of one control by kind: 1 edit style, 2 button, 4 page control, 5 ribbon,
// 6 status bar or other control, 7 tree view; any other kind does nothing.
void ApplySkinFont(QObject *control, int kind);
void ShowTabSheet(PageControl *pageControl, TabSheet *page, TabSheet *current);

// The station's IPv4 address: mode 1 dotted, any other mode without the dots. The setting
// KVL_LOCAL_IP (an IPv4 address) pins it, so tests stay on loopback.
QString GetLocalIP(int mode);
// Takes this station's chat presence row off line: the row of its id and its own address, so a
// station whose address runs together to the same id keeps its row.
void DeleteMesUser();
void DeleteMesUser(const QString &address); // the dotted address the station is known by
// The chat presence id of a dotted address: its four parts run together as one number.
qint64 MesUserId(const QString &address);

// The registration window holds the server's current date; none when that date cannot be read
// (the server out of reach).
std::optional<bool> registrationWindowOpen();
// The same, a date that cannot be read counting as closed.
bool registrationOpen();

} // namespace kvl
