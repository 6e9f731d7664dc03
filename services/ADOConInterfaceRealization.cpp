/*
 * Puts the configuration store service on top of one process-wide Jet reader. ConnMDB creates the
 * shared connection on first use and opens the reader, then marks the service open. GetDATA runs a
 * SELECT through the reader and copies the columns and rows into the caller's dataset, turning
 * reader errors into StoreError. DoMDBBycon only reports whether a statement ran. ADOFree drops
 * the shared connection for every service object.
 */
#include "ADOConInterfaceRealization.h"

#include "CommonInterface.h"
#include "dataset.h"
#include "jeterror.h"
#include "mdbreader.h"

#include <memory>

namespace kvl {

namespace {

// The unit's one store connection and its query, shared by every TADOData of the process:
// made by the first ConnMDB, freed by ADOFree. The file name is fixed when it is made.
struct StoreConnection
{
    // The path is taken once, when the connection is first made.
    explicit StoreConnection(QString file) : path(std::move(file)) {}
    QString path;
    std::unique_ptr<jet::MdbReader> reader; // set while the connection is open
    bool queryReady = false;
};

// Null until the first ConnMDB and again after ADOFree.
std::unique_ptr<StoreConnection> s_store;

// Appended directly to the system folder text, so that folder text must end with a separator.
constexpr char16_t StoreFileName[] = u"cfgdesk.DAT";
constexpr char16_t OpenFailedMessage[] = u"连接系统配置文件失败！";

// Any result type without its own case, Text included, becomes a Text field.
FieldType fieldType(jet::ResultType type)
{
    switch (type) {
    case jet::ResultType::Integer:
        return FieldType::Int64;
    case jet::ResultType::Float:
        return FieldType::Double;
    case jet::ResultType::DateTime:
        return FieldType::DateTime;
    case jet::ResultType::Boolean:
        return FieldType::Boolean;
    case jet::ResultType::Text:
        break;
    }
    return FieldType::Text;
}

// A null statement reads as empty text.
QString text(const char16_t *s)
{
    return s ? QString::fromUtf16(s) : QString();
}

} // namespace

// Only the store interface and IUnknown are served, and each success adds a reference that the
// caller must release.
HResult KVL_STDCALL TADOData::QueryInterface(const Guid &iid, void **out)
{
    if (!out)
        return E_Pointer;
    if (iid == IID_ADODataIF || iid == IID_IUnknown) {
        AddRef();
        *out = static_cast<ADODataIF *>(this);
        return S_Ok;
    }
    *out = nullptr;
    return E_NoInterface;
}

void KVL_STDCALL TADOData::SetIFConn(bool Value)
{
    BooIFConn = Value;
}

bool KVL_STDCALL TADOData::GetIFConn()
{
    return BooIFConn;
}

bool KVL_STDCALL TADOData::GetDATA(const char16_t *Cstr, DataSet *CdataSet)
{
    // queryReady is set only by ConnMDB, so GetDATA always returns false until ConnMDB has
    // succeeded, even if SetIFConn(true) was called directly.
    if (!BooIFConn || !CdataSet || !s_store || !s_store->reader || !s_store->queryReady)
        return false;

    jet::QueryResult result;
    try {
        // Reader errors are rethrown as StoreError with the same message, so callers only need to
        // catch the interface's own exception type.
        result = s_store->reader->select(text(Cstr));
    } catch (const jet::JetError &e) {
        throw StoreError(e.message());
    }

    QList<FieldDef> fields;
    fields.reserve(result.columns.size());
    for (const jet::ResultColumn &c : result.columns)
        fields.append(FieldDef{c.name, fieldType(c.type), true, c.size});
    // The dataset's fields are set from the result columns before the rows go in, in the order the
    // reader returns them.
    CdataSet->setFields(fields);
    CdataSet->reserve(result.rows.size());
    for (const QVariantList &row : std::as_const(result.rows))
        CdataSet->appendRowValues(row);
    return true;
}

// mdbtools cannot write a Jet file: only statements that read run here, so every statement
// that would change the store gives false.
bool KVL_STDCALL TADOData::DoMDBBycon(QString sSQL)
{
    // Unlike GetDATA, this needs no queryReady. The result of the select is thrown away, so only
    // success or failure comes back.
    if (!BooIFConn || !s_store || !s_store->reader)
        return false;
    try {
        s_store->reader->select(sSQL);
        return true;
    } catch (const jet::JetError &) {
        return false;
    }
}

// This ends the connection for every TADOData in the process, not just this one. The next ConnMDB
// builds the path again from Getstring(2).
void KVL_STDCALL TADOData::ADOFree()
{
    s_store.reset();
}

bool ConnMDB(ComIF *comIF, ADODataIF *adoIF)
{
    if (!comIF || !adoIF)
        return false;
    // Later changes to Getstring(2) are ignored until ADOFree, because the path is only built here
    // when no connection exists.
    if (!s_store)
        s_store = std::make_unique<StoreConnection>(text(comIF->Getstring(2)) +
                                                    QString::fromUtf16(StoreFileName));
    auto fail = [&] {
        adoIF->SetIFConn(false);
        comIF->DIS_Message(OpenFailedMessage);
        return false;
    };
    // A failed open keeps s_store and its path, so the next ConnMDB tries the same file again. An
    // already open reader is reused.
    if (!s_store->reader) {
        s_store->reader = jet::MdbReader::open(s_store->path);
        if (!s_store->reader)
            return fail();
    }
    adoIF->SetIFConn(true);
    s_store->queryReady = true;
    adoIF->SetIFConn(true);
    return true;
}

} // namespace kvl
