#pragma once

#include "mysqlconnection.h"

#include <QString>

// Runs one statement through the mariadb command-line client (--batch --quick, output to
// /dev/null), the baseline the benchmarks measure their reads against. True when it ran.
bool runMariadbClient(const kvl::MySqlParams &p, const QString &sql);
