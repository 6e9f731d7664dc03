#include "pluginhost.h"

#include "programfolder.h"

#include <QLayout>
#include <QWidget>

#include <exception>

namespace kvl {

PluginHost::~PluginHost()
{
    try {
        if (!close())
            unload(); // the form cannot outlive its page and code
    } catch (...) {
        // Nobody is left to tell at this point.
    }
}

PluginHost::Outcome PluginHost::show(const QString &baseName, QWidget *page,
                                     const Services &services)
{
    if (!close())
        return Outcome::FormStayed;
    DllLibrary library(libraryPath(baseName));
    if (!library.isLoaded())
        return Outcome::NotLoaded;
    m_library = std::move(library);
    m_state = State::Loaded;
    m_page = page;
    try {
        m_open = m_library.entryAs<TOpenFrame>("OpenFrame");
        m_close = m_library.entryAs<TCloseFrame>("CloseFrame");
        m_resize = m_library.entryAs<TReSizeFrame>("ReSizeFrame");
        if (!m_open || !m_close || !m_resize)
            return Outcome::EntryMissing;
        m_state = State::Opened;
        m_open(services.app, 0, page, services.com, services.ado, services.uni);
        return Outcome::Opened;
    } catch (...) {
        // A plug-in that fails to open stays loaded until it is replaced; no message.
        m_state = State::Loaded;
        return Outcome::OpenFailed;
    }
}

void PluginHost::resize()
{
    if (isLoaded() && m_resize)
        m_resize();
}

bool PluginHost::close()
{
    if (!isLoaded())
        return true;
    // A box of the plug-in's close runs an event loop: a second close meanwhile waits for it.
    if (m_closing)
        return false;
    std::exception_ptr failure;
    if (m_close) {
        m_closing = true;
        try {
            if (m_close() == CloseFrameFormStayed) {
                m_closing = false;
                return false;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        m_closing = false;
    }
    unload();
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

void PluginHost::unload()
{
    // Whatever the library left in its page is made of its code: it goes before the code does.
    if (m_page) {
        for (QWidget *child : m_page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            delete child;
        delete m_page->layout();
    }
    m_page = nullptr;
    m_open = nullptr;
    m_close = nullptr;
    m_resize = nullptr;
    m_library.unload();
    m_state = State::Empty;
}

} // namespace kvl
