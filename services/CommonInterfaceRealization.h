/*
 * Declares the common-services object behind ComIF. Twelve Set/Get pairs store plain fields
 * inline, and the text codes reach the QString fields through textField. The field holding the
 * program's SYDWID value is also passed as the scope of GetSXsql1, together with KVLID and BSXMLB.
 * StrTempStr is the per-object buffer behind the pointers that the scrambling calls return; other
 * calls also leave their last text in it.
 */
#pragma once

#include "CommonInterface.h"
#include "commonsettings.h"
#include "scrambling.h"

#include <QString>

#include <string>

namespace kvl {

// The one common-services object of the program: the sign-on state and the shared helpers
// behind ComIF. Made by default construction; deletes itself when the last reference goes.
class TCommonData final : public RefCounted<ComIF>
{
public:
    // Builds the object from CommonSettings::forProgram().
    TCommonData();
    explicit TCommonData(const CommonSettings &settings); // tests and tools with other keys
    Q_DISABLE_COPY_MOVE(TCommonData)

    HResult KVL_STDCALL QueryInterface(const Guid &iid, void **out) override;

    // Text codes go through textField. Getstring hands out a pointer into the field, which is
    // valid until Setstring changes that code.
    void KVL_STDCALL Setstring(const char16_t *Cstr, std::int32_t Itype) override;
    const char16_t *KVL_STDCALL Getstring(std::int32_t Itype) override;

    void KVL_STDCALL SetUserRole(std::int32_t value) override { IntUserRole = value; }
    std::int32_t KVL_STDCALL GetUserRole() override { return IntUserRole; }
    void KVL_STDCALL SetKVLID(std::int64_t value) override { Int64KVLID = value; }
    std::int64_t KVL_STDCALL GetKVLID() override { return Int64KVLID; }
    // SYDWID is kept in Int64DWID, the field that GetSXsql1 uses as the unit of its scope.
    void KVL_STDCALL SetSYDWID(std::int64_t value) override { Int64DWID = value; }
    std::int64_t KVL_STDCALL GetSYDWID() override { return Int64DWID; }
    void KVL_STDCALL SetCSDWID(std::int64_t value) override { Int64CSDWID = value; }
    std::int64_t KVL_STDCALL GetCSDWID() override { return Int64CSDWID; }
    void KVL_STDCALL SetCSDWBH(std::int32_t value) override { IntCSDWBH = value; }
    std::int32_t KVL_STDCALL GetCSDWBH() override { return IntCSDWBH; }
    // CSDWBHB and CSDWBHE are stored in IntBHB and IntBHE.
    void KVL_STDCALL SetCSDWBHB(std::int32_t value) override { IntBHB = value; }
    std::int32_t KVL_STDCALL GetCSDWBHB() override { return IntBHB; }
    void KVL_STDCALL SetCSDWBHE(std::int32_t value) override { IntBHE = value; }
    std::int32_t KVL_STDCALL GetCSDWBHE() override { return IntBHE; }
    void KVL_STDCALL SetBSXMLB(std::int32_t value) override { IntBSXMLB = value; }
    std::int32_t KVL_STDCALL GetBSXMLB() override { return IntBSXMLB; }
    void KVL_STDCALL SetFontSize(std::int32_t value) override { SYSFontSize = value; }
    std::int32_t KVL_STDCALL GetFontSize() override { return SYSFontSize; }
    // BHSize is stored in YDYBHSize.
    void KVL_STDCALL SetBHSize(std::int32_t value) override { YDYBHSize = value; }
    std::int32_t KVL_STDCALL GetBHSize() override { return YDYBHSize; }
    void KVL_STDCALL SetIFOk(bool value) override { BooIFOK = value; }
    bool KVL_STDCALL GetIFOk() override { return BooIFOK; }
    void KVL_STDCALL SetIFBM(bool value) override { BooIFBM = value; }
    bool KVL_STDCALL GetIFBM() override { return BooIFBM; }

    const char16_t *KVL_STDCALL StrToMStr(const char16_t *Cstr, std::int32_t Inttype) override;
    const char16_t *KVL_STDCALL MStrToStr(const char16_t *Cstr, std::int32_t Inttype) override;
    const char16_t *KVL_STDCALL GetSXsql1(std::int32_t Itype, const char16_t *CSStr1,
                                          const char16_t *CSStr2) override;
    bool KVL_STDCALL SCTS(const char16_t *CSStr1) override;
    double KVL_STDCALL BscjToInt1(const char16_t *Cstr) override;
    double KVL_STDCALL BscjToInt2(const char16_t *Cstr) override;
    double KVL_STDCALL S_TO_D(const char16_t *PDateString) override;
    // The empty body still fills interface slot 36.
    void KVL_STDCALL Reserved36() override {}
    bool KVL_STDCALL bp_Data_cx(const char16_t *C_str, kvl::DataSet *DataSet) override;
    bool KVL_STDCALL if_ksbm(double CDA) override;
    const char16_t *KVL_STDCALL GetMessage(std::int32_t Itype) override;
    void KVL_STDCALL DIS_Message(const char16_t *Cstr) override;
    void KVL_STDCALL AddComboBoxItem(QComboBox *CMB, const QString &S_ZDN, kvl::DataSet *CData,
                                     std::int32_t Inttype) override;
    void KVL_STDCALL FeildChanged(kvl::DataSet *DataSet, bool &CBL) override;
    void KVL_STDCALL GridEditChanged(kvl::DataSet *DataSet, const char16_t *CStr1) override;
    void KVL_STDCALL ClearIndex(kvl::DataSet *CDS) override;
    void KVL_STDCALL BSCJPX(kvl::DataSet *CDS, std::int32_t Itype, const char16_t *Cstr) override;
    void KVL_STDCALL SetBSCJMC(kvl::DataSet *CDS, std::int32_t Itype,
                               const char16_t *Cstr) override;
    void KVL_STDCALL EncrypMDB(const char16_t *filename) override;
    void KVL_STDCALL uncrypMDB(const char16_t *filename) override;

private:
    // The destructor is private, so outside code can neither delete the object nor make it on the
    // stack; the object ends through its references.
    ~TCommonData() override = default;

    // Returns null for codes without a field; Setstring and Getstring both depend on that.
    QString *textField(std::int32_t code);
    // Rewrites StrTempStr and returns its text. Pointers handed out earlier then read the new
    // text.
    const char16_t *setTempStr(const QString &text);

    // Keeps the closed header that EncrypMDB writes.
    CommonSettings m_settings;
    // Built from the same settings; used by StrToMStr and MStrToStr.
    Scrambler m_scrambler;

    // Written by StrToMStr, MStrToStr, DIS_Message, GridEditChanged and BSCJPX, so only the latest
    // of those texts remains.
    std::u16string StrTempStr;
    std::int64_t Int64DWID = 0;
    QString StrMainDirPath;
    QString StrSystemDirPath;
    QString StrDocumentPath;
    QString StrReportsDBPath;
    QString StrDLLPath;
    QString StrSkinPath;
    QString StrTempDirPath1;
    QString StrTempDirPath2;
    QString StrUserName;
    QString StrUserXM;
    std::int32_t IntUserRole = 0;
    QString StrKVLName;
    std::int64_t Int64KVLID = 0;
    QString StrCSDWName;
    std::int64_t Int64CSDWID = 0;
    std::int32_t IntCSDWBH = 0;
    std::int32_t IntBSXMLB = 0;
    std::int32_t IntBHB = 0;
    std::int32_t IntBHE = 0;
    // Text codes 10 and 11. if_ksbm checks a day against the window they give.
    QString BMKS_Date;
    QString BMJS_Date;
    QString StrSkinName;
    // FontSize and BHSize are stored and returned unchanged; nothing in this object reads them.
    std::int32_t SYSFontSize = 0;
    bool BooIFOK = false;
    bool BooIFBM = false;
    std::int32_t YDYBHSize = 0;
};

} // namespace kvl
