#pragma once

#include "mysqlconnection.h"

#include <functional>

namespace kvl {
class ComIF;
}

// The plug-in services of one benchmark process: G_ComIF set up by the caller and G_UniDataIF
// connected to a server; both released, and the state cleared, when the object goes.
class BenchServices final
{
public:
    BenchServices() = default;
    ~BenchServices();
    BenchServices(const BenchServices &) = delete;
    BenchServices &operator=(const BenchServices &) = delete;

    // A fresh G_ComIF given to `setUp` (meet, category, unit...), then G_UniDataIF connected to
    // the server of `params`. False when it did not connect.
    bool connect(const kvl::MySqlParams &params,
                 const std::function<void(kvl::ComIF &)> &setUp = {});

private:
    bool m_made = false;
    bool m_connected = false;
};
