#pragma once

#include "mysqlconnection.h"

#include <QString>

// The baseline of the save benchmarks: the mariadb command-line client running a script file
// against the benchmark's server. True when the client ran it all.
bool runMariadbClient(const kvl::MySqlParams &params, const QString &scriptFile);

// The baseline of the read benchmarks: the client running one statement with --batch --quick,
// its rows to /dev/null. True when it ran.
bool runMariadbQuery(const kvl::MySqlParams &params, const QString &sql);
