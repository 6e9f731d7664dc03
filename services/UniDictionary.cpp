// The dictionary (KVL_DICT) operations of the MySQL service.

#include "UniIterfaceRealization.h"

#include "CommonInterface.h"
#include "commatext.h"
#include "dataset.h"
#include "datasource.h" // gridcolumn.h holds a QPointer to it
#include "dictsql.h"
#include "gridcolumn.h"
#include "sqlquote.h"
#include "unistate.h"
#include "utf16text.h"

#include <QComboBox>

#include <limits>

namespace kvl {

namespace {

// The column that GetItem reads and that AddGrigComb lists.
const QString Lemma = QStringLiteral("lemma");

// A dictionary text that must be a whole number; the class library's conversion error else.
std::int32_t wholeNumber(const QString &text)
{
    const std::optional<qint64> n = sql::parseInteger(text);
    if (!n || *n < std::numeric_limits<std::int32_t>::min() ||
        *n > std::numeric_limits<std::int32_t>::max())
        throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return static_cast<std::int32_t>(*n);
}

// A text result of this service: null stays null, else a copy.
std::optional<QString> copyOf(const char16_t *text)
{
    if (!text)
        return std::nullopt;
    return QString::fromUtf16(text);
}

} // namespace

// When no ComIF is held, this gives 0. The value goes into every dictionary query that
// BuildDictSQL builds.
std::int32_t TUniData::currentCategory() const
{
    ComIF *com = uniState().com;
    return com ? com->GetBSXMLB() : 0;
}

const char16_t *TUniData::dictText(int kind, const QString &S1, const QString &S2,
                                   const QString &column)
{
    keep(QString());
    // OpenUniQuery is true only when rows came, so a failed query or an empty result gives the
    // empty text, never null.
    if (!OpenUniQuery(BuildDictSQL(kind, S1, S2, currentCategory())))
        return keep(QString());
    // The column is read from the first row of the shared query.
    return keep(sharedQuery().field(column).asString());
}

const char16_t *TUniData::GetItem(std::int32_t cd)
{
    return dictText(52, dictCode(cd), {}, Lemma);
}

const char16_t *TUniData::Getmemo(std::int32_t cd)
{
    return dictText(52, dictCode(cd), {}, QStringLiteral("memo"));
}

const char16_t *TUniData::Getmemo2(const char16_t *cg, const char16_t *lm)
{
    return dictText(53, fromText(cg), fromText(lm), QStringLiteral("memo"));
}

const char16_t *TUniData::GetCategory(std::int32_t cd)
{
    return dictText(59, dictCode(cd), {}, QStringLiteral("category"));
}

// The result is 1 when the memo contains "[A1]", for example "x[A1]y". An empty memo from a failed
// lookup gives 0.
std::int32_t TUniData::GetICJPXLX(std::int32_t cd)
{
    return fromText(Getmemo(cd)).contains(QStringLiteral("[A1]")) ? 1 : 0;
}

// The result is 0 when the query has no rows. A code that is not a whole number raises
// ConvertError.
std::int32_t TUniData::itemCode(int kind, const char16_t *CPC1, const char16_t *CPC2)
{
    if (!OpenUniQuery(BuildDictSQL(kind, fromText(CPC1), fromText(CPC2), currentCategory())))
        return 0;
    return wholeNumber(sharedQuery().field(QStringLiteral("code")).asString());
}

std::int32_t TUniData::GetItemCode1(const char16_t *CPC1, const char16_t *CPC2)
{
    return itemCode(54, CPC1, CPC2);
}

std::int32_t TUniData::GetItemCode2(const char16_t *CPC1, const char16_t *CPC2)
{
    return itemCode(56, CPC1, CPC2);
}

// A non-null CM is parsed in place of cd's memo. The result is null when memoElement finds no
// element CPC; otherwise the element is placed in the buffer.
const char16_t *TUniData::GetDPM(std::int32_t cd, const char16_t *CPC, const char16_t *CM)
{
    const QString memo = CM ? fromText(CM) : fromText(Getmemo(cd));
    const std::optional<QString> value = memoElement(memo, fromText(CPC));
    return value ? keep(*value) : nullptr;
}

const char16_t *TUniData::GetDATAFM(std::int32_t cd, const char16_t *CPC)
{
    // This is copied because GetItem below overwrites the buffer.
    const std::optional<QString> value = copyOf(GetDPM(cd, CPC, nullptr));
    if (!value || value->isEmpty())
        return nullptr;
    const std::int32_t n = wholeNumber(*value);
    // Zero or a negative number counts as no item, so "0" gives null.
    if (n <= 0)
        return nullptr;
    const QString lemma = fromText(GetItem(n));
    // Only for CPC "G" do slashes become backslashes, for example "a/b" becomes "a\b".
    return keep(fromText(CPC) == u"G" ? QString(lemma).replace(u'/', u'\\') : lemma);
}

bool TUniData::IFQNXM(std::int32_t Cint, const char16_t *CM)
{
    std::optional<QString> q;
    if (CM)
        q = copyOf(GetDPM(0, u"Q", CM));
    else if (Cint > 0)
        q = copyOf(GetDPM(Cint, u"Q", nullptr));
    // CM takes precedence over Cint. The result is true only for a Q element of exactly three
    // characters, and false when CM is null and Cint ≤ 0.
    return q && q->size() == 3;
}

const char16_t *TUniData::SC_QN_XMDM(std::int32_t CI_DM, const char16_t *Cstr1,
                                     const char16_t *Cstr2)
{
    const QString column = fromText(Cstr1); // copied first: it may point into the buffer
    const std::optional<QString> q = copyOf(GetDPM(CI_DM, u"Q", Cstr2));
    if (!q || q->isEmpty())
        return nullptr;
    // If Q starts "123", then a is 123000 and the range is 123000..123999. The qint64 keeps 1000
    // times a large int32 from overflowing.
    const qint64 a = 1000 * static_cast<qint64>(wholeNumber(q->left(3)));
    return keep(column + QStringLiteral(" >= ") + QString::number(a) + QStringLiteral(" AND ") +
                column + QStringLiteral(" <= ") + QString::number(a + 999));
}

void TUniData::SC_QN_XM(DataSet *DataSet, const char16_t *C_str1, const char16_t *C_str2)
{
    // The filter is copied before keep because C_str2 may point into the buffer. C_str1 is then
    // run as a statement, and the buffer is left holding the filter for bp_Data_cx.
    const QString filter = fromText(C_str2);
    keep(fromText(C_str1));
    DoSQL(text());
    keep(filter);
    if (!DataSet)
        return;
    bool rowsLeft = false;
    if (ComIF *com = uniState().com) {
        rowsLeft = com->bp_Data_cx(text(), DataSet);
    } else { // not connected yet: the same filtering, on the dataset itself
        DataSet->setIndexName(QString());
        DataSet->clearIndexDefs();
        DataSet->setFilter(filter);
        DataSet->setFiltered(true);
        rowsLeft = !DataSet->isEmpty();
    }
    // Records are deleted from the first until the dataset reports empty. With the filter on, that
    // empty state is for the filtered view. Turning the filter off afterwards shows the remaining
    // rows again.
    if (rowsLeft) {
        DataSet->first();
        while (!DataSet->isEmpty())
            DataSet->deleteRecord();
    }
    DataSet->setFiltered(false);
}

void TUniData::AddGrigComb(const char16_t *CT, GridColumn *Column, std::int32_t itype)
{
    if (!Column)
        return;
    QString statement;
    // With -2, CT is the statement itself. Otherwise GetSXsql1 builds the statement, with 55 for
    // -1 and 51 for every other value.
    if (itype == -2) {
        statement = fromText(CT);
    } else if (ComIF *com = uniState().com) {
        statement = fromText(com->GetSXsql1(itype == -1 ? 55 : 51, CT, nullptr));
    } else {
        return; // never connected: nothing to load, the list stays
    }
    kvl::DataSet scratch;
    // GetDATA is false when no rows come, so an empty result leaves the column's items as they
    // were.
    if (!GetDATA(kvl::u16(statement), &scratch))
        return;
    QStringList items;
    // A positive itype puts an empty entry first. For example, lemmas a and b give "", a, b.
    if (itype > 0)
        items.append(QString());
    const Field lemma = scratch.field(Lemma);
    for (scratch.first(); !scratch.eof(); scratch.next())
        items.append(lemma.asString());
    Column->setItems(items);
}

void TUniData::AddComboBoxItem(QComboBox *CMB, const char16_t *S_ZDN, const char16_t *SQL,
                               std::int32_t IntType, std::int32_t Inttype2)
{
    if (!CMB)
        return;
    CMB->clear();
    // Inttype2 values 1 and 3 add a fixed first item, which stays even when nothing is loaded.
    if (Inttype2 == 1 || Inttype2 == 3)
        CMB->addItem(QStringLiteral("全选"));
    bool loaded = false;
    // Only IntType 2 loads rows. A column name missing from the result raises DataSetError to the
    // caller.
    if (IntType == 2) {
        kvl::DataSet scratch;
        if (GetDATA(SQL, &scratch)) {
            const Field column = scratch.field(fromText(S_ZDN));
            QStringList items;
            for (scratch.first(); !scratch.eof(); scratch.next())
                items.append(trimBlanks(column.asString()));
            CMB->addItems(items);
            loaded = true;
        }
    }
    // A combo box picks its first choice by itself; the list's current choice is set only here.
    CMB->setCurrentIndex(loaded && (Inttype2 == 2 || Inttype2 == 3) && CMB->count() > 0 ? 0 : -1);
}

} // namespace kvl
