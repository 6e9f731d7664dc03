#pragma once

#include <atomic>
#include <thread>

namespace kvltest {

// A TCP relay on 127.0.0.1 to a server port, in a thread of its own: a client connected
// through it loses its connection when the relay stops, and a new connection is refused, as
// when the server machine goes away. While it hangs, nothing passes either way and a new
// connection gets no answer, as when the server process is stopped (SIGSTOP) or the network
// drops packets; resume() passes what waited. Stops when destroyed.
class TcpRelay
{
public:
    explicit TcpRelay(int targetPort);
    ~TcpRelay();
    TcpRelay(const TcpRelay &) = delete;
    TcpRelay &operator=(const TcpRelay &) = delete;

    int port() const { return m_port; } // 0 when the relay could not listen
    void stop();                        // drops every relayed connection and the listener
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
    std::atomic<bool> m_hanging{false};
    std::thread m_thread;
};

} // namespace kvltest
