#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

// The counted-interface base that the service interfaces share with every library that
// receives them. Slot order matters: no virtual destructor in an interface.

#if defined(_WIN32)
#define KVL_STDCALL __stdcall
#else
#define KVL_STDCALL
#endif

namespace kvl {

struct Guid
{
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];

    friend bool operator==(const Guid &, const Guid &) = default;
};

using HResult = std::int32_t;
inline constexpr HResult S_Ok = 0;
inline constexpr HResult E_NoInterface = static_cast<HResult>(0x80004002u);
inline constexpr HResult E_Pointer = static_cast<HResult>(0x80004003u);

inline constexpr Guid IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class IUnknownIF
{
public:
    virtual HResult KVL_STDCALL QueryInterface(const Guid &iid, void **out) = 0;
    virtual std::uint32_t KVL_STDCALL AddRef() = 0;
    virtual std::uint32_t KVL_STDCALL Release() = 0;

protected:
    ~IUnknownIF() = default;
};

// Reference counting for an implementation of one interface; the object deletes itself when
// the last reference goes. Starts at 0 like the class library's counted objects.
template <class Interface> class RefCounted : public Interface
{
public:
    std::uint32_t KVL_STDCALL AddRef() override { return ++m_refs; }
    std::uint32_t KVL_STDCALL Release() override
    {
        const std::uint32_t left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    std::uint32_t refCount() const { return m_refs; }

protected:
    RefCounted() = default;
    virtual ~RefCounted() = default;

private:
    std::atomic<std::uint32_t> m_refs{0};
};

// An intrusive counted reference: AddRef on copy, Release on destruction.
template <class T> class ComPtr
{
public:
    ComPtr() = default;
    ComPtr(T *p) : m_p(p) // counts a new reference
    {
        if (m_p)
            m_p->AddRef();
    }
    ComPtr(const ComPtr &o) : ComPtr(o.m_p) {}
    ComPtr(ComPtr &&o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    ~ComPtr() { reset(); }

    ComPtr &operator=(ComPtr o) noexcept
    {
        std::swap(m_p, o.m_p);
        return *this;
    }

    // Takes over a reference that was already counted (an out pointer of QueryInterface).
    static ComPtr adopt(T *p)
    {
        ComPtr r;
        r.m_p = p;
        return r;
    }

    void reset()
    {
        if (T *p = std::exchange(m_p, nullptr))
            p->Release();
    }

    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    T &operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

    // Asks the object for another of its interfaces; empty when it refuses.
    template <class U> ComPtr<U> query(const Guid &iid) const
    {
        void *out = nullptr;
        if (!m_p || m_p->QueryInterface(iid, &out) != S_Ok)
            return {};
        return ComPtr<U>::adopt(static_cast<U *>(out));
    }

private:
    T *m_p = nullptr;
};

} // namespace kvl
