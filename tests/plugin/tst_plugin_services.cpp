/*
 * Checks the services the plug-in library shares with its host. It covers reference counts on the
 * three host service objects across opens, closes and unloading, and skin and font settings
 * applied to controls. It also covers skin loading from a package file and binding of the report
 * library. Services makes one object of each kind held by a ComPtr, so each count starts at 1 and
 * any count above that is a reference the library holds. Several tests assign G_ComIF and
 * G_UniDataIF directly and put host settings into numbered Setstring slots, which is why cleanup
 * calls releaseServices after every test.
 */
#include "ADOConInterfaceRealization.h"
#include "CommonInterfaceRealization.h"
#include "F_Common.h"
#include "ReportLibrary.h"
#include "SkinFont.h"
#include "UniIterfaceRealization.h"
#include "dialogs.h"
#include "pluginentry.h"
#include "skincontroller.h"
#include "stylecontroller.h"

#include <QLabel>
#include <QLibrary>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace kvl::plugin;

namespace {

// Identical to the "Blue" skin's styleSheet written by initTestCase, so a loaded skin can be
// compared with it.
const QString BlueSheet = QStringLiteral("QWidget { background-color: #1f6fc4; }");

const char16_t *u16(const QString &s)
{
    // Points into the QString's own buffer. For a temporary argument it stays valid only until the
    // end of the full expression that makes the call.
    return reinterpret_cast<const char16_t *>(s.utf16());
}

// A configuration store stand-in that reports the moment its last-but-one reference goes, so
// the order in which a library releases its three references can be seen.
class ReleaseProbe final : public kvl::RefCounted<kvl::ADODataIF>
{
public:
    std::function<void()> onRelease;

    kvl::HResult KVL_STDCALL QueryInterface(const kvl::Guid &, void **out) override
    {
        *out = nullptr;
        return kvl::E_NoInterface;
    }
    std::uint32_t KVL_STDCALL Release() override
    {
        // The callback runs before the count drops, so it sees the other objects' counts at the
        // very moment of this release.
        if (onRelease)
            onRelease();
        return RefCounted::Release();
    }
    void KVL_STDCALL SetIFConn(bool) override {}
    bool KVL_STDCALL GetIFConn() override { return false; }
    bool KVL_STDCALL GetDATA(const char16_t *, kvl::DataSet *) override { return false; }
    bool KVL_STDCALL DoMDBBycon(QString) override { return false; }
    void KVL_STDCALL ADOFree() override {}
};

struct Services
{
    kvl::TCommonData *common = new kvl::TCommonData;
    kvl::TUniData *uni = new kvl::TUniData;
    kvl::TADOData *ado = new kvl::TADOData;
    kvl::ComPtr<kvl::ComIF> comIF{common};
    kvl::ComPtr<kvl::UniDataIF> uniDataIF{uni};
    kvl::ComPtr<kvl::ADODataIF> adoDataIF{ado};

    // The order is common, ado, uni, which differs from the order the members are declared in.
    QList<std::uint32_t> counts() const
    {
        return {common->refCount(), ado->refCount(), uni->refCount()};
    }
};

class Plugin
{
public:
    Plugin() : m_lib(qEnvironmentVariable("KVL_TEST_PLUGIN"))
    {
        if (m_lib.load()) {
            open = reinterpret_cast<TOpenFrame>(m_lib.resolve(OpenFrameEntry));
            close = reinterpret_cast<TCloseFrame>(m_lib.resolve(CloseFrameEntry));
        }
    }
    bool unload() { return m_lib.unload(); }
    TOpenFrame open = nullptr;
    TCloseFrame close = nullptr;

private:
    QLibrary m_lib;
};

} // namespace

class TestPluginServices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void referencesAcrossCalls();
    void releaseOrderAtUnload();
    void applySkinFont_data();
    void applySkinFont();
    void skinStep_data();
    void skinStep();
    void missingPackageRaises();
    void reportLibrary_data();
    void reportLibrary();

private:
    // Holds the skin package for the whole test class. initTestCase writes it once.
    QTemporaryDir m_skins;
};

void TestPluginServices::initTestCase()
{
    QVERIFY(m_skins.isValid());
    QFile package(m_skins.filePath(QStringLiteral("AllSkins.skinres")));
    QVERIFY(package.open(QIODevice::WriteOnly));
    package.write(R"({"order": ["Blue", "Black"],
                      "skins": {"Blue": {"styleSheet": "QWidget { background-color: #1f6fc4; }"},
                                "Black": {"styleSheet": "QWidget { color: white; }"}}})");
}

void TestPluginServices::cleanup()
{
    // Several tests assign the library globals directly, so this runs after each one to keep
    // references from carrying into the next test.
    releaseServices();
}

// Worked trace: opening with "first" raises all three counts from 1 to 2, and closing keeps them
// at 2. Reopening with the same objects leaves them at 2. Opening with "second" and a null store
// returns "first" to {1,1,1} and gives "second" {2,1,2}. After unload, "second" is back to
// {1,1,1}.
void TestPluginServices::referencesAcrossCalls()
{
    Services first;
    Services second;
    const QList<std::uint32_t> base{1, 1, 1};
    QCOMPARE(first.counts(), base);
    {
        Plugin plugin;
        QVERIFY(plugin.open && plugin.close);
        auto page = std::make_unique<QWidget>();
        page->resize(300, 200);
        QCOMPARE(plugin.open(0, 0, page.get(), first.comIF.get(), first.adoDataIF.get(),
                             first.uniDataIF.get()),
                 1);
        QCOMPARE(first.counts(), (QList<std::uint32_t>{2, 2, 2}));
        QCOMPARE(plugin.close(), 1);
        QCOMPARE(first.counts(), (QList<std::uint32_t>{2, 2, 2})); // kept after the close
        // The same objects again: counted once, not twice.
        plugin.open(0, 0, page.get(), first.comIF.get(), first.adoDataIF.get(),
                    first.uniDataIF.get());
        QCOMPARE(first.counts(), (QList<std::uint32_t>{2, 2, 2}));
        // Other objects replace them; an empty argument empties its reference.
        plugin.open(0, 0, page.get(), second.comIF.get(), nullptr, second.uniDataIF.get());
        QCOMPARE(first.counts(), base);
        QCOMPARE(second.counts(), (QList<std::uint32_t>{2, 1, 2}));
        QCOMPARE(plugin.close(), 1);
        page.reset(); // frees the earlier form that stayed in the page
        QVERIFY(plugin.unload());
    }
    QCOMPARE(second.counts(), base);
}

void TestPluginServices::releaseOrderAtUnload()
{
    Services services;
    auto *probe = new ReleaseProbe;
    kvl::ComPtr<kvl::ADODataIF> store(probe);
    QList<std::uint32_t> seen; // common and MySQL counts when the store reference went
    {
        Plugin plugin;
        QWidget page;
        plugin.open(0, 0, &page, services.comIF.get(), store.get(), services.uniDataIF.get());
        QCOMPARE(plugin.close(), 1);
        // Set only after the close, so the only release it records is the one made by unloading.
        probe->onRelease = [&] { seen = {services.common->refCount(), services.uni->refCount()}; };
        QVERIFY(plugin.unload());
        probe->onRelease = nullptr;
    }
    // Common services first, then the store, then MySQL.
    QCOMPARE(seen, (QList<std::uint32_t>{1, 2}));
    QCOMPARE(services.common->refCount(), 1u);
    QCOMPARE(services.uni->refCount(), 1u);
    QCOMPARE(probe->refCount(), 1u);
}

void TestPluginServices::applySkinFont_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("styled");

    // "later style": the label joins the style controller after the skin step.
    const QStringList controls{"style", "later style", "button", "grid"};
    for (const QString &control : controls)
        for (int kind : {-1, 0, 1, 2, 3, 4, 5}) {
            const bool style = control.endsWith(QLatin1String("style"));
            // Kind 1 styles a control held by a style controller, and kinds 2 and 3 style a plain
            // widget. Every other kind, from -1 to 5, leaves the control alone. So "style kind 1"
            // and "button kind 2" are styled, while "style kind 2" and "grid kind 1" are not.
            const bool styled = (kind == 1 && style) || ((kind == 2 || kind == 3) && !style);
            QTest::addRow("%s kind %d", qPrintable(control), kind) << control << kind << styled;
        }
}

void TestPluginServices::applySkinFont()
{
    QFETCH(QString, control);
    QFETCH(int, kind);
    QFETCH(bool, styled);

    Services services;
    services.comIF->SetFontSize(15);
    // ApplySkinFont is expected to read the font size from G_ComIF, so the global must be set to
    // these services first.
    G_ComIF = services.comIF;
    QWidget form;
    auto *label = new QLabel(QStringLiteral("单位"), &form);
    const int designed = label->font().pointSize();
    kvl::StyleController style;
    QPushButton button(QStringLiteral("确定"));
    QTableView grid;

    // A label added to the controller after ApplySkinFont must still get the skin name and size,
    // so the controller itself has to keep them.
    if (control.endsWith(QLatin1String("style"))) {
        const bool later = control == QLatin1String("later style");
        if (!later)
            style.addControl(label);
        ApplySkinFont(&style, kind);
        if (later)
            style.addControl(label);
        QCOMPARE(style.skinName(), styled ? QStringLiteral("UserSkin") : QString());
        QCOMPARE(style.fontSize(), styled ? 15 : 0);
        QCOMPARE(label->font().pointSize(), styled ? 15 : designed);
        QCOMPARE(label->property("skinName").toString(),
                 styled ? QStringLiteral("UserSkin") : QString());
        return;
    }
    QWidget *widget = control == QLatin1String("button") ? static_cast<QWidget *>(&button) : &grid;
    ApplySkinFont(widget, kind);
    QCOMPARE(widget->property("skinName").toString(),
             styled ? QStringLiteral("UserSkin") : QString());
    // An unstyled widget keeps the default point size, taken from a fresh QWidget.
    QCOMPARE(widget->font().pointSize(), styled ? 15 : QWidget().font().pointSize());
}

void TestPluginServices::skinStep_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<bool>("loaded");
    // Skin names must match the package exactly, including case, and an empty name loads nothing.
    QTest::newRow("skin in the package") << "Blue" << true;
    QTest::newRow("skin not in the package") << "Pink" << false;
    QTest::newRow("names are exact") << "blue" << false;
    QTest::newRow("no skin name") << "" << false;
}

void TestPluginServices::skinStep()
{
    QFETCH(QString, skin);
    QFETCH(bool, loaded);

    Services services;
    // The skin name goes into string 8 and the package folder, with a trailing slash, into string
    // 17.
    services.comIF->Setstring(u16(skin), 8);
    services.comIF->Setstring(u16(m_skins.path() + QLatin1Char('/')), 17);
    services.comIF->SetFontSize(11);
    G_ComIF = services.comIF;
    QWidget form;
    kvl::SkinController controller(&form);
    // When a skin loads, the controller leaves the native style, takes "UserSkin" as its skin name
    // and puts the skin's sheet on the form. Otherwise the form keeps no sheet.
    QCOMPARE(LoadFormSkin(controller), loaded);
    QCOMPARE(form.styleSheet(), loaded ? BlueSheet : QString());
    QCOMPARE(controller.nativeStyle(), !loaded);
    QCOMPARE(controller.useSkins(), loaded);
    QCOMPARE(controller.skinName(), loaded ? QStringLiteral("UserSkin") : QString());
    QCOMPARE(controller.appliedStyleSheet(), loaded ? BlueSheet : QString());
    // A controller that outlives its form takes the same step and touches nothing.
    QObject owner;
    auto *gone = new QWidget;
    kvl::SkinController orphan(gone, &owner);
    delete gone;
    QCOMPARE(LoadFormSkin(orphan), loaded);
    QCOMPARE(orphan.nativeStyle(), !loaded);
    QVERIFY(orphan.appliedStyleSheet().isEmpty());
    // The styled controls get the skin name and size either way.
    QPushButton button(&form);
    ApplySkinFont(&button, 2);
    QCOMPARE(button.property("skinName").toString(), QStringLiteral("UserSkin"));
    QCOMPARE(button.font().pointSize(), 11);
}

void TestPluginServices::missingPackageRaises()
{
    Services services;
    QTemporaryDir empty;
    services.comIF->Setstring(u16(QStringLiteral("Blue")), 8);
    services.comIF->Setstring(u16(empty.path() + QLatin1Char('/')), 17);
    G_ComIF = services.comIF;
    QWidget form;
    kvl::SkinController controller(&form);
    // A package file missing from the folder is expected to raise rather than fall back, and it
    // leaves the form in its native style with no sheet.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, LoadFormSkin(controller));
    QVERIFY(controller.nativeStyle());
    QVERIFY(form.styleSheet().isEmpty());
}

void TestPluginServices::reportLibrary_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("bound");
    QTest::newRow("the program's report library")
        << qEnvironmentVariable("KVL_APP_DIR") + QStringLiteral("/DLL/") << true;
    QTest::newRow("no report library") << QStringLiteral("/nonexistent/DLL/") << false;
    QTest::newRow("a library without all three entries")
        << qEnvironmentVariable("KVL_PARTIAL_REPORT_DIR") << false;
}

void TestPluginServices::reportLibrary()
{
    QFETCH(QString, folder);
    QFETCH(bool, bound);

    kvl::ScriptedDialogs dialogs;
    Services services;
    // String 5 tells ReportLibrary which folder to load from.
    services.comIF->Setstring(u16(folder), 5);
    G_ComIF = services.comIF;
    G_UniDataIF = services.uniDataIF;
    const std::uint32_t held = services.common->refCount();
    {
        ReportLibrary report;
        report.load();
        QCOMPARE(report.bound(), bound);
        // Opened only when every entry was found; the open module keeps its own reference.
        QCOMPARE(services.comIF->GetUserRole(), 0);
        // A bound library holds one more reference to the common services, for example held + 1.
        // Closing it must return the count to held.
        QCOMPARE(services.common->refCount(), held + (bound ? 1 : 0));
        report.doReport(999999); // a code no library knows: nothing is shown
        report.close();
        QVERIFY(!report.bound());
        QCOMPARE(services.common->refCount(), held);
        report.close(); // a second close does nothing
        report.load();
        QCOMPARE(report.bound(), bound);
    } // the form went without closing: the library is closed all the same
    QCOMPARE(services.common->refCount(), held);
    QVERIFY(dialogs.shown.isEmpty());
}

QTEST_MAIN(TestPluginServices)
#include "tst_plugin_services.moc"
