#include "reportentry.h"

#include <QtGlobal>

#include <vector>

// A report library that remembers what it was asked for: each DoReport code, and the opening
// and closing of the data module as -1 and -2, so a test sees what a printing form called.
namespace {
std::vector<std::int32_t> calls;
}

extern "C" Q_DECL_EXPORT std::int32_t KVL_STDCALL OpenDataModule(std::uint32_t, kvl::ComIF *,
                                                                 kvl::ADODataIF *, kvl::UniDataIF *)
{
    calls.push_back(-1);
    return 1;
}

extern "C" Q_DECL_EXPORT std::int32_t KVL_STDCALL DoReport(std::int32_t ISC_type,
                                                           std::int32_t IBBDM)
{
    // Every caller passes 0; anything else is recorded as a call of its own kind.
    calls.push_back(ISC_type == 0 ? IBBDM : -3);
    return 1;
}

extern "C" Q_DECL_EXPORT std::int32_t KVL_STDCALL CloseDataModule()
{
    calls.push_back(-2);
    return 1;
}

// For the test: the calls so far (at most `max` of them into `out`), their number returned.
extern "C" Q_DECL_EXPORT std::int32_t RecordedReportCalls(std::int32_t *out, std::int32_t max)
{
    for (std::int32_t i = 0; i < max && i < std::int32_t(calls.size()); ++i)
        out[i] = calls[std::size_t(i)];
    return std::int32_t(calls.size());
}

extern "C" Q_DECL_EXPORT void ClearRecordedReportCalls()
{
    calls.clear();
}
