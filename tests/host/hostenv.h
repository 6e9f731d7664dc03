#pragma once

#include "testdb.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A program folder of its own for one test: the host's folders, .ini file and store live in it,
// and the store is written by the project's store writer against the fixture's server.
class HostEnv
{
public:
    HostEnv();
    ~HostEnv();
    HostEnv(const HostEnv &) = delete;
    HostEnv &operator=(const HostEnv &) = delete;

    QString folder() const; // ends with "/"
    QString path(const QString &relative) const;
    QString storePath() const { return path(QStringLiteral("System/cfgdesk.DAT")); }

    // The store, each value scrambled by the writer; settings are "option=value" for its named
    // options (server, user, password, database, port, unit-id).
    void writeStore(const QStringList &options) const;
    // A store holding every connection parameter of `db` and the organisation id.
    void writeStoreFor(const kvltest::DbSettings &db, qint64 organisation,
                       const QString &password = {}) const;
    void writeFile(const QString &relative, const QByteArray &bytes) const;
    QByteArray header(const QString &relative) const; // the first 16 bytes

    // Copies a fixture plug-in into DLL/ under `baseName`.
    void installPlugin(const QString &fixture, const QString &baseName) const;
    QStringList pluginCalls() const; // what the fixture plug-ins recorded, in order
    void clearPluginCalls() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
