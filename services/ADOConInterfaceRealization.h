#pragma once

#include "ADOConInterface.h"

#include <QtGlobal>

namespace kvl {

class ComIF;

// The configuration store service. One object per program; the store it reads is opened by
// ConnMDB and shared by the whole process until ADOFree.
class TADOData final : public RefCounted<ADODataIF>
{
public:
    TADOData() = default;
    Q_DISABLE_COPY_MOVE(TADOData)

    HResult KVL_STDCALL QueryInterface(const Guid &iid, void **out) override;
    void KVL_STDCALL SetIFConn(bool Value) override;
    bool KVL_STDCALL GetIFConn() override;
    bool KVL_STDCALL GetDATA(const char16_t *Cstr, DataSet *CdataSet) override;
    bool KVL_STDCALL DoMDBBycon(QString sSQL) override;
    void KVL_STDCALL ADOFree() override;

private:
    ~TADOData() override = default;

    bool BooIFConn = false;
};

// Opens the store file (ComIF Getstring(2) + "cfgdesk.DAT") for the process; true when open.
// On failure IFConn of the service goes false and ComIF DIS_Message shows the reason.
bool ConnMDB(ComIF *comIF, ADODataIF *adoIF);

} // namespace kvl
