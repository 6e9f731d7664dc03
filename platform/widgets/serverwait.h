#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <utility>

class QObject;
class QTimer;
class QWidget;

namespace kvl {

// One database call of the UI thread, from its start to its end. The client library waits for
// the server through waitForSocket(): the first second unseen, then the window keeps painting
// under a wait box that says how long the station has waited and offers "断开", which ends
// the wait as if the connection were lost. While the box shows, no input, focus change, window
// close or timer of the program reaches its handlers: input is dropped, a window closed from the
// desktop is closed again after the call (so it asks what it asks on leaving), and timers fire
// after the call, all but those marked with keepRunning() (the status clock), and so do the
// program's queued calls made with later(). A database call made meanwhile (a queued call of
// Qt's own that slipped in) is refused at once: no handler runs inside another's call on the
// connection.
class ServerWait final
{
public:
    ServerWait();
    ~ServerWait();
    ServerWait(const ServerWait &) = delete;
    ServerWait &operator=(const ServerWait &) = delete;

    // Another call of this thread is waiting: this one must not reach the connection.
    bool refused() const { return m_outer != nullptr; }
    // "断开" was chosen: what follows of this call fails at once.
    bool gaveUp() const { return m_gaveUp; }

    // For MARIADB_OPT_IO_WAIT: > 0 when the socket is ready, 0 when the time ran out or the
    // operator gave the call up, < 0 on a poll error.
    static int waitForSocket(int fd, char forRead, int timeoutMs);

    // A timer that only paints goes on while a call waits.
    static void keepRunning(QTimer *timer);
    // Runs `call` once the handler running now has returned (a queued call, as
    // QTimer::singleShot(0) makes), and only when no database call waits: one that comes
    // while the box shows runs after the call. Dropped when `context` is gone.
    static void later(QObject *context, std::function<void()> call);

    static constexpr int BoxAfterMs = 1000;

private:
    class Gate;
    class Box;

    int wait(int fd, bool forRead, int timeoutMs);
    void showBox();

    ServerWait *m_outer = nullptr;
    bool m_interactive = false;
    bool m_gaveUp = false;
    QElapsedTimer m_started;
    std::unique_ptr<Gate> m_gate;
    std::unique_ptr<Box> m_box;
};

} // namespace kvl
