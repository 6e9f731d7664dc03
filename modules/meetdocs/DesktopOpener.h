#pragma once

#include <QObject>
#include <QString>

namespace meetdocs {

// Hands a local file to the desktop's own program. Where xdg-open is found it runs as a child
// of ours, so its exit status tells whether a program took the file (it exits 3 or 4 where
// none can); the platform's service reports success as soon as it has started xdg-open. The
// opener does not wait: failed() follows from the event loop, never from inside the child's
// own signals, so its receiver may show a box there.
class DesktopOpener final : public QObject
{
    Q_OBJECT
public:
    explicit DesktopOpener(QObject *parent = nullptr);
    ~DesktopOpener() override;
    Q_DISABLE_COPY_MOVE(DesktopOpener)

    void open(const QString &localFile);
    // An xdg-open started here has not ended yet.
    bool running() const;

Q_SIGNALS:
    void failed(const QString &localFile);

private:
    void fail(const QString &localFile);
};

} // namespace meetdocs
