#include "TSendXXThread.h"

#include "chatdatagram.h"

#include <QHostAddress>
#include <QUdpSocket>

namespace kvl::chat {

TChatUdpClient::TChatUdpClient(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Chat_XX_UDPClient"));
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

void TSendXXThread::run()
{
    const QHostAddress destination(S_IPDZ.trimmed());
    if (destination.protocol() != QAbstractSocket::IPv4Protocol || I_Port < 1 || I_Port > 65535)
        return;
    QUdpSocket socket;
    socket.writeDatagram(encodePayload(S_Mess), destination, static_cast<quint16>(I_Port));
}

} // namespace kvl::chat
