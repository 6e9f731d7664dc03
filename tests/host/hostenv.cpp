/*
 * Gives each test its own temporary program folder. The constructor creates the System and DLL
 * folders, points kvl's program file at a name inside the folder, and sets KVL_FIXTURE_LOG to its
 * calls.log, which the fixture plug-ins append to and pluginCalls() reads. The store is written by
 * running kvl-mkstore from KVL_APP_DIR, and plug-ins are copied from KVL_HOST_FIXTURES. The
 * destructor resets the program file before the temporary folder is removed.
 */
#include "hostenv.h"

#include "programfolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <stdexcept>

HostEnv::HostEnv() : m_dir(std::make_unique<QTemporaryDir>())
{
    // A folder that could not be created makes the whole fixture unusable, so construction fails
    // at once.
    if (!m_dir->isValid())
        throw std::runtime_error("no temporary folder");
    QDir(m_dir->path()).mkpath(QStringLiteral("System"));
    QDir(m_dir->path()).mkpath(QStringLiteral("DLL"));
    kvl::setProgramFile(m_dir->filePath(QStringLiteral("kvlhost")));
    // Set before any plug-in is loaded, so every recorded call of this test lands in this folder.
    qputenv("KVL_FIXTURE_LOG", path(QStringLiteral("calls.log")).toUtf8());
}

HostEnv::~HostEnv()
{
    // Clears the program file so it no longer names a file in this test's folder.
    kvl::setProgramFile({});
}

QString HostEnv::folder() const
{
    return m_dir->path() + QLatin1Char('/');
}

QString HostEnv::path(const QString &relative) const
{
    return folder() + relative;
}

void HostEnv::writeStore(const QStringList &options) const
{
    QStringList args;
    for (const QString &o : options) {
        // "server=db1" becomes "--server" and "db1". Without '=', indexOf gives -1, so left() and
        // mid(0) both return the whole string.
        const qsizetype eq = o.indexOf(QLatin1Char('='));
        args << QStringLiteral("--") + o.left(eq) << o.mid(eq + 1);
    }
    // The store path goes last, after all the options.
    args << storePath();
    QProcess writer;
    writer.start(qEnvironmentVariable("KVL_APP_DIR") + QStringLiteral("/kvl-mkstore"), args);
    // Fails on a writer that runs longer than 30 seconds or exits non-zero, passing on its
    // standard error.
    if (!writer.waitForFinished(30000) || writer.exitCode() != 0)
        throw std::runtime_error("kvl-mkstore failed: " +
                                 writer.readAllStandardError().toStdString());
}

void HostEnv::writeStoreFor(const kvltest::DbSettings &db, qint64 organisation,
                            const QString &password) const
{
    // An empty `password` falls back to the one in `db`.
    writeStore({QStringLiteral("server=") + db.host, QStringLiteral("user=") + db.user,
                QStringLiteral("password=") + (password.isEmpty() ? db.password : password),
                QStringLiteral("database=") + db.database,
                QStringLiteral("port=") + QString::number(db.port),
                QStringLiteral("unit-id=") + QString::number(organisation)});
}

void HostEnv::writeFile(const QString &relative, const QByteArray &bytes) const
{
    QFile f(path(relative));
    // A short write counts as a failure, like a failed open.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + relative.toStdString());
}

QByteArray HostEnv::header(const QString &relative) const
{
    QFile f(path(relative));
    // A missing file gives an empty array; otherwise at most 16 bytes are returned.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(16);
}

void HostEnv::installPlugin(const QString &fixture, const QString &baseName) const
{
    const QString from = qEnvironmentVariable("KVL_HOST_FIXTURES") + QLatin1Char('/') + fixture +
                         QStringLiteral(".so");
    const QString to = kvl::libraryPath(baseName);
    // Removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw std::runtime_error("cannot copy " + from.toStdString());
}

QStringList HostEnv::pluginCalls() const
{
    QFile f(path(QStringLiteral("calls.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // SkipEmptyParts drops the empty piece after the last newline.
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void HostEnv::clearPluginCalls() const
{
    // The next recorded line recreates the log, since record() opens it in append mode.
    QFile::remove(path(QStringLiteral("calls.log")));
}
