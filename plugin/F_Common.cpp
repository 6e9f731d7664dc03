#include "F_Common.h"
#include "utf16text.h"

namespace kvl::plugin {

kvl::ComPtr<kvl::ComIF> G_ComIF;
kvl::ComPtr<kvl::ADODataIF> G_ADODataIF;
kvl::ComPtr<kvl::UniDataIF> G_UniDataIF;
QWidget *G_HostControl = nullptr;
std::uint32_t G_App = 0;

void releaseServices()
{
    G_ComIF.reset();
    G_ADODataIF.reset();
    G_UniDataIF.reset();
    G_HostControl = nullptr;
}

QString fromServiceText(const char16_t *text)
{
    return fromU16(text);
}

namespace {

// Defined after the references, so it is destroyed first when the library goes and releases
// them in their fixed order rather than in reverse declaration order.
struct ReleaseAtUnload
{
    ~ReleaseAtUnload() { releaseServices(); }
} releaseAtUnload;

} // namespace

} // namespace kvl::plugin
