#pragma once

#include "mysqlconnection.h"

#include <QStringList>
#include <QTemporaryDir>

// The database of a many-stations run: one private server, or a Galera cluster of three nodes,
// started with the project's dbserver script and the schema; stopped when the object goes.
class StationServer final
{
public:
    enum class Kind
    {
        Single,
        Cluster
    };

    explicit StationServer(Kind kind);
    ~StationServer();
    StationServer(const StationServer &) = delete;
    StationServer &operator=(const StationServer &) = delete;

    bool running() const { return m_running; }
    int nodes() const { return static_cast<int>(m_ports.size()); }
    // The administrative account and the station account on node n (1 on a single server).
    kvl::MySqlParams admin(int node = 1) const;
    kvl::MySqlParams station(int node = 1) const;

private:
    kvl::MySqlParams on(int node, const QString &user, const QString &password) const;

    QTemporaryDir m_dir;
    QString m_host, m_database, m_adminUser, m_adminPassword, m_stationUser, m_stationPassword;
    QStringList m_ports; // per node
    bool m_running = false;
};
