/*
 * Declares the report library's entry point types, the names they are looked up by, and the report
 * codes passed to DoReport.
 */
#pragma once

#include "ADOConInterface.h"
#include "CommonInterface.h"
#include "UniIterface.h"

#include <cstdint>

// The report library's entries as the printing forms bind them by name from DLL/Report.
using TOpenDataModule = std::int32_t(KVL_STDCALL *)(std::uint32_t App, kvl::ComIF *CCoIF,
                                                    kvl::ADODataIF *CADIF, kvl::UniDataIF *CUnIF);
using TDoReport = std::int32_t(KVL_STDCALL *)(std::int32_t ISC_type, std::int32_t IBBDM);
using TCloseDataModule = std::int32_t(KVL_STDCALL *)();

// The exported names that a loader looks up. They must match the library's exports exactly.
inline constexpr char OpenDataModuleEntry[] = "OpenDataModule";
inline constexpr char DoReportEntry[] = "DoReport";
inline constexpr char CloseDataModuleEntry[] = "CloseDataModule";

// Report codes.
inline constexpr std::int32_t ReportStaffList = 120001;
// Codes passed as IBBDM and kept in ReportLayout::code.
inline constexpr std::int32_t ReportResults = 120012;
// ReportTally1 and ReportTally2 are the only codes that addTallyColumns changes: table 1 gets the
// group and place columns, table 2 only the place columns.
inline constexpr std::int32_t ReportTally1 = 120014;
inline constexpr std::int32_t ReportTally2 = 120015;
inline constexpr std::int32_t ReportTally3 = 120016;
inline constexpr std::int32_t ReportMedals = 120017;
