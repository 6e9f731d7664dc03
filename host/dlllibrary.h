#pragma once

#include <QString>

namespace kvl {

// One library loaded by its full path (never through the library search path) and unloaded
// when this object goes. A file that is missing or does not load leaves it empty.
class DllLibrary final
{
public:
    DllLibrary() = default;
    explicit DllLibrary(const QString &fullPath);
    ~DllLibrary();
    DllLibrary(const DllLibrary &) = delete;
    DllLibrary &operator=(const DllLibrary &) = delete;
    DllLibrary(DllLibrary &&other) noexcept;
    DllLibrary &operator=(DllLibrary &&other) noexcept;

    bool isLoaded() const { return m_handle != nullptr; }
    void unload();

    // The entry's address, or null when the library lacks it (or is not loaded).
    void *entry(const char *name) const;
    template <class Fn> Fn entryAs(const char *name) const
    {
        return reinterpret_cast<Fn>(entry(name));
    }

private:
    void *m_handle = nullptr;
};

} // namespace kvl
