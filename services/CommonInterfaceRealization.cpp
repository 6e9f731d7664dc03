/*
 * Implements the common services behind ComIF. The sign-on values and folder texts are plain
 * fields read and written through the Set/Get pairs. Texts returned to callers point into either
 * the object's own StrTempStr or the module-wide buffer shared by GetSXsql1 and GetMessage, and
 * each later call rewrites what an earlier pointer reads. Statements, messages, result values,
 * dates and dataset work are passed on to helper modules; the scrambling and store header calls
 * use the keys from CommonSettings.
 */
#include "CommonInterfaceRealization.h"

#include "datasethelpers.h"
#include "datetext.h"
#include "dialogs.h"
#include "resultvalue.h"
#include "sqltexts.h"
#include "storeheader.h"

namespace kvl {

namespace {

// A static empty text, returned for blank input and unknown codes. The pointer stays valid for the
// whole program.
constexpr char16_t emptyText[] = u"";

// The module's own buffer of GetSXsql1 and GetMessage, shared by every caller; emptied when
// the library is unloaded at program end.
std::u16string &moduleBuffer()
{
    // Static storage, so GetSXsql1 and GetMessage of every TCommonData write the same text.
    static std::u16string buffer;
    return buffer;
}

// The pointer is into the QString's own data. It is valid only until that field is set again.
const char16_t *textOf(const QString &s)
{
    return reinterpret_cast<const char16_t *>(s.utf16());
}

// Buffers are rewritten in place, so a pointer handed out earlier reads the newer text (never
// freed memory) until the buffer has to grow.
const char16_t *store(std::u16string &buffer, const QString &text)
{
    // The buffer is replaced entirely: storing "ab" after "abcd" leaves "ab" followed by the
    // terminator that c_str adds.
    buffer.assign(reinterpret_cast<const char16_t *>(text.utf16()),
                  static_cast<std::size_t>(text.size()));
    return buffer.c_str();
}

// A null pointer reads as the empty text.
QString fromText(const char16_t *p)
{
    return p ? QString::fromUtf16(p) : QString();
}

// Unlike fromText, a null pointer here means the helper's default result field, not an empty name.
QString fieldName(const char16_t *p)
{
    return p ? QString::fromUtf16(p) : datasets::defaultResultField;
}

// Empty, or only characters up to U+0020.
bool isBlank(const QString &s)
{
    // For example, " \t" is blank, but " x" is not, because 'x' is above U+0020.
    for (const QChar c : s) {
        if (c.unicode() > 0x20)
            return false;
    }
    return true;
}

} // namespace

// Uses the program's own settings. The other constructor takes settings from the caller.
TCommonData::TCommonData() : TCommonData(CommonSettings::forProgram()) {}

TCommonData::TCommonData(const CommonSettings &settings)
    : m_settings(settings), m_scrambler(settings)
{}

// Only ComIF and IUnknown are served. On success a reference is added after *out is set, and the
// caller must release it.
HResult TCommonData::QueryInterface(const Guid &iid, void **out)
{
    if (!out)
        return E_Pointer;
    if (iid == IID_ComIF || iid == IID_IUnknown) {
        *out = static_cast<ComIF *>(this);
        AddRef();
        return S_Ok;
    }
    *out = nullptr;
    return E_NoInterface;
}

// Text codes 1 to 12 and 17 to 19 each map to one field. Codes 13 to 16 and any other code give
// null.
QString *TCommonData::textField(std::int32_t code)
{
    switch (code) {
    case 1:
        return &StrMainDirPath;
    case 2:
        return &StrSystemDirPath;
    case 3:
        return &StrDocumentPath;
    case 4:
        return &StrReportsDBPath;
    case 5:
        return &StrDLLPath;
    case 6:
        return &StrUserName;
    case 7:
        return &StrUserXM;
    case 8:
        return &StrSkinName;
    case 9:
        return &StrKVLName;
    case 10:
        return &BMKS_Date;
    case 11:
        return &BMJS_Date;
    case 12:
        return &StrCSDWName;
    case 17:
        return &StrSkinPath;
    case 18:
        return &StrTempDirPath1;
    case 19:
        return &StrTempDirPath2;
    default:
        return nullptr;
    }
}

void TCommonData::Setstring(const char16_t *Cstr, std::int32_t Itype)
{
    // A code with no field is ignored, so setting it stores nothing.
    if (QString *field = textField(Itype))
        *field = fromText(Cstr);
}

const char16_t *TCommonData::Getstring(std::int32_t Itype)
{
    const QString *field = textField(Itype);
    // An unknown code gives the static empty text instead of null.
    return field ? textOf(*field) : emptyText;
}

const char16_t *TCommonData::setTempStr(const QString &text)
{
    return store(StrTempStr, text);
}

const char16_t *TCommonData::StrToMStr(const char16_t *Cstr, std::int32_t Inttype)
{
    // Copied first: Cstr may point into StrTempStr itself.
    const QString text = fromText(Cstr);
    // StrTempStr takes the input even when it is blank, but blank input returns emptyText, not
    // StrTempStr.
    setTempStr(text);
    if (isBlank(text))
        return emptyText;
    // Any Inttype is passed on to the scrambler unchanged.
    return setTempStr(m_scrambler.scramble(text, Inttype));
}

const char16_t *TCommonData::MStrToStr(const char16_t *Cstr, std::int32_t Inttype)
{
    const QString text = fromText(Cstr);
    setTempStr(text);
    if (isBlank(text))
        return emptyText;
    return setTempStr(m_scrambler.unscramble(text, Inttype));
}

const char16_t *TCommonData::GetSXsql1(std::int32_t Itype, const char16_t *CSStr1,
                                       const char16_t *CSStr2)
{
    // The scope uses the SYDWID value (Int64DWID), not CSDWID.
    const sqltexts::Scope scope{Int64KVLID, IntBSXMLB, Int64DWID};
    if (auto text = sqltexts::statement(Itype, scope, fromText(CSStr1), fromText(CSStr2)))
        return store(moduleBuffer(), *text);
    // For a kind with no statement, the buffer is left alone, so the caller gets whatever
    // GetSXsql1 or GetMessage stored last.
    return moduleBuffer().c_str();
}

const char16_t *TCommonData::GetMessage(std::int32_t Itype)
{
    if (auto text = sqltexts::message(Itype))
        return store(moduleBuffer(), *text);
    return moduleBuffer().c_str();
}

void TCommonData::DIS_Message(const char16_t *Cstr)
{
    const QString text = fromText(Cstr);
    setTempStr(text);
    // The message text is also left in StrTempStr.
    Dialogs::instance().message(QStringLiteral("提示"), text, Dialogs::Icon::Warning);
}

bool TCommonData::SCTS(const char16_t *CSStr1)
{
    // Only a null pointer gets the default question. A non-null empty text asks an empty question.
    const QString question =
        CSStr1 ? QString::fromUtf16(CSStr1) : QStringLiteral("确定要删除选择的记录吗?");
    return Dialogs::instance().ask(QStringLiteral("提示"), question, Dialogs::Icon::None,
                                   QMessageBox::Ok | QMessageBox::Cancel,
                                   QMessageBox::Ok) == QMessageBox::Ok;
}

double TCommonData::BscjToInt1(const char16_t *Cstr)
{
    return result::bscjToInt1(fromText(Cstr));
}

double TCommonData::BscjToInt2(const char16_t *Cstr)
{
    return result::bscjToInt2(fromText(Cstr));
}

double TCommonData::S_TO_D(const char16_t *PDateString)
{
    return datetext::dateValue(fromText(PDateString));
}

bool TCommonData::if_ksbm(double CDA)
{
    return datetext::inWindow(BMKS_Date, BMJS_Date, CDA);
}

bool TCommonData::bp_Data_cx(const char16_t *C_str, kvl::DataSet *DataSet)
{
    return datasets::filter(DataSet, fromText(C_str));
}

void TCommonData::AddComboBoxItem(QComboBox *CMB, const QString &S_ZDN, kvl::DataSet *CData,
                                  std::int32_t Inttype)
{
    // Only Inttype 0 passes true. Every other value passes false.
    datasets::fillComboBox(CMB, S_ZDN, CData, Inttype == 0);
}

void TCommonData::FeildChanged(kvl::DataSet *DataSet, bool &CBL)
{
    // CBL is only ever set to true, never cleared, so a caller can collect changes over several
    // calls.
    if (datasets::markChanged(DataSet))
        CBL = true;
}

void TCommonData::GridEditChanged(kvl::DataSet *DataSet, const char16_t *CStr1)
{
    const QString field = fromText(CStr1);
    datasets::requireField(DataSet, field); // before anything changes
    datasets::markGridEdit(DataSet);
    // The field name is kept in StrTempStr only after the dataset has been marked.
    setTempStr(field);
    datasets::requestFieldFocus(DataSet, field);
}

void TCommonData::ClearIndex(kvl::DataSet *CDS)
{
    datasets::clearIndex(CDS);
}

void TCommonData::BSCJPX(kvl::DataSet *CDS, std::int32_t Itype, const char16_t *Cstr)
{
    const QString field = fieldName(Cstr);
    // The name that ends up in StrTempStr is the default field when Cstr is null.
    setTempStr(field);
    datasets::sortByResult(CDS, Itype, field);
}

void TCommonData::SetBSCJMC(kvl::DataSet *CDS, std::int32_t Itype, const char16_t *Cstr)
{
    datasets::writePlaces(CDS, Itype, fieldName(Cstr));
}

void TCommonData::EncrypMDB(const char16_t *filename)
{
    // The closed header comes from this object's settings, so a TCommonData made with other
    // settings writes other bytes.
    writeStoreHeader(fromText(filename), m_settings.closedHeader);
}

void TCommonData::uncrypMDB(const char16_t *filename)
{
    // The open header is the same for every settings object.
    writeStoreHeader(fromText(filename), CommonSettings::openHeader());
}

} // namespace kvl
