#include "programmain.h"

#include "ADOConInterfaceRealization.h"
#include "CommonInterfaceRealization.h"
#include "UM_Common.h"
#include "UniIterfaceRealization.h"
#include "dialogs.h"
#include "dlllibrary.h"
#include "hostapplication.h"
#include "kvl_main_Unit.h"
#include "pluginentries.h"
#include "programfolder.h"

namespace kvl {

namespace {

constexpr std::int32_t SplashMilliseconds = 1000;

// The program body's own references; FinalizeProgram releases them last, so the common and
// store services outlive everything else.
struct ProgramReferences
{
    ComPtr<ComIF> com;
    ComPtr<ADODataIF> ado;
};

void FinalizeProgram(ProgramReferences &refs)
{
    refs.com.reset();
    refs.ado.reset();
}

void showSplash()
{
    const DllLibrary splash(libraryPath(QStringLiteral("splashlib")));
    if (const auto showlogo = splash.entryAs<TShowLogo>("showlogo"))
        showlogo(0, SplashMilliseconds);
}

bool signOn(ComIF *com, UniDataIF *uni)
{
    const DllLibrary signon(libraryPath(QStringLiteral("signon")));
    const auto show = signon.entryAs<TSignOnShowForm>("DllshowForm");
    if (!show)
        return false;
    show(0, com, uni);
    return com->GetIFOk();
}

int runProgram(ProgramReferences &refs)
{
    refs.com = new TCommonData;
    refs.ado = new TADOData;
    UniDataIF *uni = new TUniData; // counted by G_UniDataIF only: SystemExit ends it

    InitSystem(refs.com.get(), refs.ado.get(), uni);
    if (G_StartupAborted)
        return 0;
    showSplash();
    if (!signOn(refs.com.get(), uni)) {
        SystemExit(ExitNotSignedOn);
        return 0;
    }
    TKVL_MAIN KVL_MAIN;
    KVL_MAIN.show();
    return QApplication::exec();
}

} // namespace

int ProgramMain(int argc, char **argv)
{
    // Qt needs its application object before any window, the splash and the sign-on included.
    HostApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Korvelia"));
    ProgramReferences refs;
    int status = 0;
    try {
        status = runProgram(refs);
    } catch (...) {
        // Before the main window exists there is no handler of its own: the standard box.
        Dialogs::instance().message(QStringLiteral("Korvelia"),
                                    HostApplication::messageOf(std::current_exception()),
                                    Dialogs::Icon::Critical);
        status = 1;
    }
    FinalizeProgram(refs);
    FinalizeUnit();
    return status;
}

} // namespace kvl
