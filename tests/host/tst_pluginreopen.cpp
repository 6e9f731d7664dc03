// The program's own six plug-ins, loaded from the build's program folder by the host's own
// loading and unloading against the demo meet: each opened, closed and opened again ten times.
// A library the host unloads must leave nothing behind that a later load trips over.

#include "ADOConInterfaceRealization.h"
#include "CommonInterfaceRealization.h"
#include "UM_Common.h"
#include "UniIterfaceRealization.h"
#include "dialogs.h"
#include "hostenv.h"
#include "kvl_main_Unit.h"
#include "kvlmgr_frame.h"
#include "programfolder.h"
#include "tabsheet.h"

#include <QAction>
#include <QFile>
#include <QMetaType>
#include <QTest>

#include <dlfcn.h>

using namespace kvl;

namespace {
constexpr qint64 Organisation = 1001; // the demo's organisation, meet 260012
constexpr qint64 Unit = 3001;
constexpr int Opens = 10;

bool isLoaded(const QString &path)
{
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}
} // namespace

class PluginReopenTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyPluginReopens();

private:
    // The page's widgets that the plug-in put there: its form.
    static int formsIn(const QWidget *page);
    // Every meta type registered so far still reads as itself: the type of a library that
    // went would be read from memory no longer there.
    static void metaTypesReadable();

    kvltest::DbSettings m_db;
    std::unique_ptr<HostEnv> m_env;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    ComPtr<ComIF> m_com;
    ComPtr<ADODataIF> m_ado;
    std::unique_ptr<TKVL_MAIN> m_main;
};

void PluginReopenTest::initTestCase()
{
    m_db = kvltest::TestDb::freshDatabase(QStringLiteral("host_reopen"), kvltest::demoSqlFiles());
    m_env = std::make_unique<HostEnv>();
    m_env->writeStoreFor(m_db, Organisation);
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_com = new TCommonData;
    m_ado = new TADOData;
    InitSystem(m_com.get(), m_ado.get(), new TUniData);
    QVERIFY(!G_StartupAborted);
    m_com->Setstring(u"江城市第一中学", 6);
    m_com->Setstring(u"江城市第一中学", 12);
    m_com->SetIFOk(true);
    m_com->SetCSDWID(Unit);
    m_com->SetCSDWBH(1);
    m_com->SetCSDWBHB(101);
    m_com->SetCSDWBHE(199);
    m_com->SetIFBM(true);
    // The libraries come from the build's program folder; the store and the .ini file stay
    // in the test's own.
    setProgramFile(qEnvironmentVariable("KVL_APP_DIR") + QStringLiteral("/kvlhost"));
    m_main = std::make_unique<TKVL_MAIN>();
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void PluginReopenTest::cleanupTestCase()
{
    if (m_main) {
        m_main->close();
        m_main.reset();
    }
    setProgramFile({});
    if (G_ComIF)
        SystemExit(ExitMainClosed);
    FinalizeUnit();
    m_com.reset();
    m_ado.reset();
    m_dialogs.reset();
    m_env.reset();
}

int PluginReopenTest::formsIn(const QWidget *page)
{
    return int(page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size());
}

// Every type registered so far can still be read: none left with an unloaded library.
void PluginReopenTest::metaTypesReadable()
{
    // Custom ids follow QMetaType::User, one after another.
    for (int id = QMetaType::User + 1; QMetaType(id).isValid(); ++id) {
        const QMetaType type(id);
        const QByteArray name = type.name();
        QVERIFY2(QMetaType::fromName(name) == type, name.constData());
    }
}

// Round after round every area and the documents page, as an operator goes from one to the
// next: each library is unloaded while others load in its place, so a second load of a library
// lands elsewhere and finds nothing of its first load.
void PluginReopenTest::everyPluginReopens()
{
    Tkvlmgr_FM *frame = m_main->navigationFrame();
    QVERIFY(frame);
    auto *areaPage = frame->findChild<TabSheet *>(QStringLiteral("fm_Sheet"));
    auto *documentsPage = m_main->findChild<TabSheet *>(QStringLiteral("kvldt_Sheet"));
    QAction *documents = nullptr;
    for (QAction *a : m_main->findChildren<QAction *>()) {
        if (a->text() == QStringLiteral("运动会文档"))
            documents = a;
    }
    QVERIFY(documents);
    for (int round = 0; round < Opens; ++round) {
        for (int module = 1; module <= 5; ++module) {
            frame->Do_Show_fm(module); // closes and unloads the library open before
            QCOMPARE(frame->plugin().state(), PluginHost::State::Opened);
            QCOMPARE(formsIn(areaPage), 1);
            QTest::qWait(10); // what the form queued runs while its library is there
        }
        frame->FMEixt();
        QCOMPARE(formsIn(areaPage), 0);
        for (int module = 1; module <= 5; ++module)
            QVERIFY(!isLoaded(libraryPath(Tkvlmgr_FM::libraryOf(module)))); // its own code went
        metaTypesReadable();
        if (QTest::currentTestFailed())
            return;
        documents->trigger(); // loads the documents library
        QCOMPARE(m_main->documents().state(), PluginHost::State::Opened);
        QCOMPARE(formsIn(documentsPage), 1);
        QTest::qWait(10);
        documents->trigger(); // clicked again: closed, unloaded and opened again
        QCOMPARE(m_main->documents().state(), PluginHost::State::Opened);
        QCOMPARE(formsIn(documentsPage), 1);
        m_main->findChild<QAction *>(QStringLiteral("RESULTQ_AC"))->trigger(); // page change
        QCOMPARE(m_main->documents().state(), PluginHost::State::Empty);
        QVERIFY(!isLoaded(libraryPath(QStringLiteral("meetdocs"))));
        metaTypesReadable();
        if (QTest::currentTestFailed())
            return;
    }
}

QTEST_MAIN(PluginReopenTest)
#include "tst_pluginreopen.moc"
