#pragma once

#include <QMutex>
#include <QStringList>

namespace kvl::chat {

// Received texts on their way from the listener thread to the UI thread. The listener puts
// each text in without waiting for the UI; the UI takes all that came meanwhile at once.
// It holds at most `capacity` texts, the newest: the log would drop older ones anyway, and a
// flood cannot pile up here while the UI is busy.
class ChatInbox final
{
public:
    explicit ChatInbox(qsizetype capacity) : m_capacity(capacity) {}
    Q_DISABLE_COPY_MOVE(ChatInbox)

    // True when the inbox was empty: the UI is to be told once for what follows.
    bool put(QString text)
    {
        const QMutexLocker lock(&m_mutex);
        const bool first = m_texts.isEmpty();
        if (m_texts.size() >= m_capacity)
            m_texts.removeFirst();
        m_texts.append(std::move(text));
        return first;
    }

    QStringList takeAll()
    {
        const QMutexLocker lock(&m_mutex);
        return std::exchange(m_texts, {});
    }

private:
    QMutex m_mutex;
    QStringList m_texts;
    const qsizetype m_capacity;
};

} // namespace kvl::chat
