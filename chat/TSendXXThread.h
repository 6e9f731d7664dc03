#pragma once

#include <QObject>
#include <QRunnable>
#include <QString>
#include <QThreadPool>

namespace kvl::chat {

// The chat room's UDP client: the threads its senders run in. Destroying it waits for every
// sender that is still running.
class TChatUdpClient final : public QObject
{
    Q_OBJECT
public:
    explicit TChatUdpClient(QObject *parent = nullptr);
    ~TChatUdpClient() override;
    Q_DISABLE_COPY_MOVE(TChatUdpClient)

    QThreadPool &threads() { return m_threads; }
    void waitForSenders() { m_threads.waitForDone(); }

private:
    QThreadPool m_threads;
};

// Sends one datagram to one destination from a socket of its own, so that senders running at
// the same time never share a destination. Constructed with new: it starts at once and frees
// itself when it has sent. A failed send is not reported (the chat is fire-and-forget).
class TSendXXThread final : public QRunnable
{
public:
    TSendXXThread(const QString &S_UserName, const QString &S_IPDZ, const QString &S_Mess,
                  int I_Port, TChatUdpClient *UDPClient);
    Q_DISABLE_COPY_MOVE(TSendXXThread)

    void run() override;

private:
    const QString S_UserName;
    const QString S_IPDZ;
    const QString S_Mess;
    const int I_Port;
};

} // namespace kvl::chat
