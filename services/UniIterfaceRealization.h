#pragma once

#include "UniDataStatus.h"
#include "UniIterface.h"
#include "mysqlconnection.h"

#include <memory>

namespace kvl {

class ADODataIF;
class ComIF;
class DataSet;
struct UniState;

// The MySQL service: one object per program, connected once by ConnUni. The connection, the
// shared query and the references ConnUni takes are process-wide, shared by every method.
// A call that finds the connection lost reconnects with the stored parameters; a read then
// runs once more, a statement does not (what ran of its transaction is gone with the old
// session). Inside a transaction nothing runs on the new session until the transaction is
// ended (ROLLBACK) or begun again: its caller runs the whole transaction again. The same holds
// for a transaction the server rolled back itself (a deadlock victim), told by the server's
// status flags: COMMIT is never sent for it.
// UniDataStatusIF (through QueryInterface) tells the error number of a failure.
class TUniData final : public RefCounted<UniDataIF>, public UniDataStatusIF
{
public:
    TUniData();
    // A service with a connection of its own beside the process-wide one: a second station
    // in one process (tests, benchmarks). It shares the process's common services.
    static TUniData *withOwnConnection();

    HResult KVL_STDCALL QueryInterface(const Guid &iid, void **out) override;
    std::uint32_t KVL_STDCALL AddRef() override { return RefCounted<UniDataIF>::AddRef(); }
    std::uint32_t KVL_STDCALL Release() override { return RefCounted<UniDataIF>::Release(); }
    std::int32_t KVL_STDCALL LastErrorNo() override;
    std::int64_t KVL_STDCALL LastAffectedRows() override;
    const char16_t *KVL_STDCALL LastErrorText() override;
    std::int32_t KVL_STDCALL TransactionErrorNo() override;

    void KVL_STDCALL SetIFConn(bool Value) override;
    bool KVL_STDCALL GetIFConn() override;
    bool KVL_STDCALL GetDATA(const char16_t *Cstr, DataSet *CdataSet) override;
    bool KVL_STDCALL DoSQL(const char16_t *PSQL) override;
    void KVL_STDCALL UniFree() override;

    const char16_t *KVL_STDCALL GetItem(std::int32_t cd) override;
    const char16_t *KVL_STDCALL Getmemo(std::int32_t cd) override;
    const char16_t *KVL_STDCALL Getmemo2(const char16_t *cg, const char16_t *lm) override;
    std::int32_t KVL_STDCALL GetICJPXLX(std::int32_t cd) override;
    std::int32_t KVL_STDCALL GetItemCode1(const char16_t *CPC1, const char16_t *CPC2) override;
    std::int32_t KVL_STDCALL GetItemCode2(const char16_t *CPC1, const char16_t *CPC2) override;
    const char16_t *KVL_STDCALL GetCategory(std::int32_t cd) override;

    const char16_t *KVL_STDCALL GetFieldV(const char16_t *tablen, const char16_t *fieldn,
                                          const char16_t *tj) override;
    std::int64_t KVL_STDCALL GetUUID() override;
    double KVL_STDCALL GetSysDate() override;

    bool KVL_STDCALL IFQNXM(std::int32_t Cint, const char16_t *CM) override;
    const char16_t *KVL_STDCALL SC_QN_XMDM(std::int32_t CI_DM, const char16_t *Cstr1,
                                           const char16_t *Cstr2) override;
    void KVL_STDCALL SC_QN_XM(DataSet *DataSet, const char16_t *C_str1,
                              const char16_t *C_str2) override;

    void KVL_STDCALL GetTables(QStringList *StrS) override;
    std::int32_t KVL_STDCALL Getrecordno1(QString tablen, QString tj) override;
    std::int32_t KVL_STDCALL Getrecordno2(QString tablen, QString fieldn, QString tj) override;

    const char16_t *KVL_STDCALL GetDATAFM(std::int32_t cd, const char16_t *CPC) override;
    const char16_t *KVL_STDCALL GetDPM(std::int32_t cd, const char16_t *CPC,
                                       const char16_t *CM) override;
    void KVL_STDCALL AddGrigComb(const char16_t *CT, GridColumn *Column,
                                 std::int32_t itype) override;
    void KVL_STDCALL AddComboBoxItem(QComboBox *CMB, const char16_t *S_ZDN, const char16_t *SQL,
                                     std::int32_t IntType, std::int32_t Inttype2) override;

    // Runs a SELECT in the shared query; true when it gave at least one row, whose columns
    // the caller then reads from sharedQuery(). False when not connected or on any error.
    bool OpenUniQuery(const QString &statement);
    DataSet &sharedQuery();
    // The connection state this object works on (the process-wide one unless its own).
    UniState &state() const { return *m_state; }

private:
    ~TUniData() override;
    // Runs `call` (true when it succeeded); when it failed because the connection was lost,
    // reconnects and, when `again`, runs it once more.
    // Inside a transaction it is never run again, and when the transaction is gone at the
    // server (the session lost, or rolled back) calls until it is ended fail.
    template <class Call> bool reconnecting(const QString &sql, bool again, Call call);

    const char16_t *keep(const QString &text); // into the buffer, which is returned
    const char16_t *text() const;              // the buffer as it stands
    const char16_t *dictText(int kind, const QString &S1, const QString &S2, const QString &column);
    std::int32_t currentCategory() const;
    std::int32_t itemCode(int kind, const char16_t *CPC1, const char16_t *CPC2);
    QString countOf(const QString &what, const QString &tablen, const QString &tj);

    bool m_BooIFConn = false;
    QString m_StrTempStr;
    QString m_errorText; // LastErrorText's buffer
    std::unique_ptr<UniState> m_own;
    UniState *m_state;
};

// Opens the one connection unless it is open, makes the shared query and sets IFConn of
// `uni`; false, IFConn untouched, when the server refuses. Shows nothing.
bool ConnectUni(UniDataIF *uni, const MySqlParams &params);

// Keeps counted references to the three services until the program ends (or the next call);
// the common services give the current category, the statement texts and the messages.
void HoldServices(ComIF *com, UniDataIF *uni, ADODataIF *ado);

// Connects the service with the parameters of the configuration store, showing the message
// of a failure through the common services; keeps counted references to the three services.
bool ConnUni(ComIF *com, UniDataIF *uni, ADODataIF *ado);
// The five parameters from the store's "库参数" rows; false when one is missing or blank.
bool ReadUniParams();
// The unscrambled value of the row whose XMBT is `key`; `value` unchanged when there is none.
void ReadXTCSValue(DataSet &rows, const QString &key, std::int32_t kind, QString &value);

// Text across the interface: null reads as the empty text.
inline QString fromText(const char16_t *text)
{
    return text ? QString::fromUtf16(text) : QString();
}

} // namespace kvl
