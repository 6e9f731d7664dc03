/*
 * Tests the splash function showLogo by handing it a scripted clock. Each time the display loop
 * reads that clock, the test also looks for the visible F_logo window. This lets the tests watch
 * the window from inside the loop without real waiting. displayTimes counts how many readings the
 * loop takes for various clock courses, including wrapped and backward ones. windowShape inspects
 * the window during a single pass. The remaining tests use the system tick, a throwing clock and
 * the exported library entry, and each checks that the window is deleted afterwards.
 */
#include "U_logo.h"
#include "showlogo.h"
#include "splashentry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLibrary>
#include <QPointer>
#include <QtTest>

#include <climits>
#include <stdexcept>

using namespace kvl::splash;

namespace {

// What the splash window looked like while the loop read the clock.
struct Seen
{
    // Counts every clock reading, the first (start) reading included.
    int readings = 0;
    // Starts true and stays true only while every reading finds the window visible.
    bool windowShown = true;
    // A QPointer goes null once the widget is deleted, so a null value after showLogo proves the
    // window was freed and not merely hidden.
    QPointer<QWidget> window;
};

// Returns only a visible top-level window with that object name. A hidden but undeleted window
// yields nullptr.
QWidget *findLogo()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_logo") && w->isVisible())
            return w;
    return nullptr;
}

// A clock that starts at `start` and moves by `step` per reading (modulo 2^32).
TickClock steppingClock(std::int32_t start, std::int32_t step, Seen &seen)
{
    // seen is captured by reference and must outlive the clock. Reading n returns start + step*n
    // computed in unsigned 32-bit arithmetic, so wrapping is defined. For example, start -50 with
    // step 100 gives -50 and then 50.
    return [start, step, &seen]() {
        QWidget *logo = findLogo();
        seen.windowShown = seen.windowShown && logo != nullptr;
        if (logo)
            seen.window = logo;
        const auto value =
            static_cast<std::uint32_t>(start) +
            static_cast<std::uint32_t>(step) * static_cast<std::uint32_t>(seen.readings);
        ++seen.readings;
        return static_cast<std::int32_t>(value);
    };
}

} // namespace

class TestSplash : public QObject
{
    Q_OBJECT
private slots:
    void displayTimes_data();
    void displayTimes();
    void windowShape();
    void realClockWaits();
    void failingClockFreesWindow();
    void libraryEntry();
};

void TestSplash::displayTimes_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("displayMs");
    QTest::addColumn<int>("readings"); // the start reading included

    // The counts include the start reading. A display time of zero or less still takes one more
    // reading after the start, which makes 2.
    QTest::newRow("zero: one pass") << 5000 << 100 << 0 << 2;
    QTest::newRow("negative: one pass") << 5000 << 100 << -250 << 2;
    // The readings are 5000, 5100, …, 6000. The 11th is the first at which 1000 ms have passed.
    QTest::newRow("1000 ms in steps of 100") << 5000 << 100 << 1000 << 11;
    // The readings are 5000, 5300, 5600, 5900 and 6200. The fifth shows 1200 ms, which reaches
    // 1000, so there are 5 readings.
    QTest::newRow("1000 ms in steps of 300") << 5000 << 300 << 1000 << 5;
    QTest::newRow("clock stands still until it moves") << 0 << 1 << 3 << 4;
    QTest::newRow("starting negative, staying negative") << -5000 << 100 << 1000 << 11;
    // The second reading wraps past INT_MAX into negative values, and the loop stops on it, giving
    // 2 readings.
    QTest::newRow("crossing into the negative range ends at once")
        << INT_MAX - 50 << 100 << 1000 << 2;
    QTest::newRow("wrapping past the unsigned limit ends at once") << -50 << 100 << 1000 << 2;
    QTest::newRow("running backwards ends at once") << 5000 << -1 << 1000 << 2;
}

void TestSplash::displayTimes()
{
    QFETCH(int, start);
    QFETCH(int, step);
    QFETCH(int, displayMs);
    QFETCH(int, readings);

    Seen seen;
    // The first argument is 0 throughout these tests. A return of 1 means the window was shown.
    QCOMPARE(showLogo(0, displayMs, steppingClock(start, step, seen)), 1);
    QCOMPARE(seen.readings, readings);
    QVERIFY(seen.windowShown);
    QVERIFY2(seen.window.isNull(), "the splash window must be freed when showlogo returns");
    QVERIFY(findLogo() == nullptr);
}

void TestSplash::windowShape()
{
    Seen seen;
    QString title;
    QSize size;
    QRegion mask;
    bool frameless = false;
    bool picture = false;
    // The clock returns 0, 1, … and inspects the window while it exists. With a display time of 0
    // there is a single pass.
    const TickClock inspect = [&]() {
        if (QWidget *logo = findLogo()) {
            title = logo->windowTitle();
            size = logo->size();
            mask = logo->mask();
            frameless = logo->windowFlags().testFlag(Qt::FramelessWindowHint);
            auto *image = logo->findChild<QLabel *>(QStringLiteral("Image1"));
            // The label Image1 must hold a pixmap and fill the whole window.
            picture = image && !image->pixmap().isNull() && image->geometry() == logo->rect();
        }
        return static_cast<std::int32_t>(seen.readings++);
    };
    QCOMPARE(showLogo(0, 0, inspect), 1);
    QCOMPARE(title, QStringLiteral("闪现窗口"));
    QCOMPARE(size, QSize(500, 363));
    QVERIFY(frameless);
    QVERIFY(picture);
    // Rounded corners: the very corners lie outside the region, the edges' middles inside.
    QVERIFY(!mask.isEmpty());
    // These are the four extreme pixels of a 500×363 window.
    for (const QPoint corner : {QPoint(0, 0), QPoint(499, 0), QPoint(0, 362), QPoint(499, 362)})
        QVERIFY2(!mask.contains(corner),
                 qPrintable(QStringLiteral("corner %1,%2").arg(corner.x()).arg(corner.y())));
    // These points sit one pixel in from each edge, at its middle.
    for (const QPoint edge : {QPoint(250, 1), QPoint(1, 181), QPoint(498, 181), QPoint(250, 361)})
        QVERIFY(mask.contains(edge));
}

void TestSplash::realClockWaits()
{
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(showLogo(0, 200, systemTick), 1);
    QVERIFY2(timer.elapsed() >= 200, qPrintable(QString::number(timer.elapsed())));
    // This upper bound fails a loop that waits far longer than asked.
    QVERIFY(timer.elapsed() < 5000);
}

void TestSplash::failingClockFreesWindow()
{
    QPointer<QWidget> window;
    int readings = 0;
    // The first reading returns 0 and the second throws, so the exception leaves showLogo from
    // inside the display loop.
    const TickClock failing = [&]() -> std::int32_t {
        if (QWidget *logo = findLogo())
            window = logo;
        if (readings++ > 0)
            throw std::runtime_error("tick failed");
        return 0;
    };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, showLogo(0, 1000, failing));
    QCOMPARE(readings, 2);
    QVERIFY2(window.isNull(), "the window must be freed when the loop raises");
    QVERIFY(findLogo() == nullptr);
}

void TestSplash::libraryEntry()
{
    QLibrary lib(qEnvironmentVariable("KVL_APP_DIR") + QStringLiteral("/DLL/splashlib"));
    QVERIFY2(lib.load(), qPrintable(lib.errorString()));
    auto entry = reinterpret_cast<TShowLogo>(lib.resolve(ShowLogoEntry));
    QVERIFY(entry != nullptr);
    // The entry takes two arguments; a display time of 0 gives one short pass.
    QCOMPARE(entry(0, 0), 1);
    QVERIFY(findLogo() == nullptr);
    // Only the entry leaves the library.
    QVERIFY(lib.resolve("_ZN3kvl6splash10systemTickEv") == nullptr);
    lib.unload();
}

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
