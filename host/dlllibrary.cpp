#include "dlllibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <link.h>

#include <set>
#include <string>
#include <utility>

namespace kvl {

namespace {

std::set<std::string> loadedObjects()
{
    std::set<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::set<std::string> *>(data)->insert(info->dlpi_name);
            return 0;
        },
        &names);
    return names;
}

// The shared libraries a library brought in stay for the process's life; only the library's
// own code goes with it. Qt's modules register meta types, plug-in factories and resources in
// Qt Core's process-wide tables and never take them back: a Qt module unloaded with a plug-in
// leaves those entries pointing into unmapped memory, and its next load reads them.
void keepDependencies(const std::set<std::string> &before, const std::string &library)
{
    for (const std::string &name : loadedObjects()) {
        if (name == library || before.count(name))
            continue;
        if (void *pinned = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
            dlclose(pinned);
    }
}

} // namespace

DllLibrary::DllLibrary(const QString &fullPath)
{
    // A relative name would make dlopen search the library path, so only a full path that
    // names an existing file is tried.
    const QFileInfo file(fullPath);
    if (!file.isAbsolute() || !file.isFile())
        return;
    const QByteArray path = QFile::encodeName(QDir::cleanPath(file.absoluteFilePath()));
    const std::set<std::string> before = loadedObjects();
    m_handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle)
        keepDependencies(before, path.toStdString());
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
