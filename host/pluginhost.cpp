#include "pluginhost.h"

#include "programfolder.h"

#include <QLayout>
#include <QWidget>

#include <exception>

namespace kvl {

PluginHost::~PluginHost()
{
    try {
        close();
    } catch (...) {
        // Nobody is left to tell at this point.
    }
}

PluginHost::Outcome PluginHost::show(const QString &baseName, QWidget *page,
                                     const Services &services)
{
    close();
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

void PluginHost::close()
{
    if (!isLoaded())
        return;
    std::exception_ptr failure;
    if (m_close) {
        try {
            m_close();
        } catch (...) {
            failure = std::current_exception();
        }
    }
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
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace kvl
