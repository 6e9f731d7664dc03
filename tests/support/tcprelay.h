#pragma once

#include <atomic>
#include <thread>

namespace kvltest {

// A TCP relay on 127.0.0.1 to a server port, in a thread of its own: a client connected
// through it loses its connection when the relay stops, and a new connection is refused, as
// when the server machine goes away. It can also cut a client's connection at its next COMMIT
// (MariaDB's plain protocol, a COM_QUERY packet "COMMIT"). While it hangs, nothing passes
// either way and a new connection gets no answer, as when the server process is stopped
// (SIGSTOP) or the network drops packets; resume() passes what waited. Stops when destroyed.
class TcpRelay
{
public:
    enum class CommitCut
    {
        None,
        BeforeServer,    // the COMMIT never reaches the server, which rolls back
        AfterServer,     // the server commits; its answer never reaches the client
        HangAfterServer, // the server commits; then nothing passes until resume()
    };

    explicit TcpRelay(int targetPort);
    ~TcpRelay();
    TcpRelay(const TcpRelay &) = delete;
    TcpRelay &operator=(const TcpRelay &) = delete;

    int port() const { return m_port; } // 0 when the relay could not listen
    void stop();                        // drops every relayed connection and the listener
    // Cuts the connection that sends the next COMMIT, once; with `thenRefuse` new connections
    // are refused from then on, until acceptAgain(), as while the server is unreachable.
    void cutAtCommit(CommitCut how, bool thenRefuse = false)
    {
        m_refuseAfterCut = thenRefuse;
        m_cut = how;
    }
    void acceptAgain() { m_refusing = false; }
    int commitsCut() const { return m_commitsCut; }
    int commitsSeen() const { return m_commitsSeen; } // COMMITs clients sent, cut or not
    void hang();
    void resume();

private:
    void run();
    void wake();

    int m_target;
    int m_listener = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stopping{false};
    std::atomic<CommitCut> m_cut{CommitCut::None};
    std::atomic<int> m_commitsCut{0};
    std::atomic<int> m_commitsSeen{0};
    std::atomic<bool> m_refuseAfterCut{false};
    std::atomic<bool> m_refusing{false};
    std::atomic<bool> m_hanging{false};
    std::thread m_thread;
};

} // namespace kvltest
