#pragma once

#include "converterror.h"
#include "unknown.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class QComboBox;

namespace kvl {

class DataSet;
class GridColumn;

// {18B38E4B-CAB4-4763-97AD-1F362DECEA11}
inline constexpr Guid IID_UniDataIF = {
    0x18B38E4B, 0xCAB4, 0x4763, {0x97, 0xAD, 0x1F, 0x36, 0x2D, 0xEC, 0xEA, 0x11}};

// The one way to the MySQL database. The slot order and the argument types are a fixed
// contract with every library that receives the interface: append nothing in between.
//
// Texts go in as zero-terminated UTF-16 (null reads as the empty text). A returned text lies
// in the service's one buffer and stays valid only until the next call that writes it
// (GetItem, Getmemo, Getmemo2, GetCategory, GetFieldV, GetDATAFM, GetDPM, SC_QN_XMDM,
// GetICJPXLX, IFQNXM, SC_QN_XM): copy it at once. GetDPM, GetDATAFM and SC_QN_XMDM return
// null when they have no text to give; read null as the empty text.
//
// Failures come back as false, 0, the empty text or null, never as a message. Raised only:
// ConvertError where a dictionary text must be a whole number and is not (GetDATAFM,
// SC_QN_XMDM, GetItemCode1, GetItemCode2), DataSetError where a column named by the caller
// is missing from a result (GetFieldV, AddComboBoxItem).
//
// Datasets, lists, grid columns and combo boxes stay owned by the caller and are changed in
// place; a null one is left alone.
class UniDataIF : public IUnknownIF
{
public:
    virtual void KVL_STDCALL SetIFConn(bool Value) = 0; // 3
    virtual bool KVL_STDCALL GetIFConn() = 0;           // 4

    // 5: the whole result of a SELECT into CdataSet, columns as the server reports them;
    // true when rows came (change log then off). False for no rows (columns kept), a
    // rejected statement (dataset untouched) or no connection (untouched).
    virtual bool KVL_STDCALL GetDATA(const char16_t *Cstr, DataSet *CdataSet) = 0;
    virtual bool KVL_STDCALL DoSQL(const char16_t *PSQL) = 0; // 6: true when executed
    virtual void KVL_STDCALL UniFree() = 0;                   // 7: the last call at shut-down

    // Dictionary (KVL_DICT) lookups.
    virtual const char16_t *KVL_STDCALL GetItem(std::int32_t cd) = 0; // 8: lemma
    virtual const char16_t *KVL_STDCALL Getmemo(std::int32_t cd) = 0; // 9: memo
    virtual const char16_t *KVL_STDCALL Getmemo2(const char16_t *cg,
                                                 const char16_t *lm) = 0; // 10
    virtual std::int32_t KVL_STDCALL GetICJPXLX(std::int32_t cd) = 0;     // 11: 1 ascending
    virtual std::int32_t KVL_STDCALL GetItemCode1(const char16_t *CPC1,
                                                  const char16_t *CPC2) = 0; // 12
    virtual std::int32_t KVL_STDCALL GetItemCode2(const char16_t *CPC1,
                                                  const char16_t *CPC2) = 0; // 13
    virtual const char16_t *KVL_STDCALL GetCategory(std::int32_t cd) = 0;    // 14

    // 15: first distinct value of fieldn in tablen [WHERE tj], as text.
    virtual const char16_t *KVL_STDCALL GetFieldV(const char16_t *tablen, const char16_t *fieldn,
                                                  const char16_t *tj) = 0;
    virtual std::int64_t KVL_STDCALL GetUUID() = 0; // 16: new row id, 0 on failure
    virtual double KVL_STDCALL GetSysDate() = 0;    // 17: server time, days since 1899-12-30

    // All-round events and their sub-events.
    virtual bool KVL_STDCALL IFQNXM(std::int32_t Cint, const char16_t *CM) = 0; // 18
    virtual const char16_t *KVL_STDCALL SC_QN_XMDM(std::int32_t CI_DM, const char16_t *Cstr1,
                                                   const char16_t *Cstr2) = 0; // 19
    virtual void KVL_STDCALL SC_QN_XM(DataSet *DataSet, const char16_t *C_str1,
                                      const char16_t *C_str2) = 0; // 20

    virtual void KVL_STDCALL GetTables(QStringList *StrS) = 0;                     // 21
    virtual std::int32_t KVL_STDCALL Getrecordno1(QString tablen, QString tj) = 0; // 22
    virtual std::int32_t KVL_STDCALL Getrecordno2(QString tablen, QString fieldn,
                                                  QString tj) = 0; // 23

    virtual const char16_t *KVL_STDCALL GetDATAFM(std::int32_t cd, const char16_t *CPC) = 0; // 24
    virtual const char16_t *KVL_STDCALL GetDPM(std::int32_t cd, const char16_t *CPC,
                                               const char16_t *CM) = 0; // 25
    virtual void KVL_STDCALL AddGrigComb(const char16_t *CT, GridColumn *Column,
                                         std::int32_t itype) = 0; // 26
    virtual void KVL_STDCALL AddComboBoxItem(QComboBox *CMB, const char16_t *S_ZDN,
                                             const char16_t *SQL, std::int32_t IntType,
                                             std::int32_t Inttype2) = 0; // 27

protected:
    ~UniDataIF() = default;
};

} // namespace kvl
