/*
 * Runs the client library's socket waits for a UI-thread database call. The first ServerWait of a
 * thread becomes t_current; a nested one only records the outer one and is refused.
 * waitForSocket() hands interactive waits to wait(), which polls unseen for up to a second, then
 * shows a Box and a Gate and alternates event processing with short polls. The Gate filters every
 * event of the application while it lives, and on destruction it replays the timers, window closes
 * and later() calls it held.
 */
#include "serverwait.h"

#include "inputevents.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cerrno>

#include <poll.h>

namespace kvl {

namespace {

constexpr char KeepRunning[] = "kvlRunsWhileServerWaits";
// The poll slice between two rounds of event processing once the box shows, so the window and the
// box's counter repaint about every 40 ms.
constexpr int SliceMs = 40;

// The call of this thread that is under way; the client library's wait has no argument for it.
thread_local ServerWait *t_current = nullptr;

// Retries a poll interrupted by a signal and returns poll's result: above 0 ready, 0 timed out,
// below 0 an error; a negative timeout waits without limit.
int pollFor(int fd, bool forRead, int timeoutMs)
{
    pollfd p{fd, short(forRead ? POLLIN : POLLOUT), 0};
    int r = 0;
    do {
        r = poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r;
}

// Besides the operator's input, a wait holds back the pointer's moves and focus changes: a
// focus handler may call the server.
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseMove:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::FocusAboutToChange:
        return true;
    default:
        return isOperatorInput(type);
    }
}

// Matches QTimer objects and, by class name, Qt's single-shot timer objects; a receiver marked by
// keepRunning() counts as no program timer and keeps firing.
bool isProgramTimer(QObject *receiver)
{
    if (receiver->property(KeepRunning).toBool())
        return false;
    return qobject_cast<QTimer *>(receiver) ||
           qstrcmp(receiver->metaObject()->className(), "QSingleShotTimer") == 0;
}

} // namespace

class ServerWait::Box final : public QWidget
{
public:
    explicit Box(ServerWait &wait)
        : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setObjectName(QStringLiteral("ServerWaitBox"));
        setWindowTitle(QStringLiteral("提示"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        m_text = new QLabel(this);
        m_text->setObjectName(QStringLiteral("ServerWaitText"));
        auto *giveUp = new QPushButton(QStringLiteral("断开"), this);
        giveUp->setObjectName(QStringLiteral("ServerWaitGiveUp"));
        giveUp->setFocusPolicy(Qt::NoFocus);
        // The box is owned by the wait and dies with it, so the captured reference stays valid;
        // wait() reads the flag once processEvents() returns.
        connect(giveUp, &QPushButton::clicked, this, [&wait] { wait.m_gaveUp = true; });
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(giveUp);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(m_text);
        layout->addLayout(buttons);
    }

    void showWaited(qint64 ms)
    {
        const QString text = QStringLiteral("正在等待数据库服务器的应答，已等待 %1 秒。\n"
                                            "选“断开”则放弃这次操作，按与服务器的连接已断开处理。")
                                 .arg(ms / 1000);
        // Setting only a changed text spares the label a relayout on every slice; seconds are
        // whole, so 2500 ms shows 2.
        if (m_text->text() != text)
            m_text->setText(text);
    }

protected:
    void closeEvent(QCloseEvent *event) override { event->ignore(); } // only "断开" ends it

private:
    QLabel *m_text = nullptr;
};

// Keeps the program's handlers out while the box shows; what it holds back follows the call.
class ServerWait::Gate final : public QObject
{
public:
    explicit Gate(QWidget *box) : m_box(box) { qApp->installEventFilter(this); }
    ~Gate() override
    {
        qApp->removeEventFilter(this);
        // The filter goes first so the replayed events get through; each held timer gets one
        // QTimerEvent with its id, however often it fired meanwhile.
        for (const auto &[timer, id] : std::as_const(m_timers)) {
            if (timer)
                QCoreApplication::postEvent(timer, new QTimerEvent(id));
        }
        for (const QPointer<QWidget> &window : std::as_const(m_closes)) {
            if (window)
                QTimer::singleShot(0, window, [window] { window->close(); });
        }
        for (const auto &[context, call] : std::as_const(m_later)) {
            if (context)
                ServerWait::later(context, call);
        }
    }
    void defer(QObject *context, const std::function<void()> &call)
    {
        m_later.append({context, call});
    }
    Gate(const Gate &) = delete;
    Gate &operator=(const Gate &) = delete;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // A program timer's event is swallowed and remembered once per receiver and id.
        if (type == QEvent::Timer) {
            if (!isProgramTimer(receiver))
                return false;
            const std::pair<QPointer<QObject>, int> held{
                receiver, static_cast<QTimerEvent *>(event)->timerId()};
            if (!m_timers.contains(held))
                m_timers.append(held);
            return true;
        }
        auto *widget = qobject_cast<QWidget *>(receiver);
        // Events for non-widgets and for the box and its children pass, so the box paints and its
        // button can be clicked.
        if (!widget || inBox(widget))
            return false;
        if (type == QEvent::Close) {
            event->ignore();
            if (widget->isWindow() && !m_closes.contains(widget))
                m_closes.append(widget);
            return true;
        }
        return isInput(type);
    }

private:
    bool inBox(const QWidget *widget) const
    {
        return widget == m_box || m_box->isAncestorOf(widget);
    }

    QWidget *m_box;
    QList<std::pair<QPointer<QObject>, int>> m_timers;
    QList<QPointer<QWidget>> m_closes;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> m_later;
};

// A nested call keeps the outer call in m_outer and leaves t_current, the clock and m_interactive
// alone, so waitForSocket() keeps using the outer call.
ServerWait::ServerWait() : m_outer(t_current)
{
    if (m_outer)
        return;
    t_current = this;
    m_started.start();
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    // Without a QApplication, off its thread or while the application shuts down, waits fall back
    // to a plain poll with no box.
    m_interactive =
        app && QThread::currentThread() == app->thread() && !QCoreApplication::closingDown();
}

ServerWait::~ServerWait()
{
    if (m_outer)
        return;
    t_current = nullptr;
    m_gate.reset(); // before the box goes: its own events are not held back
    m_box.reset();
}

void ServerWait::keepRunning(QTimer *timer)
{
    timer->setProperty(KeepRunning, true);
}

void ServerWait::later(QObject *context, std::function<void()> call)
{
    QTimer::singleShot(0, context, [context, call = std::move(call)] {
        // t_current is read when the call runs, not when it is queued, so a call that comes due
        // during a wait goes to the gate, which re-queues it later.
        if (ServerWait *waiting = t_current; waiting && waiting->m_gate)
            waiting->m_gate->defer(context, call);
        else
            call();
    });
}

int ServerWait::waitForSocket(int fd, char forRead, int timeoutMs)
{
    ServerWait *call = t_current;
    if (!call || !call->m_interactive)
        return pollFor(fd, forRead != 0, timeoutMs);
    return call->wait(fd, forRead != 0, timeoutMs);
}

int ServerWait::wait(int fd, bool forRead, int timeoutMs)
{
    // Once the operator gave up, every later wait of this call reports a timeout at once.
    if (m_gaveUp)
        return 0;
    const QDeadlineTimer deadline =
        timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
    // A Forever deadline reports a negative remaining time, so within() returns ms unchanged. With
    // a 300 ms timeout the first poll takes 300 ms and the call returns 0 without a box; with 5000
    // ms it takes 1000 ms, then the box shows.
    auto within = [&deadline](qint64 ms) {
        const qint64 left = deadline.remainingTime();
        return int(left < 0 ? ms : std::min(ms, left));
    };
    // A second unseen; once the box shows, answers that come at once still cost no loop.
    const int r = pollFor(fd, forRead, within(m_box ? SliceMs : BoxAfterMs));
    if (r != 0 || deadline.hasExpired())
        return r;
    if (!m_box)
        showBox();
    for (;;) {
        // Socket notifiers are not serviced here, so no socket handler of the program runs during
        // the wait.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::ExcludeSocketNotifiers);
        if (m_gaveUp)
            return 0;
        // m_started counts from the call's construction, so the seconds shown cover all of its
        // waits.
        m_box->showWaited(m_started.elapsed());
        const int ready = pollFor(fd, forRead, within(SliceMs));
        if (ready != 0)
            return ready;
        if (deadline.hasExpired())
            return 0;
    }
}

void ServerWait::showBox()
{
    m_box = std::make_unique<Box>(*this);
    m_gate = std::make_unique<Gate>(m_box.get());
    m_box->showWaited(m_started.elapsed());
    m_box->adjustSize();
    // Over a modal dialog (the sign-on) the box is its transient: the dialog's modality
    // then lets "断开" be clicked.
    QWidget *over = QApplication::activeModalWidget();
    if (!over)
        over = QApplication::activeWindow();
    // With nothing active, or only the box itself, the first visible top-level window other than
    // the box is taken.
    if (!over || over == m_box.get()) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        const auto shown = std::find_if(windows.begin(), windows.end(), [this](QWidget *w) {
            return w->isVisible() && w != m_box.get();
        });
        over = shown == windows.end() ? nullptr : *shown;
    }
    if (over) {
        // winId() creates the native window, so windowHandle() exists for setTransientParent().
        m_box->winId();
        m_box->windowHandle()->setTransientParent(over->windowHandle());
        const QRect area = over->frameGeometry();
        m_box->move(area.center() - m_box->rect().center());
    }
    m_box->show();
    m_box->raise();
}

} // namespace kvl
