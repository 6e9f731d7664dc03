/*
 * Runs the relay. The constructor listens on a free loopback port and starts run() on a thread of
 * its own, which polls a wake pipe, the listener and both sockets of each relayed connection.
 * Bytes from the server pass straight through, while the client's stream is cut into protocol
 * packets so a COMMIT can be counted and, when a cut is armed, dropped or followed by a closed or
 * hung connection. hang(), resume() and stop() only set atomics and write one byte to the pipe, so
 * the polling thread sees the change at once; stop() then joins it before closing the listener.
 */
#include "tcprelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <string>
#include <vector>

namespace kvltest {

namespace {

// Port 0 asks the kernel for a free port; the constructor reads the chosen one back with
// getsockname.
sockaddr_in loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Copies what `from` has to `to`; false when either side is closed.
bool pass(int from, int to)
{
    char buf[16384];
    // Whatever the server side has is forwarded as it comes, without regard to packet bounds; zero
    // means the peer closed, negative a failed read.
    const ssize_t n = read(from, buf, sizeof buf);
    if (n <= 0)
        return false;
    // write may take only part of the buffer, so the rest is sent until all n bytes went; 0 or -1
    // ends the pair.
    for (ssize_t sent = 0; sent < n;) {
        const ssize_t w = write(to, buf + sent, static_cast<size_t>(n - sent));
        if (w <= 0)
            return false;
        sent += w;
    }
    return true;
}

bool writeAll(int to, const char *data, size_t n)
{
    for (size_t sent = 0; sent < n;) {
        const ssize_t w = write(to, data + sent, n - sent);
        if (w <= 0)
            return false;
        sent += static_cast<size_t>(w);
    }
    return true;
}

// A packet is a 4-byte header, then the payload, whose first byte (index 4) is the command. Only
// the exact query text COMMIT, in any letter case, matches, so "commit;" or "COMMIT " with a
// trailing space is not counted.
bool isCommit(const std::string &packet)
{
    constexpr char ComQuery = 0x03;
    if (packet.size() < 5 || packet[4] != ComQuery)
        return false;
    std::string text = packet.substr(5);
    for (char &c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text == "COMMIT";
}

} // namespace

TcpRelay::TcpRelay(int targetPort) : m_target(targetPort)
{
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    // On any failure the constructor returns with m_port still 0 and no thread, which port()
    // reports; stop() in the destructor still closes a listener that was opened.
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        listen(m_listener, 8) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr *>(&a), &len) != 0 || pipe(m_wake) != 0)
        return;
    m_port = ntohs(a.sin_port);
    // The thread starts only after every descriptor it polls exists.
    m_thread = std::thread([this] { run(); });
}

TcpRelay::~TcpRelay()
{
    stop();
    for (int fd : m_wake)
        if (fd >= 0)
            close(fd);
}

void TcpRelay::wake()
{
    // Only the byte's arrival matters: it ends the thread's poll, and its value is never looked
    // at.
    if (m_wake[1] >= 0) {
        const char c = 0;
        [[maybe_unused]] const ssize_t w = write(m_wake[1], &c, 1);
    }
}

void TcpRelay::hang()
{
    m_hanging = true;
    wake();
}

void TcpRelay::resume()
{
    m_hanging = false;
    wake();
}

void TcpRelay::stop()
{
    // exchange lets stop() run once, so the destructor's call after an explicit stop() returns at
    // once.
    if (m_stopping.exchange(true))
        return;
    wake();
    // The thread is joined before the listener is closed, so it never polls a descriptor that is
    // gone.
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        close(m_listener);
    m_listener = -1;
}

void TcpRelay::run()
{
    struct Pair
    {
        int client, server;
        std::string fromClient; // bytes of a packet not complete yet
    };
    // Forwards the client's complete packets, one by one, so a COMMIT can be cut; false when
    // the pair is to be closed.
    const auto fromClient = [this](Pair &p) {
        char buf[16384];
        const ssize_t n = read(p.client, buf, sizeof buf);
        if (n <= 0)
            return false;
        p.fromClient.append(buf, static_cast<size_t>(n));
        // Worked example: header bytes 05 00 00 00 give a payload of 5 and a packet of 9 bytes;
        // while fewer are buffered, they wait in fromClient for the next read.
        while (p.fromClient.size() >= 4) {
            const auto *h = reinterpret_cast<const unsigned char *>(p.fromClient.data());
            const size_t size = 4 + (h[0] | (h[1] << 8) | (h[2] << 16));
            if (p.fromClient.size() < size)
                break;
            const std::string packet = p.fromClient.substr(0, size);
            p.fromClient.erase(0, size);
            const bool commit = isCommit(packet);
            if (commit)
                ++m_commitsSeen;
            // Only a COMMIT takes the armed cut, resetting it to None at once, so one arming cuts
            // the first COMMIT on any connection and no later one.
            const CommitCut cut = commit ? m_cut.exchange(CommitCut::None) : CommitCut::None;
            if (cut != CommitCut::None && m_refuseAfterCut)
                m_refusing = true;
            if (cut == CommitCut::BeforeServer) {
                ++m_commitsCut;
                return false;
            }
            if (!writeAll(p.server, packet.data(), packet.size()))
                return false;
            if (cut == CommitCut::HangAfterServer) {
                ++m_commitsCut;
                m_hanging = true;
                return true;
            }
            if (cut == CommitCut::AfterServer) {
                // The server's answer is read and dropped: it has committed by then.
                pollfd answer{p.server, POLLIN, 0};
                // Waits up to 10 seconds for the answer; whether it came or not, the pair is then
                // closed.
                if (poll(&answer, 1, 10000) > 0) {
                    [[maybe_unused]] const ssize_t r = read(p.server, buf, sizeof buf);
                }
                ++m_commitsCut;
                return false;
            }
        }
        return true;
    };
    std::vector<Pair> pairs;
    while (!m_stopping) {
        if (m_hanging) {
            // Only a change of mode is waited for: bytes and new connections stay queued.
            pollfd w{m_wake[0], POLLIN, 0};
            if (poll(&w, 1, -1) < 0)
                break;
            char c;
            [[maybe_unused]] const ssize_t r = read(m_wake[0], &c, 1);
            continue;
        }
        // Slot 0 is the wake pipe, slot 1 the listener, and pair i uses slots 2+2i for the client
        // and 3+2i for the server.
        std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const Pair &p : pairs) {
            fds.push_back({p.client, POLLIN, 0});
            fds.push_back({p.server, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), -1) < 0)
            break;
        // After a wake byte the loop starts over, so a hang, stop or resume is seen before any
        // traffic is handled.
        if (fds[0].revents & POLLIN) {
            char c;
            [[maybe_unused]] const ssize_t r = read(m_wake[0], &c, 1);
            continue;
        }
        // Only pairs that had slots in this poll are handled below; a pair accepted now has none,
        // so it goes into kept unread.
        const size_t polled = pairs.size();
        if (fds[1].revents & POLLIN) {
            const int client = accept(m_listener, nullptr, nullptr);
            const int server = socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in a = loopback(m_target);
            // While refusing, an accepted client is closed at once, so it sees its connection end
            // without a byte.
            if (client >= 0 && server >= 0 && !m_refusing &&
                connect(server, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0) {
                pairs.push_back({client, server, {}});
            } else {
                if (client >= 0)
                    close(client);
                if (server >= 0)
                    close(server);
            }
        }
        std::vector<Pair> kept(pairs.begin() + static_cast<std::ptrdiff_t>(polled), pairs.end());
        for (size_t i = 0; i < polled; ++i) {
            const pollfd &c = fds[2 + 2 * i];
            const pollfd &s = fds[3 + 2 * i];
            bool open = true;
            if (c.revents & (POLLIN | POLLHUP | POLLERR))
                open = fromClient(pairs[i]);
            // A pair already closed on the client side is not read from the server side.
            if (open && (s.revents & (POLLIN | POLLHUP | POLLERR)))
                open = pass(pairs[i].server, pairs[i].client);
            if (open) {
                kept.push_back(pairs[i]);
            } else {
                close(pairs[i].client);
                close(pairs[i].server);
            }
        }
        // Closed pairs are dropped by the swap; the rest keep their order for the next poll.
        pairs.swap(kept);
    }
    // On stop or a failed poll, every remaining pair is closed before the thread ends.
    for (const Pair &p : pairs) {
        close(p.client);
        close(p.server);
    }
}

} // namespace kvltest
