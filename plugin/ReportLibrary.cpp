/*
 * Loads the report DLL by its full path, resolves its three entries and opens its data module with
 * the library's service references. The destructor closes it, and close calls the close entry
 * before unloading.
 */
#include "ReportLibrary.h"

#include "F_Common.h"
#include "LibraryPath.h"

namespace kvl::plugin {

ReportLibrary::~ReportLibrary()
{
    close();
}

void ReportLibrary::load()
{
    // A repeated load first closes and unloads the library already held.
    close();
    auto library = std::make_unique<QLibrary>(dllFile(QStringLiteral("Report")));
    if (!library->load())
        return;
    m_odm = reinterpret_cast<TOpenDataModule>(library->resolve(OpenDataModuleEntry));
    m_cdm = reinterpret_cast<TCloseDataModule>(library->resolve(CloseDataModuleEntry));
    m_drp = reinterpret_cast<TDoReport>(library->resolve(DoReportEntry));
    // A partial set of entries counts as no library: all pointers are cleared and the file is
    // unloaded, so bound() stays false.
    if (!m_odm || !m_cdm || !m_drp) {
        m_odm = nullptr;
        m_cdm = nullptr;
        m_drp = nullptr;
        library->unload();
        return;
    }
    m_library = std::move(library);
    m_odm(G_App, G_ComIF.get(), G_ADODataIF.get(), G_UniDataIF.get());
}

void ReportLibrary::doReport(std::int32_t code)
{
    if (m_library && m_drp)
        m_drp(0, code);
}

void ReportLibrary::close()
{
    if (!m_library)
        return;
    m_cdm();
    m_library->unload();
    m_library.reset();
    m_odm = nullptr;
    m_cdm = nullptr;
    m_drp = nullptr;
}

} // namespace kvl::plugin
