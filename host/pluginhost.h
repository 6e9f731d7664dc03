#pragma once

#include "dlllibrary.h"
#include "pluginentries.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace kvl {

// The host side of one plug-in slot (the navigation frame's page, the documents page): at most
// one library loaded; its entries bound by name, each on its own; opened only when all three
// were found; closed (CloseFrame when bound) before the library goes.
class PluginHost final
{
public:
    enum class State
    {
        Empty,  // nothing loaded
        Loaded, // loaded; entries bound as far as found, not opened
        Opened  // OpenFrame called
    };

    struct Services
    {
        std::uint32_t app = 0;
        ComIF *com = nullptr;
        ADODataIF *ado = nullptr;
        UniDataIF *uni = nullptr;
    };

    PluginHost() = default;
    ~PluginHost();
    PluginHost(const PluginHost &) = delete;
    PluginHost &operator=(const PluginHost &) = delete;

    enum class Outcome
    {
        NotLoaded,    // no such library, or it does not load: the slot stays empty
        EntryMissing, // loaded, not opened: one of the three entries is missing
        OpenFailed,   // OpenFrame raised: loaded until the next close
        Opened,
        FormStayed // the open plug-in's form stayed open: nothing was changed
    };

    // Closes what is open, then loads DLL/<baseName> of the program folder, binds its entries
    // and opens it in `page` when all three are there.
    Outcome show(const QString &baseName, QWidget *page, const Services &services);

    void resize(); // ReSizeFrame when loaded and bound
    // CloseFrame when bound, then the page is cleared and the library unloaded; an exception
    // of CloseFrame is raised again after that. False when the plug-in answered that its form
    // stayed open (or a close is already under way): then everything stays as it was.
    bool close();

    State state() const { return m_state; }
    bool isLoaded() const { return m_state != State::Empty; }
    bool hasOpenFrame() const { return m_open != nullptr; }
    bool hasCloseFrame() const { return m_close != nullptr; }
    bool hasReSizeFrame() const { return m_resize != nullptr; }

private:
    void unload(); // the page cleared and the library gone, whatever the plug-in said

    DllLibrary m_library;
    QPointer<QWidget> m_page;
    TOpenFrame m_open = nullptr;
    TCloseFrame m_close = nullptr;
    TReSizeFrame m_resize = nullptr;
    State m_state = State::Empty;
    bool m_closing = false;
};

} // namespace kvl
