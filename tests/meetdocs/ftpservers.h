/*
 * Starts ftpservers.py with /usr/bin/python3 from the source tree named by KVL_SOURCE_DIR and
 * waits for it to write a ready file of "kind port" lines, which become the port map. The script
 * appends "kind event" lines to an events file, and events() rereads and counts them on each call.
 * All files live in one temporary directory owned by the object, each kind's folder under root();
 * the destructor kills the process, and copying is disabled so only one object owns it.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <stdexcept>

// The test FTP servers of ftpservers.py, one process for one test program, on one loopback
// address. Each kind serves a folder of its own under root().
class FtpServers
{
public:
    explicit FtpServers(const QString &host, const QString &password) : m_host(host)
    {
        const QString script = QString::fromUtf8(qgetenv("KVL_SOURCE_DIR")) +
                               QStringLiteral("/tests/meetdocs/ftpservers.py");
        const QString ready = m_dir.filePath(QStringLiteral("ready"));
        m_events = m_dir.filePath(QStringLiteral("events"));
        m_root = m_dir.filePath(QStringLiteral("root"));
        QDir().mkpath(m_root);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-W"), QStringLiteral("ignore"), script,
                         QStringLiteral("--host"), host, QStringLiteral("--root"), m_root,
                         QStringLiteral("--ready"), ready, QStringLiteral("--password"), password,
                         QStringLiteral("--events"), m_events});
        // Up to 200 checks 50 ms apart, about ten seconds; if the file never appears the open
        // below fails and the constructor throws.
        for (int i = 0; i < 200 && !QFile::exists(ready); ++i)
            QThread::msleep(50);
        QFile file(ready);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("the test FTP servers did not start");
        // Lines without exactly two space-separated parts, such as the empty one after the last
        // newline, are skipped.
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2)
                m_ports.insert(QString::fromLatin1(parts[0]), parts[1].toInt());
        }
    }
    ~FtpServers()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    FtpServers(const FtpServers &) = delete;
    FtpServers &operator=(const FtpServers &) = delete;

    QString host() const { return m_host; }
    // An unknown kind gives port 0 from QHash::value.
    int port(const QString &kind) const { return m_ports.value(kind); }
    QString root(const QString &kind) const { return m_root + QLatin1Char('/') + kind; }
    // How often the server of `kind` has seen `event` ("login" or "quit") so far.
    int events(const QString &kind, const QString &event) const
    {
        QFile file(m_events);
        // No events file yet counts as no events.
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray line = (kind + QLatin1Char(' ') + event).toUtf8();
        int n = 0;
        for (const QByteArray &l : file.readAll().split('\n'))
            n += l == line ? 1 : 0;
        return n;
    }

private:
    QString m_host;
    QTemporaryDir m_dir;
    QString m_root;
    QString m_events;
    QProcess m_process;
    QHash<QString, int> m_ports;
};
