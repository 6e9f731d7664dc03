/*
 * Holds the process-wide service interfaces and runs start-up and shutdown around them. InitSystem
 * stores the three interfaces and sets the folder strings. It then checks and opens the local
 * store and reads the organisation id. Next it connects the second service and loads the meet and
 * its window dates, and finally applies skin, font size and number width. Each failure leaves
 * through SystemExit with a reason that picks which shutdown steps run. The remaining functions
 * read and apply the skin, work out the station address and its presence-row id, remove this
 * station's presence row and report whether registration is open.
 */
#include "UM_Common.h"

#include "ADOConInterfaceRealization.h"
#include "UniIterfaceRealization.h"
#include "commatext.h"
#include "dataset.h"
#include "inifile.h"
#include "pagecontrol.h"
#include "programfolder.h"
#include "programini.h"
#include "ribbon.h"
#include "skinpackage.h"
#include "sqlquote.h"
#include "stylecontroller.h"
#include "tabsheet.h"
#include "utf16text.h"
#include "widgetlook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QWidget>

#include <exception>

namespace kvl {

ComPtr<ComIF> G_ComIF;
ComPtr<ADODataIF> G_ADODataIF;
ComPtr<UniDataIF> G_UniDataIF;
QString G_SkinColor;
bool G_StartupAborted = false;

namespace {

constexpr int DefaultFontSize = 10;
constexpr int DefaultNumberWidth = 4;
const QString StoreFileName = QStringLiteral("cfgdesk.DAT");
const QString OrganisationKey = QStringLiteral("库参数单位ID");

void setString(int code, const QString &value)
{
    G_ComIF->Setstring(u16(value), code);
}

QString storePath()
{
    // Reads the folder stored under code 2, which makeFolders sets, so that must run first.
    return fromU16(G_ComIF->Getstring(2)) + StoreFileName;
}

// Folder codes in their order of creation; 18 names the TempDir without a separator and is
// made through 19.
void makeFolders()
{
    // Only code 1, the root itself, is not created, and mkdir needs the root to exist already.
    const QString root = programFolder();
    const struct
    {
        int code;
        QString value;
        bool create;
    } folders[] = {{1, root, false},
                   {2, root + QStringLiteral("System/"), true},
                   {3, root + QStringLiteral("DOC/"), true},
                   {4, root + QStringLiteral("Reports/"), true},
                   {5, root + QStringLiteral("DLL/"), true},
                   {17, root + QStringLiteral("Skin/"), true},
                   {18, root + QStringLiteral("TempDir"), false},
                   {19, root + QStringLiteral("TempDir/"), true}};
    for (const auto &f : folders) {
        setString(f.code, f.value);
        if (f.create)
            QDir().mkdir(f.value); // one level deep; an existing folder is left alone
    }
}

// The organisation id of the store's "库参数单位ID" row; 0 when the row is missing or holds
// no number. A store the query fails on leaves the id as it was.
void readOrganisation(DataSet &work)
{
    // A failed query returns before SetSYDWID, so the earlier id stays in place.
    if (!G_ADODataIF->GetDATA(u"select * from XTCS where XMBT like '库参数%'", &work))
        return;
    qint64 id = 0;
    // Only the first row whose XMBT equals the key counts; a row whose content parses to no number
    // still sets the id to 0.
    for (work.first(); !work.eof(); work.next()) {
        if (work.field(QStringLiteral("XMBT")).asString() != OrganisationKey)
            continue;
        const QString scrambled = work.field(QStringLiteral("XMNR")).asString().trimmed();
        const QString plain = fromU16(G_ComIF->MStrToStr(u16(scrambled), 2));
        id = sql::parseInteger(plain).value_or(0);
        break;
    }
    G_ComIF->SetSYDWID(id);
}

QString dateText(Field field)
{
    // An empty result makes the caller keep the dictionary's default date.
    if (field.isNull())
        return {};
    if (field.type() == FieldType::Date || field.type() == FieldType::DateTime)
        return field.asDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    return field.asString().trimmed();
}

bool loadMeet(DataSet &work)
{
    // Only the first row of the meet result is used.
    const QString meetSql = fromU16(G_ComIF->GetSXsql1(40, nullptr, nullptr));
    if (!G_UniDataIF->GetDATA(u16(meetSql), &work))
        return false;
    work.first();
    setString(9, work.field(QStringLiteral("FC_KVL_MC")).asString());
    G_ComIF->SetKVLID(work.field(QStringLiteral("FN_KVL_ID")).asInt64());
    G_ComIF->SetBSXMLB(1);
    return true;
}

bool loadMeetInformation(DataSet &work)
{
    const QString infoSql = fromU16(G_ComIF->GetSXsql1(37, u"kvl_xx", nullptr));
    if (!G_UniDataIF->GetDATA(u16(infoSql), &work))
        return false;
    // The dictionary item's first two comma-separated values are the defaults; a missing value
    // gives an empty string.
    const QStringList window = splitCommaText(fromU16(G_UniDataIF->GetItem(102016)));
    setString(10, window.value(0));
    setString(11, window.value(1));
    work.first();
    if (const QString start = dateText(work.field(QStringLiteral("FD_KVL_BMQSSJ")));
        !start.isEmpty())
        setString(10, start);
    if (const QString end = dateText(work.field(QStringLiteral("FD_KVL_BMJSSJ"))); !end.isEmpty())
        setString(11, end);
    return true;
}

int dictionaryInteger(int code, int fallback)
{
    return static_cast<int>(
        sql::parseInteger(fromU16(G_UniDataIF->GetItem(code))).value_or(fallback));
}

void showMessage(int code)
{
    const QString message = fromU16(G_ComIF->GetMessage(code));
    G_ComIF->DIS_Message(u16(message));
}

QString firstLocalAddress()
{
    const QString pinned = qEnvironmentVariable("KVL_LOCAL_IP").trimmed();
    // An IPv4 address in KVL_LOCAL_IP takes precedence; any other text there, blank included,
    // falls through to the interfaces.
    if (QHostAddress fixed(pinned); fixed.protocol() == QAbstractSocket::IPv4Protocol)
        return fixed.toString();
    // The first non-loopback IPv4 address wins, in the order the system lists them; with none, the
    // loopback address is returned.
    for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a.toString();
    }
    return QHostAddress(QHostAddress::LocalHost).toString();
}

} // namespace

ExitSteps exitSteps(int reason)
{
    // Reasons not listed run no step at all, not even quit.
    switch (reason) {
    case ExitStoreMissing:
        return {true, true, false, true};
    case ExitNotSignedOn:
        return {true, false, true, true};
    case ExitNoConnection:
        return {false, true, false, true};
    case ExitMainClosed:
        return {true, false, true, false};
    case ExitAfterMessage:
        return {true, true, true, true};
    default:
        return {false, false, false, false};
    }
}

void SystemExit(int reason)
{
    const ExitSteps steps = exitSteps(reason);
    if (steps.closeServices) {
        if (G_ADODataIF)
            G_ADODataIF->ADOFree();
        if (G_UniDataIF)
            G_UniDataIF->UniFree();
    }
    if (steps.abortStartup)
        G_StartupAborted = true;
    // A throw from the store call is held until the interfaces are reset and quit has been
    // requested, then rethrown, so shutdown still completes.
    std::exception_ptr headerError;
    if (steps.scrambleHeader && G_ComIF) {
        try {
            // Scrambling runs only while G_ComIF is still set, which is why it comes before the
            // reset.
            G_ComIF->EncrypMDB(u16(storePath()));
        } catch (...) {
            headerError = std::current_exception();
        }
    }
    G_ComIF.reset();
    G_ADODataIF.reset();
    G_UniDataIF.reset();
    if (steps.terminate)
        QCoreApplication::quit();
    if (headerError)
        std::rethrow_exception(headerError);
}

void InitSystem(ComIF *comIF, ADODataIF *adoIF, UniDataIF *uniIF)
{
    G_ComIF = comIF;
    G_ADODataIF = adoIF;
    G_UniDataIF = uniIF;
    // Clears any abort flag left by an earlier run before the steps that may set it again.
    G_StartupAborted = false;
    // One data set is reused by each query in turn, so every reader positions it with first()
    // itself.
    DataSet work;

    makeFolders();

    const QString store = storePath();
    if (!QFile::exists(store)) {
        SystemExit(ExitStoreMissing);
        return;
    }
    // The store is unscrambled before ConnMDB opens it.
    G_ComIF->uncrypMDB(u16(store));
    if (!ConnMDB(G_ComIF.get(), G_ADODataIF.get())) {
        SystemExit(ExitStoreMissing);
        return;
    }
    try {
        // Organisation errors arrive as StoreError and leave like a store that does not open;
        // other exceptions pass on to the caller.
        readOrganisation(work);
    } catch (const StoreError &e) {
        // A store without a readable XTCS table is as unusable as one that does not open.
        G_ComIF->DIS_Message(u16(e.message()));
        SystemExit(ExitStoreMissing);
        return;
    }

    if (!ConnUni(G_ComIF.get(), G_UniDataIF.get(), G_ADODataIF.get())) {
        SystemExit(ExitNoConnection);
        return;
    }
    // The short-circuit skips the information load when the meet itself fails; both failures share
    // message 2.
    if (!loadMeet(work) || !loadMeetInformation(work)) {
        showMessage(2);
        SystemExit(ExitAfterMessage);
        return;
    }

    ReadSkinColor(G_SkinColor);
    int fontSize = dictionaryInteger(102014, DefaultFontSize);
    // Sizes outside 6 to 16 fall back to 10. A dictionary value of 20, for example, becomes 10.
    if (fontSize > 16 || fontSize < 6)
        fontSize = DefaultFontSize;
    G_ComIF->SetFontSize(fontSize);
    G_ComIF->SetBHSize(dictionaryInteger(102012, DefaultNumberWidth));
    setString(8, G_SkinColor);
}

void FinalizeUnit()
{
    G_SkinColor.clear();
    G_ComIF.reset();
    G_ADODataIF.reset();
    G_UniDataIF.reset();
}

void ReadSkinColor(QString &skinName)
{
    const IniFile ini = IniFile::load(programIniPath());
    // When the ini file is missing, the default skin is used.
    skinName = ini.exists()
                   ? ini.value(programini::Section, programini::SkinKey, programini::DefaultSkin)
                   : programini::DefaultSkin;
}

void ApplySkinColor(StyleController *style)
{
    style->setSkinName(G_SkinColor);
    style->setFontSize(G_ComIF ? G_ComIF->GetFontSize() : 0);
}

void ApplySkinFont(QObject *control, int kind)
{
    // With no G_ComIF the size is 0, which kind 6 then skips.
    const int fontSize = G_ComIF ? G_ComIF->GetFontSize() : 0;
    auto *widget = qobject_cast<QWidget *>(control);
    // Unknown kinds, and controls of the wrong class for their kind, are left unchanged.
    switch (kind) {
    case 1:
        if (auto *style = qobject_cast<StyleController *>(control)) {
            style->setSkinName(UserSkinName);
            style->setFontSize(fontSize);
        }
        break;
    case 2:
        if (widget)
            applyLook(widget, UserSkinName, fontSize);
        break;
    case 4:
    case 7:
        if (widget)
            applyLook(widget, UserSkinName, 0);
        break;
    case 5:
        if (auto *ribbon = qobject_cast<Ribbon *>(control)) {
            applyLook(ribbon, UserSkinName, 0);
            QFont font = ribbon->font();
            if (fontSize > 0)
                font.setPointSize(fontSize);
            ribbon->setRibbonFonts(font);
        }
        break;
    case 6:
        if (widget && fontSize > 0) {
            QFont font = widget->font();
            font.setPointSize(fontSize);
            widget->setFont(font);
        }
        break;
    default:
        break;
    }
}

void ShowTabSheet(PageControl *pageControl, TabSheet *page, TabSheet *current)
{
    // Pages are compared by object name, not by pointer, so a different page with the same name
    // does not switch.
    if (current && page->objectName() == current->objectName())
        return;
    pageControl->setActivePage(page);
}

QString GetLocalIP(int mode)
{
    QString address = firstLocalAddress();
    if (mode != 1)
        address.remove(QLatin1Char('.'));
    return address;
}

void DeleteMesUser()
{
    DeleteMesUser(GetLocalIP(1));
}

void DeleteMesUser(const QString &address)
{
    // The row must match both the numeric id and the dotted address.
    const QString statement = QStringLiteral("DELETE FROM KVL_MesUser WHERE FN_ID=") +
                              sql::number(MesUserId(address)) + QStringLiteral(" AND FC_IP=") +
                              sql::quote(address);
    G_UniDataIF->DoSQL(u16(statement));
}

qint64 MesUserId(const QString &address)
{
    return sql::parseInteger(QString(address).remove(QLatin1Char('.'))).value_or(0);
}

std::optional<bool> registrationWindowOpen()
{
    const double today = G_UniDataIF->GetSysDate();
    if (today == 0.0) // what the service gives for a failed read, never a server's date
        return std::nullopt;
    try {
        // A date text that cannot be converted yields false, while a failed date read yields no
        // answer at all.
        return G_ComIF->if_ksbm(today);
    } catch (const ConvertError &) {
        // A window whose dates cannot be read is not open.
        return false;
    }
}

bool registrationOpen()
{
    // An unknown answer counts as closed.
    return registrationWindowOpen().value_or(false);
}

} // namespace kvl
