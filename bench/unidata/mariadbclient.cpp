/*
 * Runs the mariadb command-line client against the server in MySqlParams, with the password in
 * MYSQL_PWD and never on the command line, option files ignored, utf8mb4, output thrown away. Both
 * calls return true only when the client ends within 120 s with exit code 0. runMariadbClient
 * feeds the given file as standard input for the client to read its statements from, without
 * --quick; runMariadbQuery passes one statement with -e and --quick.
 */
#include "mariadbclient.h"

#include <QProcess>
#include <QProcessEnvironment>

bool runMariadbClient(const kvl::MySqlParams &p, const QString &scriptFile)
{
    QProcess client;
    // The password travels in the environment, never on the command line.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), p.password);
    client.setProcessEnvironment(env);
    // The file's contents become the client's standard input.
    client.setStandardInputFile(scriptFile);
    client.setStandardOutputFile(QProcess::nullDevice());
    client.start(QStringLiteral("mariadb"),
                 {QStringLiteral("--no-defaults"), QStringLiteral("--batch"),
                  QStringLiteral("--default-character-set=utf8mb4"), QStringLiteral("-h"), p.server,
                  QStringLiteral("-P"), p.port, QStringLiteral("-u"), p.user, p.database});
    // A timeout returns false, and so does any nonzero exit.
    return client.waitForFinished(120000) && client.exitCode() == 0;
}

bool runMariadbQuery(const kvl::MySqlParams &p, const QString &sql)
{
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), p.password);
    client.setProcessEnvironment(env);
    client.setStandardOutputFile(QProcess::nullDevice());
    // With -e the statement is a single argument, so it needs no quoting for a shell; --quick
    // prints rows as they arrive instead of caching them.
    client.start(QStringLiteral("mariadb"),
                 {QStringLiteral("--no-defaults"), QStringLiteral("--batch"),
                  QStringLiteral("--quick"), QStringLiteral("--default-character-set=utf8mb4"),
                  QStringLiteral("-h"), p.server, QStringLiteral("-P"), p.port,
                  QStringLiteral("-u"), p.user, p.database, QStringLiteral("-e"), sql});
    return client.waitForFinished(120000) && client.exitCode() == 0;
}
