#include "resultfill.h"

#include "dataset.h"
#include "sqlquote.h"

#include <mysql.h>

#include <charconv>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace kvl {

namespace {

constexpr unsigned BinaryCharset = 63;

// How the text protocol's value of one column becomes a cell.
enum class Conv
{
    Int,
    UInt,
    Double,
    Decimal,
    Date,
    DateTime,
    Bit,
    Bool,
    Text,
    Binary
};

struct ResultFree
{
    void operator()(MYSQL_RES *res) const { mysql_free_result(res); }
};
using ResultPtr = std::unique_ptr<MYSQL_RES, ResultFree>;

// Bound views see one reset when the fill is done, not a signal per row.
class ControlsOff
{
public:
    explicit ControlsOff(DataSet &ds) : m_ds(ds) { m_ds.disableControls(); }
    ~ControlsOff() { m_ds.enableControls(); }
    ControlsOff(const ControlsOff &) = delete;
    ControlsOff &operator=(const ControlsOff &) = delete;

private:
    DataSet &m_ds;
};

Conv convOf(const MYSQL_FIELD &f)
{
    switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_YEAR:
        return Conv::Int;
    case MYSQL_TYPE_LONGLONG:
        return (f.flags & UNSIGNED_FLAG) ? Conv::UInt : Conv::Int;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return Conv::Double;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return Conv::Decimal;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return Conv::Date;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_DATETIME2:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_TIMESTAMP2:
        return Conv::DateTime;
    case MYSQL_TYPE_BIT:
        return f.length == 1 ? Conv::Bool : Conv::Bit;
    case MYSQL_TYPE_GEOMETRY:
        return Conv::Binary;
    default:
        return f.charsetnr == BinaryCharset && (f.flags & BINARY_FLAG) ? Conv::Binary : Conv::Text;
    }
}

FieldType typeOf(Conv conv)
{
    switch (conv) {
    case Conv::Int:
    case Conv::UInt:
    case Conv::Bit:
        return FieldType::Int64;
    case Conv::Double:
        return FieldType::Double;
    case Conv::Decimal:
        return FieldType::Decimal;
    case Conv::Date:
        return FieldType::Date;
    case Conv::DateTime:
        return FieldType::DateTime;
    case Conv::Bool:
        return FieldType::Boolean;
    case Conv::Text:
    case Conv::Binary:
        break;
    }
    return FieldType::Text;
}

int textWidth(const MYSQL_FIELD &f)
{
    if (f.charsetnr == BinaryCharset)
        return static_cast<int>(f.length);
    const MARIADB_CHARSET_INFO *cs = mariadb_get_charset_by_nr(f.charsetnr);
    const unsigned perChar = cs && cs->char_maxlen > 0 ? cs->char_maxlen : 1;
    return static_cast<int>(f.length / perChar);
}

// The range an integer column holds, so an editor can refuse at once what the server would
// refuse at the save; {0, 0} where it is not known (YEAR, BIT, expressions of other types).
std::pair<qint64, qint64> integerRange(const MYSQL_FIELD &f)
{
    const bool isUnsigned = f.flags & UNSIGNED_FLAG;
    auto range = [isUnsigned](int bits) -> std::pair<qint64, qint64> {
        const qint64 half = qint64(1) << (bits - 1);
        return isUnsigned ? std::pair{qint64(0), 2 * half - 1} : std::pair{-half, half - 1};
    };
    switch (f.type) {
    case MYSQL_TYPE_TINY:
        return range(8);
    case MYSQL_TYPE_SHORT:
        return range(16);
    case MYSQL_TYPE_INT24:
        return range(24);
    case MYSQL_TYPE_LONG:
        return range(32);
    case MYSQL_TYPE_LONGLONG: // the dataset holds signed 64 bits at most
        return {isUnsigned ? 0 : std::numeric_limits<qint64>::min(),
                std::numeric_limits<qint64>::max()};
    default:
        return {0, 0};
    }
}

FieldDef fieldDefOf(const MYSQL_FIELD &f, Conv conv)
{
    FieldDef def;
    def.name = QString::fromUtf8(f.name, static_cast<qsizetype>(f.name_length));
    def.type = typeOf(conv);
    // Every column stays editable in memory: a row the form adds need not fill columns that
    // the server defaults (gridmark), and the server checks NOT NULL when the row is written.
    def.nullable = true;
    if (def.type == FieldType::Text)
        def.size = textWidth(f);
    if (conv == Conv::Int || conv == Conv::UInt)
        std::tie(def.minValue, def.maxValue) = integerRange(f);
    return def;
}

// Reads n digits at p; -1 when one is not a digit.
int digits(const char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned d = static_cast<unsigned char>(p[i]) - '0';
        if (d > 9)
            return -1;
        v = v * 10 + int(d);
    }
    return v;
}

// "YYYY-MM-DD"; the zero date and other impossible dates read as null.
void addDate(DataSet::Loader &load, const char *p, unsigned long len)
{
    if (len < 10 || p[4] != '-' || p[7] != '-')
        return load.addNull();
    load.addDate(digits(p, 4), digits(p + 5, 2), digits(p + 8, 2));
}

// "YYYY-MM-DD hh:mm:ss[.fff]"; an impossible value stores null.
void addDateTime(DataSet::Loader &load, const char *p, unsigned long len)
{
    if (len < 10 || p[4] != '-' || p[7] != '-')
        return load.addNull();
    int ms = 0;
    if (len >= 20 && p[19] == '.') {
        int scale = 100;
        for (unsigned long i = 20; i < len && i < 23; ++i, scale /= 10)
            ms += (p[i] - '0') * scale;
    }
    const bool timed = len >= 19;
    load.addDateTime(digits(p, 4), digits(p + 5, 2), digits(p + 8, 2),
                     timed ? digits(p + 11, 2) : 0, timed ? digits(p + 14, 2) : 0,
                     timed ? digits(p + 17, 2) : 0, ms);
}

// Powers of ten a double holds exactly.
constexpr double exactPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// "[-]digits[.digits]" of at most 15 digits, the form of every decimal the server sends: the
// digits and the power of ten are exact doubles, so one division rounds as from_chars does.
bool plainDecimal(const char *p, const char *end, double &out)
{
    const bool negative = p != end && *p == '-';
    if (negative)
        ++p;
    quint64 mantissa = 0;
    int count = 0;
    int scale = -1; // digits after the point, -1 while none was seen
    for (; p != end; ++p) {
        const unsigned d = static_cast<unsigned char>(*p) - '0';
        if (d <= 9) {
            mantissa = mantissa * 10 + d;
            ++count;
            if (scale >= 0)
                ++scale;
        } else if (*p == '.' && scale < 0) {
            scale = 0;
        } else {
            return false;
        }
    }
    if (count == 0 || count > 15 || scale == 0)
        return false;
    const double v = double(mantissa) / exactPowers[scale < 0 ? 0 : scale];
    out = negative ? -v : v;
    return true;
}

void addReal(DataSet::Loader &load, const char *p, unsigned long len)
{
    double v = 0;
    if (plainDecimal(p, p + len, v))
        return load.addDouble(v);
    const auto r = std::from_chars(p, p + len, v);
    if (r.ec != std::errc())
        load.addNull();
    else
        load.addDouble(v);
}

template <class T> void addInteger(DataSet::Loader &load, const char *p, unsigned long len)
{
    T v{};
    const auto r = std::from_chars(p, p + len, v);
    if (r.ec != std::errc())
        load.addNull();
    else
        load.addInt64(static_cast<qint64>(v)); // ids of uuid_short() stay below 2^63
}

qint64 bitsOf(const char *p, unsigned long len)
{
    quint64 v = 0;
    for (unsigned long i = 0; i < len; ++i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return static_cast<qint64>(v);
}

// One value of the text protocol into its column, no QVariant on the way.
void addCell(DataSet::Loader &load, Conv conv, const char *p, unsigned long len)
{
    if (!p) {
        load.addNull();
        return;
    }
    switch (conv) {
    case Conv::Int:
        return addInteger<qint64>(load, p, len);
    case Conv::UInt:
        return addInteger<quint64>(load, p, len);
    case Conv::Double:
    case Conv::Decimal: // the dataset keeps decimals as doubles
        return addReal(load, p, len);
    case Conv::Date:
        return addDate(load, p, len);
    case Conv::DateTime:
        return addDateTime(load, p, len);
    case Conv::Bit:
        return load.addInt64(bitsOf(p, len));
    case Conv::Bool:
        return load.addBoolean(len > 0 && p[0] != 0);
    case Conv::Binary:
        return load.addLatin1(p, static_cast<qsizetype>(len));
    case Conv::Text:
        break;
    }
    load.addUtf8(p, static_cast<qsizetype>(len));
}

} // namespace

namespace {

// The rows of one result into `target` as they stream in.
SelectOutcome fillFrom(st_mysql *mysql, MYSQL_RES *res, DataSet &target)
{
    const unsigned n = mysql_num_fields(res);
    const MYSQL_FIELD *fields = mysql_fetch_fields(res);
    std::vector<Conv> convs(n);
    QList<FieldDef> defs;
    defs.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        convs[i] = convOf(fields[i]);
        defs.append(fieldDefOf(fields[i], convs[i]));
    }

    ControlsOff quiet(target);
    try {
        target.setFields(defs); // refused while the dataset posts: nothing touched then
    } catch (const DataSetError &) {
        return SelectOutcome::Failed;
    }
    try {
        DataSet::Loader load(target);
        while (MYSQL_ROW row = mysql_fetch_row(res)) {
            const unsigned long *lengths = mysql_fetch_lengths(res);
            for (unsigned i = 0; i < n; ++i)
                addCell(load, convs[i], row[i], lengths[i]);
        }
        if (mysql_errno(mysql) != 0)
            return SelectOutcome::Failed; // the loader leaves the columns and no rows
        load.finish();
    } catch (const DataSetError &) {
        target.clearRows();
        return SelectOutcome::Failed;
    }
    target.first();
    return target.rowCountAll() > 0 ? SelectOutcome::Rows : SelectOutcome::Empty;
}

} // namespace

SelectOutcome selectInto(st_mysql *mysql, const QString &sql, DataSet &target)
{
    if (!mysql)
        return SelectOutcome::Failed;
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(mysql, text.constData(), static_cast<unsigned long>(text.size())))
        return SelectOutcome::Failed;
    SelectOutcome outcome = SelectOutcome::Failed;
    {
        // Rows are converted while the server still sends the next ones, and the raw result
        // is never held whole.
        ResultPtr res(mysql_use_result(mysql));
        if (res) // none: an error, or a statement without a result set
            outcome = fillFrom(mysql, res.get(), target);
    }
    const bool drained = drainResults(mysql);
    followQuotingMode(mysql);
    if (!drained && outcome != SelectOutcome::Failed) {
        // The server failed the statement after its first result: no half answer.
        target.clearRows();
        outcome = SelectOutcome::Failed;
    }
    return outcome;
}

bool drainResults(st_mysql *mysql)
{
    while (mysql_more_results(mysql)) {
        if (mysql_next_result(mysql) > 0)
            return false; // no result follows an error
        if (MYSQL_RES *res = mysql_store_result(mysql))
            mysql_free_result(res);
        else if (mysql_field_count(mysql) != 0)
            return false;
    }
    return true;
}

void followQuotingMode(st_mysql *mysql)
{
    unsigned int status = 0;
    if (mariadb_get_infov(mysql, MARIADB_CONNECTION_SERVER_STATUS, &status) == 0)
        sql::setBackslashEscapes((status & SERVER_STATUS_NO_BACKSLASH_ESCAPES) == 0);
}

} // namespace kvl
