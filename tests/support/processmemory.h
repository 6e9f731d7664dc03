#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// This process's resident memory as /proc tells it, for the report tests and benchmark that
// bound what a report holds while it is read and drawn.
namespace kvltest {

// A size line of /proc/self/status ("VmRSS:", "VmHWM:") in bytes; -1 when it cannot be read.
inline qint64 statusBytes(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// Starts the peak (VmHWM) again from what the process holds now.
inline void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace kvltest
