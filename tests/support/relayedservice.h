#pragma once

#include "F_Common.h"
#include "UniIterfaceRealization.h"
#include "pluginservices.h"
#include "tcprelay.h"

#include <functional>
#include <utility>

namespace kvltest {

// The four ways a save's COMMIT loses its answer in the station tests: the relay's cut, and
// whether the server can be reached again after it (not: the save's outcome is uncertain).
inline void
forEachLostCommitCase(const std::function<void(const char *name, int cut, bool unreachable)> &add)
{
    using Cut = TcpRelay::CommitCut;
    add("stored, its answer lost", int(Cut::AfterServer), false);
    add("not stored: run again", int(Cut::BeforeServer), false);
    add("stored, server unreachable: uncertain", int(Cut::AfterServer), true);
    add("not stored, server unreachable: uncertain", int(Cut::BeforeServer), true);
}

// A service of its own, connected to the test server through a relay and made the plug-in's
// G_UniDataIF while it lives, for a save whose connection the relay cuts. When it goes it is
// freed and `restore` puts the station's own service back.
class RelayedService final
{
public:
    RelayedService(const DbSettings &settings, std::function<void()> restore)
        : m_relay(settings.port), m_uni(kvl::TUniData::withOwnConnection()),
          m_restore(std::move(restore))
    {
        m_connected =
            m_relay.port() > 0 && kvl::ConnectUni(m_uni.get(), uniParams(settings, m_relay.port()));
        if (m_connected)
            kvl::plugin::G_UniDataIF = m_uni;
    }
    ~RelayedService()
    {
        if (m_connected)
            m_uni->UniFree();
        if (m_restore)
            m_restore();
    }
    RelayedService(const RelayedService &) = delete;
    RelayedService &operator=(const RelayedService &) = delete;

    bool connected() const { return m_connected; }
    TcpRelay &relay() { return m_relay; }
    kvl::TUniData &service() { return *static_cast<kvl::TUniData *>(m_uni.get()); }

private:
    TcpRelay m_relay;
    kvl::ComPtr<kvl::UniDataIF> m_uni;
    std::function<void()> m_restore;
    bool m_connected = false;
};

} // namespace kvltest
