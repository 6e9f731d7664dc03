#pragma once

#include "ADOConInterface.h"
#include "CommonInterface.h"
#include "UniIterface.h"

#include <cstdint>

namespace kvl::report {

// What OpenDataModule opens: the services the calling form handed over, kept counted until
// CloseDataModule, and the reports asked for by code.
class ReportModule final
{
public:
    ReportModule(std::uint32_t app, kvl::ComIF *comIF, kvl::ADODataIF *adoDataIF,
                 kvl::UniDataIF *uniDataIF);
    ~ReportModule();
    ReportModule(const ReportModule &) = delete;
    ReportModule &operator=(const ReportModule &) = delete;

    // Reads the report of `code` under a progress box and shows it in a print preview; 0 when
    // nothing was shown (a code the library does not know, a failed read, or the operator
    // cancelled the reading), 1 when the preview was shown.
    std::int32_t doReport(std::int32_t iscType, std::int32_t code);

private:
    std::uint32_t m_app;
    kvl::ComPtr<kvl::ComIF> m_comIF;
    kvl::ComPtr<kvl::ADODataIF> m_adoDataIF;
    kvl::ComPtr<kvl::UniDataIF> m_uniDataIF;
};

} // namespace kvl::report
