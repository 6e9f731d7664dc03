#include "DesktopOpener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace meetdocs {

DesktopOpener::DesktopOpener(QObject *parent) : QObject(parent) {}

// An xdg-open still running (its generic mode waits for the program it started) is ended with
// the viewer; the program it started goes on.
DesktopOpener::~DesktopOpener()
{
    for (QProcess *process : findChildren<QProcess *>(QString(), Qt::FindDirectChildrenOnly)) {
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(1000);
        }
    }
}

bool DesktopOpener::running() const
{
    const auto processes = findChildren<QProcess *>(QString(), Qt::FindDirectChildrenOnly);
    return std::any_of(processes.begin(), processes.end(),
                       [](const QProcess *p) { return p->state() != QProcess::NotRunning; });
}

void DesktopOpener::fail(const QString &localFile)
{
    QMetaObject::invokeMethod(
        this, [this, localFile] { Q_EMIT failed(localFile); }, Qt::QueuedConnection);
}

void DesktopOpener::open(const QString &localFile)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty()) {
        auto *process = new QProcess(this);
        process->setProgram(xdgOpen);
        // An absolute path: a name from the server that starts with "-" is no option.
        process->setArguments({QFileInfo(localFile).absoluteFilePath()});
        process->setStandardInputFile(QProcess::nullDevice());
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        connect(process, &QProcess::finished, this,
                [this, process, localFile](int code, QProcess::ExitStatus status) {
                    process->deleteLater();
                    if (status != QProcess::NormalExit || code != 0)
                        fail(localFile);
                });
        connect(process, &QProcess::errorOccurred, this,
                [this, process, localFile](QProcess::ProcessError error) {
                    if (error != QProcess::FailedToStart)
                        return; // a crash ends in finished() as well
                    process->deleteLater();
                    fail(localFile);
                });
        process->start();
        return;
    }
#endif
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(localFile)))
        fail(localFile);
}

} // namespace meetdocs
