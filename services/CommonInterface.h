#pragma once

#include "unknown.h"

#include <QString>

#include <cstdint>

class QComboBox;

namespace kvl {

class DataSet;

// {234C4135-6989-4462-B4D4-A41CA4E44681}
inline constexpr Guid IID_ComIF = {
    0x234C4135, 0x6989, 0x4462, {0xB4, 0xD4, 0xA4, 0x1C, 0xA4, 0xE4, 0x46, 0x81}};

// Common services: sign-on state, SQL texts, messages and boxes, result values, dates, dataset
// helpers and setting scrambling. The slot order and the argument order are shared with
// separately built libraries: append nothing in between, reorder nothing.
//
// Texts in are zero-terminated UTF-16 (null reads as empty unless the operation says
// otherwise). Texts out point into the service's buffers: copy them at once, never free them.
// Dates are day counts from 1899-12-30 with the time of day as the fraction (see datevalue.h).
// Datasets and combo boxes stay owned by the caller.
class ComIF : public IUnknownIF
{
public:
    // 3-4: folders and names by text code (1-12, 17-19); other codes name nothing.
    virtual void KVL_STDCALL Setstring(const char16_t *Cstr, std::int32_t Itype) = 0;
    virtual const char16_t *KVL_STDCALL Getstring(std::int32_t Itype) = 0;

    // 5-28: the twelve properties, setter first; stored and returned unchanged.
    virtual void KVL_STDCALL SetUserRole(std::int32_t value) = 0;
    virtual std::int32_t KVL_STDCALL GetUserRole() = 0;
    virtual void KVL_STDCALL SetKVLID(std::int64_t value) = 0;
    virtual std::int64_t KVL_STDCALL GetKVLID() = 0;
    virtual void KVL_STDCALL SetSYDWID(std::int64_t value) = 0;
    virtual std::int64_t KVL_STDCALL GetSYDWID() = 0;
    virtual void KVL_STDCALL SetCSDWID(std::int64_t value) = 0;
    virtual std::int64_t KVL_STDCALL GetCSDWID() = 0;
    virtual void KVL_STDCALL SetCSDWBH(std::int32_t value) = 0;
    virtual std::int32_t KVL_STDCALL GetCSDWBH() = 0;
    virtual void KVL_STDCALL SetCSDWBHB(std::int32_t value) = 0;
    virtual std::int32_t KVL_STDCALL GetCSDWBHB() = 0;
    virtual void KVL_STDCALL SetCSDWBHE(std::int32_t value) = 0;
    virtual std::int32_t KVL_STDCALL GetCSDWBHE() = 0;
    virtual void KVL_STDCALL SetBSXMLB(std::int32_t value) = 0;
    virtual std::int32_t KVL_STDCALL GetBSXMLB() = 0;
    virtual void KVL_STDCALL SetFontSize(std::int32_t value) = 0;
    virtual std::int32_t KVL_STDCALL GetFontSize() = 0;
    virtual void KVL_STDCALL SetBHSize(std::int32_t value) = 0;
    virtual std::int32_t KVL_STDCALL GetBHSize() = 0;
    virtual void KVL_STDCALL SetIFOk(bool value) = 0;
    virtual bool KVL_STDCALL GetIFOk() = 0;
    virtual void KVL_STDCALL SetIFBM(bool value) = 0;
    virtual bool KVL_STDCALL GetIFBM() = 0;

    // 29-30: scrambled settings; kind 1, or any other value (behaves like 2).
    virtual const char16_t *KVL_STDCALL StrToMStr(const char16_t *Cstr, std::int32_t Inttype) = 0;
    virtual const char16_t *KVL_STDCALL MStrToStr(const char16_t *Cstr, std::int32_t Inttype) = 0;

    // 31: a shared statement of the given kind for the current meet and category; a kind it
    // does not know returns the previous text of the buffer it shares with GetMessage.
    virtual const char16_t *KVL_STDCALL GetSXsql1(std::int32_t Itype, const char16_t *CSStr1,
                                                  const char16_t *CSStr2) = 0;
    // 32: OK/Cancel question ("确定要删除选择的记录吗?" for null); true for OK.
    virtual bool KVL_STDCALL SCTS(const char16_t *CSStr1) = 0;

    // 33-35: result values and dates; raise ConvertError (converterror.h) on bad input.
    virtual double KVL_STDCALL BscjToInt1(const char16_t *Cstr) = 0;
    virtual double KVL_STDCALL BscjToInt2(const char16_t *Cstr) = 0;
    virtual double KVL_STDCALL S_TO_D(const char16_t *PDateString) = 0;

    // 36: kept free for other clients; does nothing.
    virtual void KVL_STDCALL Reserved36() = 0;

    // 37: filters the dataset by the expression; true when a row remains.
    virtual bool KVL_STDCALL bp_Data_cx(const char16_t *C_str, kvl::DataSet *DataSet) = 0;
    // 38: the day lies in the registration window (codes 10 and 11), by calendar day.
    virtual bool KVL_STDCALL if_ksbm(double CDA) = 0;

    // 39: fixed message text by code; other codes return the buffer unchanged.
    virtual const char16_t *KVL_STDCALL GetMessage(std::int32_t Itype) = 0;
    // 40: warning box with the caption "提示".
    virtual void KVL_STDCALL DIS_Message(const char16_t *Cstr) = 0;

    // 41-46: dataset helpers; a missing field raises the dataset's DataSetError.
    virtual void KVL_STDCALL AddComboBoxItem(QComboBox *CMB, const QString &S_ZDN,
                                             kvl::DataSet *CData, std::int32_t Inttype) = 0;
    virtual void KVL_STDCALL FeildChanged(kvl::DataSet *DataSet, bool &CBL) = 0;
    virtual void KVL_STDCALL GridEditChanged(kvl::DataSet *DataSet, const char16_t *CStr1) = 0;
    virtual void KVL_STDCALL ClearIndex(kvl::DataSet *CDS) = 0;
    virtual void KVL_STDCALL BSCJPX(kvl::DataSet *CDS, std::int32_t Itype,
                                    const char16_t *Cstr) = 0;
    virtual void KVL_STDCALL SetBSCJMC(kvl::DataSet *CDS, std::int32_t Itype,
                                       const char16_t *Cstr) = 0;

    // 47-48: the store file's first 16 bytes, closed and open form; a missing file is left
    // alone, a file that cannot be written raises std::runtime_error naming it.
    virtual void KVL_STDCALL EncrypMDB(const char16_t *filename) = 0;
    virtual void KVL_STDCALL uncrypMDB(const char16_t *filename) = 0;

protected:
    ~ComIF() = default;
};

} // namespace kvl
