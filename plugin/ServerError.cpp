#include "ServerError.h"

#include "F_Common.h"
#include "UniDataStatus.h"

namespace kvl::plugin {

std::int32_t lastServerError()
{
    if (!G_UniDataIF)
        return 0;
    const auto status = G_UniDataIF.query<kvl::UniDataStatusIF>(kvl::IID_UniDataStatusIF);
    return status ? status->LastErrorNo() : 0;
}

} // namespace kvl::plugin
