/*
 * Drives the test plug-in through its three C entries as a host would: an open with a page widget,
 * then resizes and closes, checking each return value and the forms left in the page. Each test
 * loads the library afresh through LoadedPlugin. A test sets properties on the page ("failIn",
 * "stays") before calling, then reads the form's handler counts back from the same page.
 * ScriptedDialogs collects the dialogs the library asks to show, so a test can check which errors
 * reached the user and with what icon.
 */
#include "dialogs.h"
#include "pluginentry.h"

#include <QLibrary>
#include <QPointer>
#include <QWidget>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

// The test plug-in, loaded fresh: its library-wide state starts as after loading.
class LoadedPlugin
{
public:
    // KVL_TEST_PLUGIN names the library file. If loading fails, all three pointers stay null, so
    // ok() is false and error() gives the loader's reason.
    LoadedPlugin() : m_lib(qEnvironmentVariable("KVL_TEST_PLUGIN"))
    {
        if (!m_lib.load())
            return;
        open = reinterpret_cast<TOpenFrame>(m_lib.resolve(OpenFrameEntry));
        close = reinterpret_cast<TCloseFrame>(m_lib.resolve(CloseFrameEntry));
        resize = reinterpret_cast<TReSizeFrame>(m_lib.resolve(ReSizeFrameEntry));
    }
    // Unloading removes the form's code, so each test frees its page, and any form left in it,
    // before this runs.
    ~LoadedPlugin() { m_lib.unload(); }
    bool ok() const { return open && close && resize; }
    // Exposed so a test can check that symbols other than the entries do not resolve.
    QFunctionPointer resolve(const char *name) { return m_lib.resolve(name); }
    QString error() const { return m_lib.errorString(); }

    TOpenFrame open = nullptr;
    TCloseFrame close = nullptr;
    TReSizeFrame resize = nullptr;

private:
    QLibrary m_lib;
};

std::unique_ptr<QWidget> makePage(QSize size = {640, 480})
{
    // The page is shown so that a form placed in it reports isVisible(), which the tests check.
    auto page = std::make_unique<QWidget>();
    page->resize(size);
    page->show();
    return page;
}

QList<QWidget *> formsIn(QWidget *page)
{
    // Direct children only, so widgets nested inside a form are not counted as forms.
    return page->findChildren<QWidget *>(QStringLiteral("TestPlugin_FM"),
                                         Qt::FindDirectChildrenOnly);
}

} // namespace

class TestPluginProtocol : public QObject
{
    Q_OBJECT
private slots:
    void stateTable_data();
    void stateTable();
    void formFillsPageAndFollowsResize();
    void handlerExceptions_data();
    void handlerExceptions();
    void constructionFailureReachesHost();
    void noPageNoForm();
    void pageFreedWithFormInIt();
    void formThatStaysIsKept();
    void onlyTheEntriesAreExported();
};

// Each row is a string of calls, one letter per call, with each call's return value and the number
// of forms in the page after it. The last column is how many times FormClose ran in total.
void TestPluginProtocol::stateTable_data()
{
    QTest::addColumn<QString>("calls"); // O open, C close, R resize
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<QList<int>>("forms"); // forms in the page after each call
    QTest::addColumn<int>("closedHandlers");

    QTest::newRow("close before any open") << "C" << QList<int>{0} << QList<int>{0} << 0;
    QTest::newRow("resize before any open") << "R" << QList<int>{0} << QList<int>{0} << 0;
    QTest::newRow("open, resize, close")
        << "ORC" << QList<int>{1, 1, 1} << QList<int>{1, 1, 0} << 1;
    QTest::newRow("second close does nothing")
        << "OCC" << QList<int>{1, 1, 0} << QList<int>{1, 0, 0} << 1;
    QTest::newRow("resize after close") << "OCR" << QList<int>{1, 1, 0} << QList<int>{1, 0, 0} << 1;
    QTest::newRow("open again after close")
        << "OCOC" << QList<int>{1, 1, 1, 1} << QList<int>{1, 0, 1, 0} << 2;
    // Worked trace of OOCC: the second open returns 1 and puts a second form in the page, giving
    // 2. The first close removes only that newer form, giving 1. The second close finds nothing
    // open and returns 0, and the earlier form stays in the page until the page is freed.
    QTest::newRow("open while open keeps the earlier form")
        << "OOCC" << QList<int>{1, 1, 1, 0} << QList<int>{1, 2, 1, 1} << 1;
}

void TestPluginProtocol::stateTable()
{
    QFETCH(QString, calls);
    QFETCH(QList<int>, results);
    QFETCH(QList<int>, forms);
    QFETCH(int, closedHandlers);

    kvl::ScriptedDialogs dialogs;
    LoadedPlugin plugin;
    QVERIFY2(plugin.ok(), qPrintable(plugin.error()));
    auto page = makePage();
    for (int i = 0; i < calls.size(); ++i) {
        int result = -1;
        switch (calls.at(i).toLatin1()) {
        case 'O':
            result = plugin.open(0, static_cast<std::uint32_t>(i), page.get(), nullptr, nullptr,
                                 nullptr);
            break;
        case 'C':
            result = plugin.close();
            break;
        case 'R':
            result = plugin.resize();
            break;
        }
        // Both checks run after every call, so a row fails at the exact step where the state went
        // wrong.
        QCOMPARE(result, results.at(i));
        QCOMPARE(formsIn(page.get()).size(), forms.at(i));
    }
    QCOMPARE(page->property("closed").toInt(), closedHandlers);
    // No row should raise a dialog; errors here show only in return values.
    QCOMPARE(dialogs.shown.size(), 0);
    page.reset(); // frees a form left in it before the library goes
}

void TestPluginProtocol::formFillsPageAndFollowsResize()
{
    LoadedPlugin plugin;
    QVERIFY(plugin.ok());
    auto page = makePage({640, 480});
    // The form must fill the page without becoming a window, and its maximum size is pinned to the
    // page's size. Both its handlers must also have run to their end.
    QCOMPARE(plugin.open(7, 12345, page.get(), nullptr, nullptr, nullptr), 1);
    const QList<QWidget *> forms = formsIn(page.get());
    QCOMPARE(forms.size(), 1);
    QWidget *form = forms.first();
    QVERIFY(form->isVisible());
    QVERIFY(!form->isWindow());
    QCOMPARE(form->parentWidget(), page.get());
    QCOMPARE(form->geometry(), page->rect());
    QCOMPARE(form->maximumSize(), QSize(640, 480));
    QVERIFY(form->property("createFinished").toBool());
    QVERIFY(form->property("showFinished").toBool());
    QCOMPARE(page->property("created").toInt(), 1);
    QCOMPARE(page->property("shown").toInt(), 1);

    // Growing, shrinking and a wide, short size all check that ReSizeFrame sets both geometry and
    // maximumSize from the page's current size.
    const QList<QSize> sizes{{800, 600}, {300, 200}, {1024, 90}};
    for (const QSize &size : sizes) {
        page->resize(size);
        // Lets pending events run before ReSizeFrame reads the page.
        QCoreApplication::processEvents();
        QCOMPARE(plugin.resize(), 1);
        QCOMPARE(form->maximumSize(), size);
        QCOMPARE(form->geometry(), QRect(QPoint(0, 0), size));
    }
    // QPointer becomes null when the widget is deleted, so this shows that close destroys the form
    // rather than hiding it.
    QPointer<QWidget> watch(form);
    QCOMPARE(plugin.close(), 1);
    QVERIFY(watch.isNull());
}

// An exception in FormCreate or FormShow is expected to be caught by the library and shown as one
// critical dialog carrying the exception text. The form still opens, and only the failing step's
// finished flag stays false.
void TestPluginProtocol::handlerExceptions_data()
{
    QTest::addColumn<QString>("failIn");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("createFinished");
    QTest::addColumn<bool>("showFinished");

    QTest::newRow("create handler") << "create"
                                    << "create handler failed" << false << true;
    QTest::newRow("show handler") << "show"
                                  << "show handler failed" << true << false;
}

void TestPluginProtocol::handlerExceptions()
{
    QFETCH(QString, failIn);
    QFETCH(QString, message);
    QFETCH(bool, createFinished);
    QFETCH(bool, showFinished);

    kvl::ScriptedDialogs dialogs;
    LoadedPlugin plugin;
    QVERIFY(plugin.ok());
    auto page = makePage();
    page->setProperty("failIn", failIn);
    QCOMPARE(plugin.open(0, 0, page.get(), nullptr, nullptr, nullptr), 1);
    QCOMPARE(dialogs.texts(), QStringList{message});
    QCOMPARE(dialogs.shown.first().icon, kvl::Dialogs::Icon::Critical);
    const QList<QWidget *> forms = formsIn(page.get());
    QCOMPARE(forms.size(), 1);
    QVERIFY(forms.first()->isVisible());
    QCOMPARE(forms.first()->geometry(), page->rect()); // sized even after a failed set-up
    QCOMPARE(forms.first()->property("createFinished").toBool(), createFinished);
    QCOMPARE(forms.first()->property("showFinished").toBool(), showFinished);
    QCOMPARE(plugin.close(), 1);
}

void TestPluginProtocol::constructionFailureReachesHost()
{
    kvl::ScriptedDialogs dialogs;
    LoadedPlugin plugin;
    QVERIFY(plugin.ok());
    auto page = makePage();
    page->setProperty("failIn", QStringLiteral("construct"));
    // Unlike a handler failure, an exception from the form's constructor is expected to leave
    // OpenFrame unchanged. No dialog is shown, no form is left, and close answers 0 because
    // nothing was opened.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             plugin.open(0, 0, page.get(), nullptr, nullptr, nullptr));
    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(formsIn(page.get()).isEmpty());
    QCOMPARE(plugin.close(), 0);
}

void TestPluginProtocol::noPageNoForm()
{
    LoadedPlugin plugin;
    QVERIFY(plugin.ok());
    // Without a page no form is made, and resize and close then find nothing open and answer 0.
    QCOMPARE(plugin.open(0, 0, nullptr, nullptr, nullptr, nullptr), 0);
    QCOMPARE(plugin.resize(), 0);
    QCOMPARE(plugin.close(), 0);
}

void TestPluginProtocol::pageFreedWithFormInIt()
{
    LoadedPlugin plugin;
    QVERIFY(plugin.ok());
    auto page = makePage();
    QCOMPARE(plugin.open(0, 0, page.get(), nullptr, nullptr, nullptr), 1);
    QPointer<QWidget> form(formsIn(page.get()).value(0));
    QVERIFY(!form.isNull());
    // Freeing the page deletes the form as its child. Resize and close then answer 0, so the
    // library must notice that its form is gone.
    page.reset();
    QVERIFY(form.isNull());
    QCOMPARE(plugin.resize(), 0);
    QCOMPARE(plugin.close(), 0);
}

// A form that refuses to close (its save failed) stays with the library's reference to it;
// CloseFrame answers -1, and closes it once the form agrees.
void TestPluginProtocol::formThatStaysIsKept()
{
    LoadedPlugin plugin;
    QVERIFY(plugin.ok());
    auto page = makePage();
    QCOMPARE(plugin.open(0, 0, page.get(), nullptr, nullptr, nullptr), 1);
    QPointer<QWidget> form(formsIn(page.get()).value(0));
    page->setProperty("stays", true);
    // Each refused close asks the form again, which makes "asked" equal 2, and never reaches
    // FormClose.
    QCOMPARE(plugin.close(), CloseFrameFormStayed);
    QCOMPARE(plugin.close(), CloseFrameFormStayed);
    QVERIFY(!form.isNull());
    QVERIFY(form->isVisible());
    QCOMPARE(page->property("asked").toInt(), 2);
    QCOMPARE(page->property("closed").toInt(), 0);
    QCOMPARE(plugin.resize(), 1); // still the open form
    page->setProperty("stays", false);
    QCOMPARE(plugin.close(), 1);
    QVERIFY(form.isNull());
    QCOMPARE(page->property("closed").toInt(), 1);
    // Once the form has closed, nothing is left open, so a further close answers 0.
    QCOMPARE(plugin.close(), 0);
}

void TestPluginProtocol::onlyTheEntriesAreExported()
{
    LoadedPlugin plugin;
    QVERIFY(plugin.ok());
    // These internal C++ symbols must not resolve, so a host can reach the library only through
    // its C entries.
    for (const char *hidden : {"_ZN3kvl6plugin7G_ComIFE", "_ZN3kvl6plugin8openFormEv",
                               "_ZN3kvl6plugin9PadZerosERK7QStringi"})
        QVERIFY2(plugin.resolve(hidden) == nullptr, hidden);
}

QTEST_MAIN(TestPluginProtocol)
#include "tst_plugin_protocol.moc"
