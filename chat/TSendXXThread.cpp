#include "TSendXXThread.h"

#include "chatdatagram.h"

#include <QHostAddress>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvl::chat {

TChatUdpClient::TChatUdpClient(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Chat_XX_UDPClient"));
    // A datagram takes microseconds: a few threads serve a group send better than one each.
    m_threads.setMaxThreadCount(2);
}

TChatUdpClient::~TChatUdpClient()
{
    m_threads.waitForDone();
}

TSendXXThread::TSendXXThread(const QString &S_UserName, const QString &S_IPDZ,
                             const QString &S_Mess, int I_Port, TChatUdpClient *UDPClient)
    : S_UserName(S_UserName), S_IPDZ(S_IPDZ), S_Mess(S_Mess), I_Port(I_Port)
{
    setAutoDelete(true);
    UDPClient->threads().start(this);
}

namespace {

// A datagram socket of the sender's own, closed when the sender ends. A plain socket: a Qt
// socket object per message costs far more than the datagram itself.
class SenderSocket final
{
public:
    SenderSocket() : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~SenderSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Q_DISABLE_COPY_MOVE(SenderSocket)

    void sendTo(const QByteArray &bytes, quint32 address, quint16 port) const
    {
        if (m_fd < 0)
            return;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(address);
        ::sendto(m_fd, bytes.constData(), size_t(bytes.size()), 0,
                 reinterpret_cast<const sockaddr *>(&to), sizeof to);
    }

private:
    int m_fd;
};

} // namespace

void TSendXXThread::run()
{
    const QHostAddress destination(S_IPDZ.trimmed());
    if (destination.protocol() != QAbstractSocket::IPv4Protocol || I_Port < 1 || I_Port > 65535)
        return;
    SenderSocket().sendTo(encodePayload(S_Mess), destination.toIPv4Address(),
                          static_cast<quint16>(I_Port));
}

} // namespace kvl::chat
