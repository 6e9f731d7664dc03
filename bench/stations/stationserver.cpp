/*
 * Starts a private database server, or a cluster, by running the dbserver script on a fresh
 * temporary folder and the schema, then reads the host, database, both accounts and each node's
 * port from the settings file the script writes. It stops the server again through the same script
 * when the object is destroyed. running() stays false when the script fails or times out, or when
 * the file gives no port or no station user. admin and station build connection parameters for
 * node n from that state, and node 1 is the first port read.
 */
#include "stationserver.h"

#include <QFile>
#include <QProcess>
#include <QSettings>

namespace {

QString script()
{
    return QStringLiteral(KVL_BENCH_SOURCE_DIR "/scripts/dbserver");
}

} // namespace

StationServer::StationServer(Kind kind)
{
    // Run as root, the nodes of a cluster run as the server's own account, which must reach
    // their folder.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ExeOther);
    const QString settings = m_dir.filePath(QStringLiteral("db.ini"));
    QProcess start;
    start.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    start.setStandardOutputFile(QProcess::nullDevice());
    start.start(script(),
                {kind == Kind::Cluster ? QStringLiteral("cluster") : QStringLiteral("start"),
                 m_dir.filePath(QStringLiteral("server")), settings,
                 QStringLiteral(KVL_BENCH_SOURCE_DIR "/db/schema.sql")});
    // The script has five minutes (300000 ms). If it fails, every field keeps its empty default.
    if (!start.waitForFinished(300000) || start.exitStatus() != QProcess::NormalExit ||
        start.exitCode() != 0)
        return;
    QSettings ini(settings, QSettings::IniFormat);
    m_host = ini.value(QStringLiteral("database/host")).toString();
    m_database = ini.value(QStringLiteral("database/database")).toString();
    m_adminUser = ini.value(QStringLiteral("database/user")).toString();
    m_adminPassword = ini.value(QStringLiteral("database/password")).toString();
    m_stationUser = ini.value(QStringLiteral("station/user")).toString();
    m_stationPassword = ini.value(QStringLiteral("station/password")).toString();
    if (kind == Kind::Single)
        m_ports << ini.value(QStringLiteral("database/port")).toString();
    // Ports are read as node1, node2 and so on up to the first missing key, so a gap ends the
    // list. Their order gives the node numbers that on() uses.
    for (int n = 1; kind == Kind::Cluster && ini.contains(QStringLiteral("node%1/port").arg(n));
         ++n)
        m_ports << ini.value(QStringLiteral("node%1/port").arg(n)).toString();
    m_running = !m_ports.isEmpty() && !m_stationUser.isEmpty();
}

StationServer::~StationServer()
{
    QProcess stop;
    stop.setStandardOutputFile(QProcess::nullDevice());
    stop.start(script(), {QStringLiteral("stop"), m_dir.filePath(QStringLiteral("server"))});
    stop.waitForFinished(120000);
}

kvl::MySqlParams StationServer::on(int node, const QString &user, const QString &password) const
{
    // QStringList::value gives an empty string for an index out of range, so a node below 1 or
    // above nodes() gets parameters with no port rather than a crash.
    return {m_host, user, password, m_database, m_ports.value(node - 1)};
}

kvl::MySqlParams StationServer::admin(int node) const
{
    return on(node, m_adminUser, m_adminPassword);
}

kvl::MySqlParams StationServer::station(int node) const
{
    return on(node, m_stationUser, m_stationPassword);
}
