/*
 * Exports the three C entry points of the report library. OpenDataModule makes the one
 * ReportModule, held in a function-local static; DoReport hands a report request to it;
 * CloseDataModule destroys it. DoReport answers 0 before an open or after a close.
 */
#include "ReportModule.h"
#include "reportentry.h"

#include <QApplication>

#include <memory>
#include <type_traits>

namespace {

// The open data module, from OpenDataModule to CloseDataModule (or the library's unload).
std::unique_ptr<kvl::report::ReportModule> &openModule()
{
    static std::unique_ptr<kvl::report::ReportModule> module;
    return module;
}

} // namespace

extern "C" Q_DECL_EXPORT std::int32_t KVL_STDCALL OpenDataModule(std::uint32_t App,
                                                                 kvl::ComIF *CCoIF,
                                                                 kvl::ADODataIF *CADIF,
                                                                 kvl::UniDataIF *CUnIF)
{
    // A second open destroys the module held before and replaces it.
    openModule() = std::make_unique<kvl::report::ReportModule>(App, CCoIF, CADIF, CUnIF);
    return 1;
}

extern "C" Q_DECL_EXPORT std::int32_t KVL_STDCALL DoReport(std::int32_t ISC_type,
                                                           std::int32_t IBBDM)
{
    // The preview is a window: it needs the host's application object.
    if (!openModule() || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return 0;
    return openModule()->doReport(ISC_type, IBBDM);
}

extern "C" Q_DECL_EXPORT std::int32_t KVL_STDCALL CloseDataModule()
{
    // Answers 1 only when there was a module to close, so a repeated close answers 0.
    const bool wasOpen = openModule() != nullptr;
    openModule().reset();
    return wasOpen ? 1 : 0;
}

// The exported functions must match the host's pointer types exactly, or the build fails.
static_assert(std::is_same_v<decltype(&OpenDataModule), TOpenDataModule>);
static_assert(std::is_same_v<decltype(&DoReport), TDoReport>);
static_assert(std::is_same_v<decltype(&CloseDataModule), TCloseDataModule>);
