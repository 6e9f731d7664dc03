#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QThread>

#include <optional>

namespace kvl::chat {

class DatagramReader;

// The chat room's UDP server: one socket bound to the station's own address and the chat
// port, read in a thread of its own for as long as the object lives.
class ChatListener final : public QObject
{
    Q_OBJECT
public:
    explicit ChatListener(QObject *parent = nullptr);
    ~ChatListener() override; // stops the thread before the socket goes
    Q_DISABLE_COPY_MOVE(ChatListener)

    // Binds and starts reading; on failure the system's reason, and nothing runs.
    std::optional<QString> start(const QHostAddress &address, quint16 port);
    void stop();
    bool isListening() const { return m_reader != nullptr; }

Q_SIGNALS:
    // Emitted in the listener thread for every datagram that holds at least one byte; a
    // receiver connects directly and must not wait for the UI thread.
    void datagramRead(const QByteArray &bytes);

private:
    QThread m_thread;
    DatagramReader *m_reader = nullptr; // lives in m_thread
};

} // namespace kvl::chat
