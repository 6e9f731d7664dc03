/*
 * Reads the status of the last calls on G_UniDataIF through its UniDataStatusIF, queried afresh on
 * each call; with no service or no such interface each reader returns its neutral value: 0, -1 or
 * an empty text.
 */
#include "ServerError.h"

#include "F_Common.h"
#include "UniDataStatus.h"

namespace kvl::plugin {

namespace {

kvl::ComPtr<kvl::UniDataStatusIF> status()
{
    if (!G_UniDataIF)
        return {};
    return G_UniDataIF.query<kvl::UniDataStatusIF>(kvl::IID_UniDataStatusIF);
}

} // namespace

std::int32_t lastServerError()
{
    const auto s = status();
    return s ? s->LastErrorNo() : 0;
}

std::int64_t lastAffectedRows()
{
    const auto s = status();
    return s ? s->LastAffectedRows() : -1;
}

std::int32_t transactionServerError()
{
    const auto s = status();
    return s ? s->TransactionErrorNo() : 0;
}

QString lastServerErrorText()
{
    const auto s = status();
    // A null text pointer gives an empty QString instead of reaching fromUtf16.
    const char16_t *text = s ? s->LastErrorText() : nullptr;
    return text ? QString::fromUtf16(text) : QString();
}

} // namespace kvl::plugin
