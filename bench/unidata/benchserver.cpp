/*
 * Runs the dbserver script to start a private MariaDB server in a temporary directory, loading the
 * schema, and reads the connection settings the script writes into an ini file there. Any failure
 * leaves m_running false and the parameters empty, so callers must check running() before use. The
 * destructor runs the same script's stop on the same directory.
 */
#include "benchserver.h"

#include <QProcess>
#include <QSettings>

namespace {

QString script()
{
    // The path is fixed at build time by joining the KVL_BENCH_SOURCE_DIR literal with the
    // script's name.
    return QStringLiteral(KVL_BENCH_SOURCE_DIR "/scripts/dbserver");
}

} // namespace

BenchServer::BenchServer()
{
    const QString settings = m_dir.filePath(QStringLiteral("db.ini"));
    QProcess start;
    start.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    start.setStandardOutputFile(QProcess::nullDevice());
    start.start(script(), {QStringLiteral("start"), m_dir.filePath(QStringLiteral("server")),
                           settings, QStringLiteral(KVL_BENCH_SOURCE_DIR "/db/schema.sql")});
    // Up to 180,000 ms (three minutes); a timeout, crash or nonzero exit returns early with
    // m_running still false.
    if (!start.waitForFinished(180000) || start.exitStatus() != QProcess::NormalExit ||
        start.exitCode() != 0)
        return;
    QSettings ini(settings, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("database"));
    m_params.server = ini.value(QStringLiteral("host")).toString();
    m_params.port = ini.value(QStringLiteral("port")).toString();
    m_params.user = ini.value(QStringLiteral("user")).toString();
    m_params.password = ini.value(QStringLiteral("password")).toString();
    m_params.database = ini.value(QStringLiteral("database")).toString();
    m_running = true;
}

BenchServer::~BenchServer()
{
    // Stop always runs, even when start failed; it waits up to 60 s and its result is ignored.
    // m_dir is removed only after this body, when the members are destroyed.
    QProcess stop;
    stop.setStandardOutputFile(QProcess::nullDevice());
    stop.start(script(), {QStringLiteral("stop"), m_dir.filePath(QStringLiteral("server"))});
    stop.waitForFinished(60000);
}
