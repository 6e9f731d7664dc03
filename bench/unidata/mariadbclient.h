#pragma once

#include "mysqlconnection.h"

#include <QString>

// The baseline of the save benchmarks: the mariadb command-line client running a script file
// against the benchmark's server. True when the client ran it all.
bool runMariadbClient(const kvl::MySqlParams &params, const QString &scriptFile);
