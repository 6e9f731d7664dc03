#include "chatlistener.h"

#include <QUdpSocket>
#include <QVariant>

namespace kvl::chat {

// Owns the socket inside the listener thread.
class DatagramReader final : public QObject
{
    Q_OBJECT
public:
    std::optional<QString> bind(const QHostAddress &address, quint16 port)
    {
        m_socket = new QUdpSocket(this);
        // No address sharing: a port another program holds must fail here, not read nothing.
        if (!m_socket->bind(address, port, QAbstractSocket::DontShareAddress))
            return m_socket->errorString();
        // Room for a burst (a group send from many stations at once) while this thread is not
        // scheduled; the system may grant less.
        m_socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption,
                                  ReceiveBufferBytes);
        m_buffer.resize(MaxDatagramBytes);
        connect(m_socket, &QUdpSocket::readyRead, this, &DatagramReader::readPending);
        return std::nullopt;
    }

Q_SIGNALS:
    void datagramRead(const QByteArray &bytes);

private:
    // Drains the socket in this thread: nothing here waits for the UI.
    void readPending()
    {
        while (m_socket->hasPendingDatagrams()) {
            const qint64 n = m_socket->readDatagram(m_buffer.data(), m_buffer.size());
            if (n > 0)
                Q_EMIT datagramRead(QByteArray(m_buffer.constData(), n));
            else if (n < 0)
                break;
        }
    }

    static constexpr int ReceiveBufferBytes = 4 * 1024 * 1024;
    static constexpr qsizetype MaxDatagramBytes = 65536;
    QUdpSocket *m_socket = nullptr;
    QByteArray m_buffer;
};

ChatListener::ChatListener(QObject *parent) : QObject(parent)
{
    m_thread.setObjectName(QStringLiteral("Chat_XX_UDPServer"));
}

ChatListener::~ChatListener()
{
    stop();
}

std::optional<QString> ChatListener::start(const QHostAddress &address, quint16 port)
{
    stop();
    m_thread.start();
    auto *reader = new DatagramReader;
    reader->moveToThread(&m_thread);
    // Connected before the bind, so the first datagram finds its way too.
    connect(reader, &DatagramReader::datagramRead, this, &ChatListener::datagramRead,
            Qt::DirectConnection);
    std::optional<QString> error;
    QMetaObject::invokeMethod(
        reader, [&] { error = reader->bind(address, port); }, Qt::BlockingQueuedConnection);
    if (error) {
        QMetaObject::invokeMethod(
            reader, [reader] { delete reader; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        return error;
    }
    m_reader = reader;
    return std::nullopt;
}

void ChatListener::stop()
{
    if (m_reader) {
        DatagramReader *reader = m_reader;
        m_reader = nullptr;
        // The socket is closed in the thread that reads it.
        QMetaObject::invokeMethod(
            reader, [reader] { delete reader; }, Qt::BlockingQueuedConnection);
    }
    m_thread.quit();
    m_thread.wait();
}

} // namespace kvl::chat

#include "chatlistener.moc"
