/*
 * Builds the chat test environment. ChatEnv seeds a fresh database with one meet and its sign-up
 * row, and writes the host store for the organisation. It then runs the start-up services and
 * signs a unit on. RawStation and sendRaw receive and send plain UDP datagrams, and treeAddress
 * picks loopback addresses for each build tree. The constructor's seeding must come before start
 * runs the start-up.
 */
#include "chatenv.h"

#include "ADOConInterfaceRealization.h"
#include "CommonInterfaceRealization.h"
#include "UM_Common.h"
#include "UniIterfaceRealization.h"
#include "utf16text.h"

#include <QDeadlineTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace {
// Both inserts use Meet, which links the kvl_dqkvl row to its kvl_xx row.
constexpr qint64 Organisation = 41;
constexpr qint64 Meet = 5100;
} // namespace

ChatEnv::ChatEnv(const QString &database)
    : m_db(kvltest::TestDb::freshDatabase(database)),
      m_sql(std::make_unique<kvltest::TestDb>(m_db.database)), m_env(std::make_unique<HostEnv>())
{
    m_sql->exec(QStringLiteral("INSERT INTO kvl_dqkvl (FN_ID, FN_SYDW_ID, FN_KVL_ID, FC_KVL_MC) "
                               "VALUES (1, %1, %2, '全市中学生田径运动会')")
                    .arg(Organisation)
                    .arg(Meet));
    // Both date columns get the current date.
    m_sql->exec(QStringLiteral("INSERT INTO kvl_xx (FN_ID, FN_KVL_ID, FD_KVL_BMQSSJ, "
                               "FD_KVL_BMJSSJ) VALUES (1, %1, CURDATE(), CURDATE())")
                    .arg(Meet));
    m_env->writeStoreFor(m_db, Organisation);
}

ChatEnv::~ChatEnv()
{
    // Services are ended only if still live, since a main window's close may already have ended
    // them.
    if (kvl::G_ComIF)
        kvl::SystemExit(kvl::ExitMainClosed);
    kvl::FinalizeUnit();
}

bool ChatEnv::start(const QString &unitName)
{
    if (kvl::G_ComIF)
        kvl::SystemExit(kvl::ExitMainClosed);
    m_com = new kvl::TCommonData;
    m_ado = new kvl::TADOData;
    kvl::InitSystem(m_com.get(), m_ado.get(), new kvl::TUniData);
    m_com->SetIFOk(true);
    signOnAs(unitName);
    // Success needs the start-up not aborted and the uni interface set.
    return !kvl::G_StartupAborted && kvl::G_UniDataIF;
}

void ChatEnv::signOnAs(const QString &unitName)
{
    m_com->Setstring(kvl::u16(unitName), 6);
    m_com->Setstring(kvl::u16(unitName), 12);
}

void ChatEnv::setPortLemma(const QString &lemma)
{
    // Deleting first keeps at most one entry across repeated calls.
    m_sql->exec(QStringLiteral("DELETE FROM kvl_dict WHERE code = 'kvl_sys_cs@1'"));
    if (lemma.isNull())
        return;
    m_sql->exec(QStringLiteral("INSERT INTO kvl_dict (category, code, lemma, memo) VALUES "
                               "('系统参数', 'kvl_sys_cs@1', '%1', '聊天端口')")
                    .arg(lemma));
}

RawStation::RawStation(const QString &address, quint16 port)
    : m_socket(std::make_unique<QUdpSocket>())
{
    m_socket->bind(QHostAddress(address), port, QAbstractSocket::DontShareAddress);
}

RawStation::~RawStation() = default;

bool RawStation::bound() const
{
    return m_socket->state() == QAbstractSocket::BoundState;
}

QList<QByteArray> RawStation::receive(int count, int timeoutMs)
{
    QList<QByteArray> got;
    const QDeadlineTimer deadline(timeoutMs);
    // The inner loop drains every pending datagram, so more than `count` can be returned.
    while (got.size() < count && !deadline.hasExpired()) {
        if (!m_socket->hasPendingDatagrams() &&
            !m_socket->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            continue;
        while (m_socket->hasPendingDatagrams())
            got.append(m_socket->receiveDatagram().data());
    }
    return got;
}

void sendRaw(const QByteArray &bytes, const QString &address, quint16 port)
{
    // The socket is never bound explicitly; writeDatagram sends from an ephemeral port.
    QUdpSocket socket;
    socket.writeDatagram(bytes, QHostAddress(address), port);
}

QString treeAddress(int third, int fourth)
{
    // Read once: tests pin KVL_LOCAL_IP to the stations they start.
    static const quint32 tree =
        (QHostAddress(qEnvironmentVariable("KVL_LOCAL_IP")).toIPv4Address() >> 16) & 0xff;
    return QStringLiteral("127.%1.%2.%3").arg(tree).arg(third).arg(fourth);
}
