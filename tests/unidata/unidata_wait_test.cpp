// A database call that waits for a server which stopped answering (a relay that passes nothing,
// as a server under SIGSTOP): the wait box, the clock painting on, "断开", and what may not run
// meanwhile.

#include "UniIterfaceRealization.h"
#include "dataset.h"
#include "serverwait.h"
#include "tcprelay.h"
#include "testdb.h"
#include "unistate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using kvl::ComPtr;
using kvl::DataSet;
using kvl::UniDataIF;

namespace {

kvl::MySqlParams paramsOf(const kvltest::DbSettings &s, int port)
{
    return {s.host, s.user, s.password, s.database, QString::number(port)};
}

QWidget *waitBox()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("ServerWaitBox") && w->isVisible())
            return w;
    }
    return nullptr;
}

// A window of the program: what reaches it while a call waits is counted.
class Window final : public QWidget
{
public:
    Window()
    {
        button = new QPushButton(QStringLiteral("保存"), this);
        connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
        resize(400, 300);
    }
    QPushButton *button;
    int clicks = 0;
    int closes = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closes;
        event->ignore(); // asked, and the operator stayed
    }
};

// Runs `step` every 50 ms while a call waits, as the status clock does.
class Driver final
{
public:
    explicit Driver(std::function<void(qint64 sinceStart)> step) : m_step(std::move(step))
    {
        kvl::ServerWait::keepRunning(&m_timer);
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_step(m_started.elapsed()); });
        m_started.start();
        m_timer.start();
    }

private:
    QTimer m_timer;
    QElapsedTimer m_started;
    std::function<void(qint64)> m_step;
};

} // namespace

class UniWaitTest : public QObject
{
    Q_OBJECT

private:
    kvltest::DbSettings m_settings;
    std::unique_ptr<kvltest::TcpRelay> m_relay;
    ComPtr<UniDataIF> m_uni;
    ComPtr<kvl::UniDataStatusIF> m_status;

    kvl::UniState &state() { return static_cast<kvl::TUniData *>(m_uni.get())->state(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_settings = kvltest::TestDb::freshDatabase(QStringLiteral("kvl_unidata_wait"));
        kvltest::TestDb db(m_settings.database);
        db.execScript(QStringLiteral("CREATE TABLE t_wait (id INT PRIMARY KEY, name VARCHAR(20));"
                                     "INSERT INTO t_wait VALUES (1,'甲'),(2,'乙')"));
    }

    void init()
    {
        m_relay = std::make_unique<kvltest::TcpRelay>(m_settings.port);
        QVERIFY(m_relay->port() > 0);
        m_uni = ComPtr<UniDataIF>(kvl::TUniData::withOwnConnection());
        state().connection = std::make_unique<kvl::MySqlConnection>();
        // The read timeout as the station has it; a short hold-off after giving up.
        state().connection->setTimeouts({10, 90, 90, 1});
        QVERIFY(kvl::ConnectUni(m_uni.get(), paramsOf(m_settings, m_relay->port())));
        m_status = m_uni.query<kvl::UniDataStatusIF>(kvl::IID_UniDataStatusIF);
        QVERIFY(m_status);
    }

    void cleanup()
    {
        m_relay->resume();
        m_uni->UniFree();
        m_status = {};
        m_uni = {};
        m_relay.reset();
    }

    // The box shows after about a second, the clock goes on under it, input and the program's
    // own timers wait, and "断开" ends the call at once as a lost connection.
    void boxShowsAndGiveUpEndsTheCallAsLost()
    {
        Window window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int plainTicks = 0;
        QTimer plain; // a program timer that might call the server
        plain.setInterval(100);
        connect(&plain, &QTimer::timeout, [&] { ++plainTicks; });
        plain.start();

        qint64 boxAt = -1;
        qint64 gaveUpAt = -1;
        int clockTicksUnderBox = 0;
        QString boxText;
        int laterRuns = 0;
        bool laterRanUnderBox = false;
        m_relay->hang();
        Driver driver([&](qint64 t) {
            QWidget *box = waitBox();
            if (!box || gaveUpAt >= 0)
                return;
            if (boxAt < 0) {
                boxAt = t;
                // Input for the form and a close from the desktop, while the box shows.
                QTest::mouseClick(window.button, Qt::LeftButton);
                QTest::keyClick(window.button, Qt::Key_Space);
                window.close();
                // A queued call of the program's, as a grid makes after a focus change.
                kvl::ServerWait::later(&window, [&] {
                    laterRanUnderBox = waitBox() != nullptr;
                    ++laterRuns;
                });
                return;
            }
            ++clockTicksUnderBox;
            if (t - boxAt < 1500)
                return;
            boxText = box->findChild<QLabel *>(QStringLiteral("ServerWaitText"))->text();
            gaveUpAt = t;
            QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("ServerWaitGiveUp")),
                              Qt::LeftButton);
        });
        QElapsedTimer clock;
        clock.start();
        DataSet ds;
        const bool read = m_uni->GetDATA(u"SELECT id, name FROM t_wait ORDER BY id", &ds);
        const qint64 ended = clock.elapsed();

        QVERIFY(!read);
        QVERIFY2(kvl::mysqlerror::isConnectionLost(m_status->LastErrorNo()),
                 qPrintable(QString::number(m_status->LastErrorNo())));
        QVERIFY2(boxAt >= 900 && boxAt < 3000, qPrintable(QString::number(boxAt)));
        QVERIFY(boxText.contains(QStringLiteral("等待数据库服务器")));
        QVERIFY(boxText.contains(QStringLiteral("已等待 2 秒")) ||
                boxText.contains(QStringLiteral("已等待 3 秒")));
        QVERIFY2(clockTicksUnderBox >= 20, qPrintable(QString::number(clockTicksUnderBox)));
        QVERIFY2(ended - gaveUpAt < 1000, qPrintable(QString::number(ended - gaveUpAt)));
        QCOMPARE(plainTicks, 0);
        QCOMPARE(window.closes, 0);
        QCOMPARE(laterRuns, 0);
        QVERIFY(!waitBox());

        // After the call: the close asks, the timer fires; the input stays dropped.
        QTest::qWait(300);
        QCOMPARE(window.closes, 1);
        QCOMPARE(laterRuns, 1);
        QVERIFY(!laterRanUnderBox);
        QVERIFY(plainTicks >= 1);
        QCOMPARE(window.clicks, 0);

        // Given up: calls fail at once for a while, then the server is asked again.
        clock.restart();
        QVERIFY(!m_uni->GetDATA(u"SELECT 1 AS one", &ds));
        QVERIFY(clock.elapsed() < 500);
        m_relay->resume();
        QTest::qWait(1100);
        QVERIFY(m_uni->GetDATA(u"SELECT id, name FROM t_wait ORDER BY id", &ds));
        QCOMPARE(ds.rowCountAll(), 2);
    }

    // Inside a transaction a call given up is lost with the transaction: nothing of it runs
    // on the next session until it is rolled back, and what it wrote is not stored.
    void giveUpInsideATransactionStoresNothing()
    {
        QVERIFY(m_uni->DoSQL(u"START TRANSACTION"));
        QVERIFY(m_uni->DoSQL(u"INSERT INTO t_wait VALUES (3,'丙')"));
        m_relay->hang();
        Driver driver([](qint64) {
            if (QWidget *box = waitBox())
                box->findChild<QPushButton *>(QStringLiteral("ServerWaitGiveUp"))->click();
        });
        QVERIFY(!m_uni->DoSQL(u"INSERT INTO t_wait VALUES (4,'丁')"));
        QVERIFY(kvl::mysqlerror::isConnectionLost(m_status->LastErrorNo()));
        m_relay->resume();
        QTest::qWait(1100);
        QVERIFY(!m_uni->DoSQL(u"COMMIT"));
        QVERIFY(m_uni->DoSQL(u"ROLLBACK"));
        kvltest::TestDb db(m_settings.database);
        QTRY_COMPARE(db.count(QStringLiteral("SELECT COUNT(*) FROM t_wait WHERE id >= 3")), 0);
    }

    // A call made while another waits (a queued call that ran under the box) is refused at
    // once and never reaches the connection; the waiting call gets its own answer. A dataset
    // a view shows keeps what it held until the whole result is there.
    void callWhileAnotherWaitsIsRefused()
    {
        DataSet ds;
        QVERIFY(m_uni->GetDATA(u"SELECT 7 AS seven", &ds));
        int resets = 0;
        connect(&ds, &DataSet::reset, [&] { ++resets; }); // as a grid's model follows it
        m_relay->hang();
        bool nested = true;
        qint64 nestedMs = -1;
        int nestedError = 0;
        QString heldUnderBox;
        Driver driver([&](qint64) {
            if (!waitBox() || nestedMs >= 0)
                return;
            heldUnderBox = ds.fields().value(0).name + QString::number(ds.rowCountAll());
            QElapsedTimer t;
            t.start();
            DataSet other;
            nested = m_uni->GetDATA(u"SELECT 2 AS two", &other);
            nestedMs = t.elapsed();
            nestedError = m_status->LastErrorNo();
            m_relay->resume();
        });
        QVERIFY(m_uni->GetDATA(u"SELECT id, name FROM t_wait ORDER BY id", &ds));
        QCOMPARE(ds.rowCountAll(), 2);
        QCOMPARE(ds.valueAt(1, 1).toString(), QStringLiteral("乙"));
        QCOMPARE(heldUnderBox, QStringLiteral("seven1"));
        QCOMPARE(resets, 1);
        QVERIFY(!nested);
        QVERIFY(nestedMs >= 0 && nestedMs < 200);
        QCOMPARE(nestedError, 2014); // commands out of sync: not sent
    }

    // A call that answers at once shows nothing and lets every timer be.
    void quickCallShowsNoBox()
    {
        bool sawBox = false;
        Driver driver([&](qint64) { sawBox = sawBox || waitBox(); });
        DataSet ds;
        for (int i = 0; i < 50; ++i)
            QVERIFY(m_uni->GetDATA(u"SELECT id FROM t_wait", &ds));
        QVERIFY(!sawBox);
    }
};

QTEST_MAIN(UniWaitTest)
#include "unidata_wait_test.moc"
