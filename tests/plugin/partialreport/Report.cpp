#include "reportentry.h"

#include <QtGlobal>

// A report library that lacks CloseDataModule. Opening it would mark the user role, so a test
// sees whether a form called it.
extern "C" Q_DECL_EXPORT std::int32_t KVL_STDCALL OpenDataModule(std::uint32_t, kvl::ComIF *CCoIF,
                                                                 kvl::ADODataIF *, kvl::UniDataIF *)
{
    if (CCoIF)
        CCoIF->SetUserRole(777);
    return 1;
}

extern "C" Q_DECL_EXPORT std::int32_t KVL_STDCALL DoReport(std::int32_t, std::int32_t)
{
    return 1;
}
