#pragma once

#include "CommonInterfaceRealization.h"
#include "F_Common.h"
#include "UniIterfaceRealization.h"
#include "testdb.h"
#include "unistate.h"

#include <QSize>
#include <QWidget>

#include <memory>

namespace kvltest {

// ConnectUni's parameters for the harness database; `port` other than 0 goes in its place
// (a relay in front of the server).
inline kvl::MySqlParams uniParams(const DbSettings &s, int port = 0)
{
    return {s.host, s.user, s.password, s.database, QString::number(port ? port : s.port)};
}

// The plug-in services as the host hands them over: a fresh TCommonData in G_ComIF (the test
// sets what the sign-on would), a TUniData in G_UniDataIF and the sign-on state pointing at the
// common data. Leaving frees the connection and releases both.
class PluginServices
{
public:
    PluginServices()
    {
        kvl::plugin::G_ComIF = kvl::ComPtr<kvl::ComIF>(new kvl::TCommonData);
        kvl::plugin::G_UniDataIF = kvl::ComPtr<kvl::UniDataIF>(new kvl::TUniData);
        kvl::uniState().com = kvl::plugin::G_ComIF.get();
    }
    ~PluginServices()
    {
        kvl::plugin::G_UniDataIF->UniFree();
        kvl::uniState().com = nullptr;
        kvl::plugin::releaseServices();
    }
    PluginServices(const PluginServices &) = delete;
    PluginServices &operator=(const PluginServices &) = delete;

    // Connects G_UniDataIF to the harness database.
    static bool connect(const DbSettings &s, int port = 0)
    {
        return kvl::ConnectUni(kvl::plugin::G_UniDataIF.get(), uniParams(s, port));
    }
    // Drops the shared connection first, so the service really connects again.
    static bool reconnect(const DbSettings &s, int port = 0)
    {
        kvl::uniState().connection.reset();
        return connect(s, port);
    }
};

// A module form docked into a new page of the given size, created and shown as the frame does.
template <class Form> Form *openForm(std::unique_ptr<QWidget> &page, QSize size)
{
    page = std::make_unique<QWidget>();
    page->resize(size);
    auto *form = new Form(page.get());
    form->create();
    page->show();
    form->shown();
    return form;
}

} // namespace kvltest
