#pragma once

#include "reportentry.h"

#include <QLibrary>

#include <cstdint>
#include <memory>

namespace kvl::plugin {

// A printing form's hold on DLL/Report: loaded and opened with the library's service
// references when the form is created, closed and unloaded when it closes (or is freed).
// Without the library or any of its three entries printing simply does nothing.
class ReportLibrary final
{
public:
    ReportLibrary() = default;
    ~ReportLibrary();
    Q_DISABLE_COPY_MOVE(ReportLibrary)

    void load();                      // at form creation
    void doReport(std::int32_t code); // DoReport(0, code) while bound
    void close();                     // at form close

    bool bound() const { return m_library != nullptr; }

private:
    std::unique_ptr<QLibrary> m_library;
    TOpenDataModule m_odm = nullptr;
    TCloseDataModule m_cdm = nullptr;
    TDoReport m_drp = nullptr;
};

} // namespace kvl::plugin
