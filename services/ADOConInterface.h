#pragma once

#include "unknown.h"

#include <QString>

#include <stdexcept>

namespace kvl {

class DataSet;

// What the store raises when it rejects a SELECT (missing table, syntax error).
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

inline constexpr Guid IID_ADODataIF = {
    0x18134615, 0xC875, 0x453A, {0xBC, 0xF9, 0x33, 0xF9, 0x29, 0x64, 0xAC, 0x16}};

// Access to the local configuration store (System/cfgdesk.DAT). The interface is handed to
// every plug-in and to outside libraries, so the slot order below is fixed: never reorder,
// insert or remove a virtual function here.
class ADODataIF : public IUnknownIF
{
public:
    // slot 3, 4: the store is open
    virtual void KVL_STDCALL SetIFConn(bool Value) = 0;
    virtual bool KVL_STDCALL GetIFConn() = 0;
    // slot 5: the whole result of a SELECT into the caller's dataset; false (dataset untouched)
    // while the store is not open; a statement the store rejects raises StoreError.
    virtual bool KVL_STDCALL GetDATA(const char16_t *Cstr, DataSet *CdataSet) = 0;
    // slot 6: runs any statement; false when not open or on any error, with no message.
    virtual bool KVL_STDCALL DoMDBBycon(QString sSQL) = 0;
    // slot 7: frees the connection; the last call on the service.
    virtual void KVL_STDCALL ADOFree() = 0;

protected:
    ~ADODataIF() = default;
};

} // namespace kvl
