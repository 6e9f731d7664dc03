// Connecting the MySQL service with the parameters of the configuration store.

#include "UniIterfaceRealization.h"

#include "ADOConInterface.h"
#include "CommonInterface.h"
#include "commatext.h"
#include "dataset.h"
#include "unistate.h"
#include "utf16text.h"

namespace kvl {

namespace {

// Both messages reach the user only through show. ParamsWrong is shown when the parameter rows
// cannot be read. ConnectFailed is shown only when ConnectUni refuses.
const char16_t *const ConnectFailed = u"连接数据失败！";
const char16_t *const ParamsWrong = u"数据库连接参数不对，请在数据库管理功能中设置数据库连接参数！";

// The message goes out only when a ComIF is held in the shared state. Before HoldServices, or with
// a null com, it is dropped without a sign.
void show(const char16_t *message)
{
    if (ComIF *com = uniState().com)
        com->DIS_Message(message);
}

template <class I> ComPtr<IUnknownIF> counted(I *service)
{
    return ComPtr<IUnknownIF>(service);
}

} // namespace

// Every row is walked from first(), and only the first row whose XMBT equals key is taken, decoded
// from its blank-trimmed XMNR through MStrToStr. When no row matches, or no ComIF is held, value
// keeps what it had.
void ReadXTCSValue(DataSet &rows, const QString &key, std::int32_t kind, QString &value)
{
    ComIF *com = uniState().com;
    if (!com)
        return;
    const Field name = rows.field(QStringLiteral("XMBT"));
    const Field stored = rows.field(QStringLiteral("XMNR"));
    for (rows.first(); !rows.eof(); rows.next()) {
        if (name.asString() == key) {
            const QString scrambled = trimBlanks(stored.asString());
            value = QString::fromUtf16(com->MStrToStr(kvl::u16(scrambled), kind));
            return;
        }
    }
}

bool ReadUniParams()
{
    UniState &st = uniState();
    // What a store does not hold is missing now, not what an earlier read left.
    st.params = MySqlParams();
    DataSet rows;
    bool read = false;
    try {
        // GetDATA answering false (no rows) and a missing ADO service both count as an unreadable
        // store, exactly like the exception below.
        read = st.ado && st.ado->GetDATA(u"select * from XTCS where XMBT like '库参数%'", &rows);
        if (read) {
            MySqlParams &p = st.params;
            ReadXTCSValue(rows, QStringLiteral("库参数服务器"), 1, p.server);
            ReadXTCSValue(rows, QStringLiteral("库参数用户名"), 1, p.user);
            ReadXTCSValue(rows, QStringLiteral("库参数用户密码"), 2, p.password);
            ReadXTCSValue(rows, QStringLiteral("库参数数据库名"), 1, p.database);
            ReadXTCSValue(rows, QStringLiteral("库参数端口"), 1, p.port);
        }
    } catch (const std::exception &) {
        // A store without a readable XTCS table holds no parameters either.
        read = false;
    }
    if (!read) {
        show(ParamsWrong);
        return false;
    }
    // A readable store that lacks any one of the five values returns false without a message,
    // unlike the unreadable case above.
    const MySqlParams &p = st.params;
    return !p.server.isEmpty() && !p.user.isEmpty() && !p.password.isEmpty() && !p.port.isEmpty() &&
           !p.database.isEmpty();
}

// com and ado are kept raw for direct calls, while uni is kept only in counted form. Null pointers
// are stored as they come.
void HoldServices(ComIF *com, UniDataIF *uni, ADODataIF *ado)
{
    UniState &st = uniState();
    st.com = com;
    st.ado = ado;
    st.comRef = counted(com);
    st.uniRef = counted(uni);
    st.adoRef = counted(ado);
}

bool ConnUni(ComIF *com, UniDataIF *uni, ADODataIF *ado)
{
    UniState &st = uniState();
    // This has to come first, because ReadUniParams needs st.ado and show needs st.com.
    // SetIFConn(false) keeps uni marked unconnected until ConnectUni succeeds, so every failure
    // path below leaves it false.
    HoldServices(com, uni, ado);
    if (uni)
        uni->SetIFConn(false);
    if (!ReadUniParams())
        return false;
    if (!ConnectUni(uni, st.params)) {
        show(ConnectFailed);
        return false;
    }
    return true;
}

} // namespace kvl
