#pragma once

#include "mysqlconnection.h"

#include <QTemporaryDir>

// A private MariaDB server for one benchmark run, started with the project's dbserver script
// and the database schema; stopped when the object goes.
class BenchServer final
{
public:
    BenchServer();
    ~BenchServer();
    BenchServer(const BenchServer &) = delete;
    BenchServer &operator=(const BenchServer &) = delete;

    bool running() const { return m_running; }
    const kvl::MySqlParams &params() const { return m_params; }

private:
    QTemporaryDir m_dir;
    kvl::MySqlParams m_params;
    bool m_running = false;
};
