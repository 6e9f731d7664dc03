/*
 * Tests kvl::PluginHost and kvl::DllLibrary against fixture libraries, copied from the
 * KVL_HOST_FIXTURES folder into the DLL folder of a fresh temporary program folder. Before each
 * test, init points the program file into that folder and sets KVL_FIXTURE_LOG to a log file
 * there. Each test then compares the lines that log() reads back with the calls it expects the
 * host to make: load, open, resize, close and unload. showAndClose is table-driven, and one row
 * runs for each fixture build plus one with no library at all.
 */
#include "dlllibrary.h"
#include "pluginhost.h"
#include "programfolder.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

// The plug-in slot against real libraries: the fixture plug-in in its three builds, copied
// into the DLL folder of a temporary program folder under the base names the host asks for.
class PluginHostTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showAndClose_data();
    void showAndClose();
    void sameAreaTwiceReloads();
    void otherAreaReplaces();
    void resizeReachesPlugin();
    void onlyFullPathsLoad_data();
    void onlyFullPathsLoad();

private:
    void install(const QString &fixture, const QString &baseName);
    QStringList log() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_log;
};

void PluginHostTest::init()
{
    // A new directory for every test, so the DLL folder and the log start empty; reassigning the
    // pointer deletes the previous test's folder.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_dir->path()).mkpath("DLL"));
    // The program file lies inside the temporary folder, so the host looks for its libraries in
    // DLL/ beneath it.
    kvl::setProgramFile(m_dir->filePath("kvlhost"));
    m_log = m_dir->filePath("calls.log");
    qputenv("KVL_FIXTURE_LOG", m_log.toUtf8());
}

void PluginHostTest::cleanup()
{
    // The program file is cleared before the folder is deleted, so no later test resolves
    // libraries into a removed directory.
    kvl::setProgramFile({});
    m_dir.reset();
}

void PluginHostTest::install(const QString &fixture, const QString &baseName)
{
    // A fixture name such as fixture_full becomes <KVL_HOST_FIXTURES>/fixture_full.so.
    const QString from = qEnvironmentVariable("KVL_HOST_FIXTURES") + '/' + fixture + ".so";
    const QString to = m_dir->filePath("DLL/" + baseName + ".so");
    // QFile::copy refuses to overwrite, so an existing target is removed first.
    QFile::remove(to);
    QVERIFY2(QFile::copy(from, to), qPrintable(from));
}

QStringList PluginHostTest::log() const
{
    QFile f(m_log);
    // When nothing was loaded, no log exists and the result is empty, which matches the "library
    // missing" row.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // SkipEmptyParts drops the empty entry after the final newline.
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

void PluginHostTest::showAndClose_data()
{
    QTest::addColumn<QString>("fixture"); // empty: no library in DLL/
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("afterShow");
    QTest::addColumn<QStringList>("afterClose");
    // app=77 echoes the 77 that showAndClose passes as the first option; with default options it
    // reads app=0.
    const QString open = "open page=fm_Sheet app=77 frm=0 services=000";
    QTest::newRow("complete plug-in")
        << "fixture_full" << int(kvl::PluginHost::Outcome::Opened)
        << int(kvl::PluginHost::State::Opened) << QStringList{"load", open}
        << QStringList{"load", open, "close form=1", "unload"};
    // The library loads, but a missing entry stops show before OpenFrame; close still runs with no
    // form and unloads.
    QTest::newRow("lacking ReSizeFrame: never opened")
        << "fixture_noresize" << int(kvl::PluginHost::Outcome::EntryMissing)
        << int(kvl::PluginHost::State::Loaded) << QStringList{"load"}
        << QStringList{"load", "close form=0", "unload"};
    // OpenFrame is logged and fails, so no form exists and the state stays Loaded until close.
    QTest::newRow("OpenFrame raises: stays loaded")
        << "fixture_throws" << int(kvl::PluginHost::Outcome::OpenFailed)
        << int(kvl::PluginHost::State::Loaded) << QStringList{"load", open}
        << QStringList{"load", open, "close form=0", "unload"};
    QTest::newRow("library missing")
        << QString() << int(kvl::PluginHost::Outcome::NotLoaded)
        << int(kvl::PluginHost::State::Empty) << QStringList{} << QStringList{};
}

void PluginHostTest::showAndClose()
{
    QFETCH(QString, fixture);
    QFETCH(int, outcome);
    // The fixture's form appears on the page only when the outcome is Opened.
    const bool shown = outcome == int(kvl::PluginHost::Outcome::Opened);
    QFETCH(int, state);
    QFETCH(QStringList, afterShow);
    QFETCH(QStringList, afterClose);
    if (!fixture.isEmpty())
        install(fixture, "resultq");
    QWidget page;
    page.setObjectName("fm_Sheet");
    kvl::PluginHost host;
    QCOMPARE(int(host.show("resultq", &page, {77, nullptr, nullptr, nullptr})), outcome);
    QCOMPARE(int(host.state()), state);
    QCOMPARE(log(), afterShow);
    // The fixture's form is a QLabel named fixtureForm, placed under the page.
    QCOMPARE(page.findChild<QLabel *>("fixtureForm") != nullptr, shown);
    host.close();
    QCOMPARE(log(), afterClose);
    QCOMPARE(int(host.state()), int(kvl::PluginHost::State::Empty));
    // After close, the page holds no widgets, whichever outcome show had.
    QVERIFY(page.findChildren<QWidget *>().isEmpty());
    host.close(); // a second close does nothing
    // An unchanged log shows that the second close made no calls into a library.
    QCOMPARE(log(), afterClose);
}

void PluginHostTest::sameAreaTwiceReloads()
{
    install("fixture_full", "resultq");
    QWidget page;
    page.setObjectName("fm_Sheet");
    kvl::PluginHost host;
    QCOMPARE(host.show("resultq", &page, {}), kvl::PluginHost::Outcome::Opened);
    QCOMPARE(host.show("resultq", &page, {}), kvl::PluginHost::Outcome::Opened);
    const QString open = "open page=fm_Sheet app=0 frm=0 services=000";
    // A second show of the same area closes and unloads the first load, then loads the library
    // again.
    QCOMPARE(log(), (QStringList{"load", open, "close form=1", "unload", "load", open}));
    // Exactly one form remains, so the first form went with its library.
    QCOMPARE(page.findChildren<QLabel *>("fixtureForm").size(), 1);
}

void PluginHostTest::otherAreaReplaces()
{
    install("fixture_full", "resultq");
    install("fixture_noresize", "teamtally");
    QWidget page;
    page.setObjectName("fm_Sheet");
    kvl::PluginHost host;
    QCOMPARE(host.show("resultq", &page, {}), kvl::PluginHost::Outcome::Opened);
    QCOMPARE(host.show("teamtally", &page, {}), kvl::PluginHost::Outcome::EntryMissing);
    QCOMPARE(log(), (QStringList{"load", "open page=fm_Sheet app=0 frm=0 services=000",
                                 "close form=1", "unload", "load"}));
    // These report the entries of the library now loaded: CloseFrame is present and ReSizeFrame is
    // not.
    QVERIFY(host.hasCloseFrame());
    QVERIFY(!host.hasReSizeFrame());
    QVERIFY(page.findChildren<QWidget *>().isEmpty());
}

void PluginHostTest::resizeReachesPlugin()
{
    install("fixture_full", "meetdocs");
    QWidget page;
    page.setObjectName("kvldt_Sheet");
    page.resize(320, 200);
    kvl::PluginHost host;
    host.resize(); // nothing loaded: nothing called
    QCOMPARE(host.show("meetdocs", &page, {}), kvl::PluginHost::Outcome::Opened);
    page.resize(400, 300);
    host.resize();
    // resize reports the page size at the moment of the call, 400x300, not the 320x200 it had at
    // show.
    QCOMPARE(log().last(), QStringLiteral("resize form=1 page=400x300"));
}

void PluginHostTest::onlyFullPathsLoad_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("loads");
    // Only the rows starting with DLL/ are made absolute in onlyFullPathsLoad.
    QTest::newRow("full path") << "DLL/athreg.so" << true;
    QTest::newRow("relative name") << "athreg.so" << false;
    QTest::newRow("relative path") << "./DLL/athreg.so" << false;
    QTest::newRow("not a library") << "DLL/broken.so" << false;
    QTest::newRow("missing") << "DLL/absent.so" << false;
}

void PluginHostTest::onlyFullPathsLoad()
{
    QFETCH(QString, path);
    QFETCH(bool, loads);
    install("fixture_full", "athreg");
    QFile broken(m_dir->filePath("DLL/broken.so"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a library");
    broken.close();
    // A copy at the folder root makes the relative name exist in the current directory, yet it
    // must still fail to load.
    QFile::copy(m_dir->filePath("DLL/athreg.so"), m_dir->filePath("athreg.so"));
    const QString cwd = QDir::currentPath();
    // The working directory is switched so relative paths would resolve, then restored before any
    // compare can end the test.
    QDir::setCurrent(m_dir->path());
    const bool full = path.startsWith("DLL/");
    kvl::DllLibrary lib(full ? m_dir->filePath(path) : path);
    QDir::setCurrent(cwd);
    QCOMPARE(lib.isLoaded(), loads);
    QCOMPARE(lib.entry("OpenFrame") != nullptr, loads);
    // An unknown entry gives null even from a loaded library.
    QCOMPARE(lib.entry("NoSuchEntry"), nullptr);
}

QTEST_MAIN(PluginHostTest)
#include "tst_pluginhost.moc"
