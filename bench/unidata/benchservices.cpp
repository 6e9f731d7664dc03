/*
 * Sets up the two global services for a benchmark, then frees them on destruction. m_made records
 * that connect ran, so an object never connected touches no globals; m_connected decides whether
 * UniFree is called.
 */
#include "benchservices.h"

#include "CommonInterfaceRealization.h"
#include "F_Common.h"
#include "UniIterfaceRealization.h"
#include "unistate.h"

using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;

bool BenchServices::connect(const kvl::MySqlParams &params,
                            const std::function<void(kvl::ComIF &)> &setUp)
{
    G_ComIF = kvl::ComPtr<kvl::ComIF>(new kvl::TCommonData);
    // `setUp` runs before G_UniDataIF exists or connects, so meet and category are in place when
    // the connection is made.
    if (setUp)
        setUp(*G_ComIF);
    G_UniDataIF = kvl::ComPtr<kvl::UniDataIF>(new kvl::TUniData);
    kvl::uniState().com = G_ComIF.get();
    m_made = true;
    m_connected = kvl::ConnectUni(G_UniDataIF.get(), params);
    return m_connected;
}

BenchServices::~BenchServices()
{
    if (!m_made)
        return;
    if (m_connected)
        G_UniDataIF->UniFree();
    kvl::uniState().com = nullptr;
    kvl::plugin::releaseServices();
}
