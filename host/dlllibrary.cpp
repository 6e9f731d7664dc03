#include "dlllibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <utility>

namespace kvl {

DllLibrary::DllLibrary(const QString &fullPath)
{
    // A relative name would make dlopen search the library path, so only a full path that
    // names an existing file is tried.
    const QFileInfo file(fullPath);
    if (!file.isAbsolute() || !file.isFile())
        return;
    m_handle = dlopen(QFile::encodeName(QDir::cleanPath(file.absoluteFilePath())).constData(),
                      RTLD_NOW | RTLD_LOCAL);
}

DllLibrary::~DllLibrary()
{
    unload();
}

DllLibrary::DllLibrary(DllLibrary &&other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr))
{}

DllLibrary &DllLibrary::operator=(DllLibrary &&other) noexcept
{
    if (this != &other) {
        unload();
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

void DllLibrary::unload()
{
    if (void *h = std::exchange(m_handle, nullptr))
        dlclose(h);
}

void *DllLibrary::entry(const char *name) const
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

} // namespace kvl
