#pragma once

#include "hostenv.h"
#include "testdb.h"

#include "ADOConInterface.h"
#include "CommonInterface.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <memory>

class QUdpSocket;

// The host's start-up against a database of the fixture's server: a meet, a store, the three
// services in the start-up unit and a signed-on unit, as the main window finds them.
class ChatEnv
{
public:
    explicit ChatEnv(const QString &database);
    ~ChatEnv();
    ChatEnv(const ChatEnv &) = delete;
    ChatEnv &operator=(const ChatEnv &) = delete;

    kvltest::TestDb &sql() { return *m_sql; }
    // The start-up and a signed-on unit; again after a main window's close ended the services.
    bool start(const QString &unitName);
    void signOnAs(const QString &unitName);  // ComIF strings 6 and 12
    void setPortLemma(const QString &lemma); // the dictionary's chat port; null: no entry

private:
    kvltest::DbSettings m_db;
    std::unique_ptr<kvltest::TestDb> m_sql;
    std::unique_ptr<HostEnv> m_env;
    kvl::ComPtr<kvl::ComIF> m_com;
    kvl::ComPtr<kvl::ADODataIF> m_ado;
};

// A plain UDP socket standing in for a station that only listens.
class RawStation
{
public:
    RawStation(const QString &address, quint16 port);
    ~RawStation();
    RawStation(const RawStation &) = delete;
    RawStation &operator=(const RawStation &) = delete;

    bool bound() const;
    // The datagrams that arrive within the time given, until `count` have come.
    QList<QByteArray> receive(int count, int timeoutMs = 3000);

private:
    std::unique_ptr<QUdpSocket> m_socket;
};

// 127.B.third.fourth, B the second part of the station address the test run gave (0 without
// one), so test programs of two build trees never bind the same address.
QString treeAddress(int third, int fourth);

// One datagram from an unbound socket, as any program on the network may send.
void sendRaw(const QByteArray &bytes, const QString &address, quint16 port);
