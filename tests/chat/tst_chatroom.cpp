/*
 * Drives TF_UDP_ChatRoom objects directly, each entered under a loopback address of its own,
 * against the fixture's database. The tests check presence rows, the user and group lists, sending
 * and receiving, size limits, error dialogs, widths and log capacity. enter() sets KVL_LOCAL_IP
 * and signs on before it builds the room, so each room takes the address it was given; rooms live
 * in m_rooms until cleanup. init empties kvl_mesuser and resets the port entry to Port, so every
 * test starts with nobody on line and the same port. RawStation sockets and sendRaw or burst play
 * stations that only listen or only send, and ScriptedDialogs records message boxes in place of
 * showing them.
 */
#include "U_UDP_ChatRoom.h"
#include "chatdatagram.h"
#include "chatenv.h"
#include "chatlog.h"
#include "chatsql.h"
#include "dialogs.h"
#include "lookupcombobox.h"
#include "sqlquote.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTest>
#include <QUdpSocket>

#include <memory>

using namespace kvl;

namespace {

// Every room listens on this port unless a test changes the dictionary entry, and the RawStation
// listeners bind it too.
constexpr quint16 Port = 5071;
const QString First = QStringLiteral("江城市第一中学");
const QString Second = QStringLiteral("江城市第二中学");

// Stations of this test, in the build tree's own loopback range.
QString at(int n)
{
    // The first argument stays fixed, so n alone tells this test's stations apart.
    return treeAddress(200, n);
}

QString id(const QString &address)
{
    // The id is the dotted address with its dots removed, the same value addStation writes into
    // FN_ID; two addresses can give one id, as clashingIdsBothOnLine shows.
    return QString(address).remove('.');
}

} // namespace

// Two rooms in one process, each on a loopback address of its own, against the fixture's
// server; plain sockets stand in for stations that only listen.
class ChatRoomTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void enterRoom_data();
    void enterRoom();
    void portThatCannotBeReadKeepsTheChatOff();
    void panelCaptions();
    void onlineTwiceLeavesOneRow();
    void groupFiltering_data();
    void groupFiltering();
    void groupChoicesKeepTheBoxText();
    void sendToOneself();
    void sendToAnother();
    void addresseeGone_data();
    void addresseeGone();
    void groupSendToThree();
    void groupSendToNobody();
    void exactBytesOfOneLine();
    void oversizedMessage_data();
    void oversizedMessage();
    void malformedAndEmptyDatagrams();
    void clashingIdsBothOnLine();
    void clearTouchesOnlyTheLog();
    void groupBoxHoldsWhatTheColumnHolds();
    void longTextsKeepTheUsualWidth_data();
    void longTextsKeepTheUsualWidth();
    void failedPresenceStatementSaysSo_data();
    void failedPresenceStatementSaysSo();
    void failedUsersReadKeepsTheList_data();
    void failedUsersReadKeepsTheList();
    void burstOf2000AllArrive();
    void logKeepsTheLastMessages();

private:
    TF_UDP_ChatRoom *enter(const QString &address, const QString &name);
    static QPushButton *button(TF_UDP_ChatRoom *room, const char *name);
    static QPlainTextEdit *memo(TF_UDP_ChatRoom *room, const char *name);
    static QComboBox *groupBox(TF_UDP_ChatRoom *room);
    static LookupComboBox *users(TF_UDP_ChatRoom *room);
    static QStringList listed(TF_UDP_ChatRoom *room);
    static void choose(TF_UDP_ChatRoom *room, const QString &name);
    static void type(TF_UDP_ChatRoom *room, const QString &text);
    void addStation(const QString &address, const QString &group, const QString &name,
                    quint16 port = Port);

    std::unique_ptr<ChatEnv> m_env;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::vector<std::unique_ptr<TF_UDP_ChatRoom>> m_rooms;
};

void ChatRoomTest::initTestCase()
{
    QVERIFY(QHostAddress(at(1)).isLoopback()); // the range is read before any room pins its own
    m_env = std::make_unique<ChatEnv>(QStringLiteral("chat_room"));
    // The fixture is started once for the whole case, so per-test state is reset in init.
    QVERIFY(m_env->start(First));
}

void ChatRoomTest::init()
{
    // Emptying the presence table and restoring the port entry undoes what the previous test
    // wrote, including the entries enterRoom and the failure tests change.
    m_env->sql().exec(QStringLiteral("DELETE FROM kvl_mesuser"));
    m_env->setPortLemma(QString::number(Port));
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void ChatRoomTest::cleanup()
{
    // Clearing m_rooms destroys every room entered in this test, so the next test starts with no
    // room from the last one.
    m_rooms.clear();
    m_dialogs.reset();
}

void ChatRoomTest::cleanupTestCase()
{
    m_env.reset();
}

TF_UDP_ChatRoom *ChatRoomTest::enter(const QString &address, const QString &name)
{
    // This must be set before the room is built and entered, because the room takes its station
    // address from it; it stays set until the next enter.
    qputenv("KVL_LOCAL_IP", address.toUtf8());
    m_env->signOnAs(name);
    m_rooms.push_back(std::make_unique<TF_UDP_ChatRoom>());
    // The room is owned by m_rooms and only a raw pointer goes back, so callers must not delete
    // it.
    m_rooms.back()->EnterRoom();
    return m_rooms.back().get();
}

QPushButton *ChatRoomTest::button(TF_UDP_ChatRoom *room, const char *name)
{
    return room->findChild<QPushButton *>(QLatin1String(name));
}

QPlainTextEdit *ChatRoomTest::memo(TF_UDP_ChatRoom *room, const char *name)
{
    return room->findChild<QPlainTextEdit *>(QLatin1String(name));
}

QComboBox *ChatRoomTest::groupBox(TF_UDP_ChatRoom *room)
{
    return room->findChild<QComboBox *>(QStringLiteral("MXMZ_ComboBox"));
}

LookupComboBox *ChatRoomTest::users(TF_UDP_ChatRoom *room)
{
    return room->findChild<LookupComboBox *>(QStringLiteral("MXMZ_ComboBox2"));
}

QStringList ChatRoomTest::listed(TF_UDP_ChatRoom *room)
{
    QStringList names;
    // The names are sorted so comparisons do not depend on the order of the list.
    for (int i = 0; i < users(room)->count(); ++i)
        names << users(room)->itemText(i);
    names.sort();
    return names;
}

void ChatRoomTest::choose(TF_UDP_ChatRoom *room, const QString &name)
{
    // findText gives -1 for a name that is not listed, and setCurrentIndex(-1) leaves nothing
    // chosen.
    users(room)->setCurrentIndex(users(room)->findText(name));
}

void ChatRoomTest::type(TF_UDP_ChatRoom *room, const QString &text)
{
    // MXX_cxMemo2 is the box the tests type into; mXX_Memo1 is the log that received messages and
    // echoes land in.
    memo(room, "MXX_cxMemo2")->setPlainText(text);
}

void ChatRoomTest::addStation(const QString &address, const QString &group, const QString &name,
                              quint16 port)
{
    // Writes a presence row straight into the table, with FN_ID computed as id() does; the values
    // are pasted between quotes as they stand, so test data must hold no single quote.
    m_env->sql().exec(QStringLiteral("INSERT INTO kvl_mesuser (FN_ID,FC_Group,FC_Name,FC_IP,"
                                     "FN_Port) VALUES (%1,'%2','%3','%4',%5)")
                          .arg(QString(address).remove('.'), group, name, address)
                          .arg(port));
}

void ChatRoomTest::enterRoom_data()
{
    QTest::addColumn<QString>("lemma"); // null: no dictionary entry
    QTest::addColumn<QString>("portText");
    QTest::addColumn<int>("port");
    // With a null lemma the dictionary has no entry, and the room must fall back to 5050.
    QTest::newRow("no entry: 5050") << QString() << "5050" << 5050;
    QTest::newRow("the dictionary's port") << "5072"
                                           << "5072" << 5072;
    // portText keeps the blanks, while the port actually bound and stored is the trimmed number.
    QTest::newRow("blanks around it") << " 5073 "
                                      << " 5073 " << 5073;
}

void ChatRoomTest::enterRoom()
{
    QFETCH(QString, lemma);
    QFETCH(QString, portText);
    QFETCH(int, port);
    m_env->setPortLemma(lemma);
    TF_UDP_ChatRoom *room = enter(at(23), First);
    QVERIFY(room->chatOn());
    QCOMPARE(room->portText(), portText);
    QVERIFY(m_dialogs->shown.isEmpty());
    QVERIFY(button(room, "MXX_SX_Button")->isEnabled());
    QVERIFY(!button(room, "MXX_XX_Button")->isEnabled());

    // The listener is bound to the station's address and that port.
    sendRaw("ping", at(23), quint16(port));
    QTRY_COMPARE(memo(room, "mXX_Memo1")->toPlainText(), QStringLiteral("ping"));

    // Going on line must store that same port in the presence row.
    button(room, "MXX_SX_Button")->click();
    QCOMPARE(m_env->sql().scalar(QStringLiteral("SELECT FN_Port FROM kvl_mesuser")).value_or(""),
             QString::number(port));
}

// A dictionary that cannot be read is not one without the port's entry: the chat stays off
// and says why, rather than listen on 5050 where the other stations may not send.
void ChatRoomTest::portThatCannotBeReadKeepsTheChatOff()
{
    // Renaming the dictionary makes the port query fail, rather than return no row; the scope
    // guard renames it back even when a QCOMPARE returns early.
    m_env->sql().exec(QStringLiteral("RENAME TABLE kvl_dict TO kvl_dict_away"));
    const auto restore = qScopeGuard(
        [this] { m_env->sql().exec(QStringLiteral("RENAME TABLE kvl_dict_away TO kvl_dict")); });
    TF_UDP_ChatRoom *room = enter(at(27), First);
    QVERIFY(!room->chatOn());
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("聊天端口查询失败，局域网聊天未启用。")});
    QVERIFY(!button(room, "MXX_SX_Button")->isEnabled());
}

void ChatRoomTest::panelCaptions()
{
    TF_UDP_ChatRoom *room = enter(at(23), First);
    const QList<std::pair<const char *, QString>> captions = {{"MXX_SX_Button", "上线"},
                                                              {"MXX_XX_Button", "下线"},
                                                              {"qksx_Button", "清空"},
                                                              {"MXX_QFButton", "群发"},
                                                              {"MXX_DFButton", "单发"}};
    for (const auto &[name, caption] : captions)
        QCOMPARE(button(room, name)->text(), caption);
    QStringList labels;
    // The expected list fixes both the labels' texts and their order as findChildren returns them.
    for (const QLabel *l : room->findChildren<QLabel *>())
        labels << l->text();
    QCOMPARE(labels, (QStringList{"项目组", "人   员"}));
    QVERIFY(groupBox(room)->isEditable());
    QVERIFY(memo(room, "mXX_Memo1")->isReadOnly());
    QVERIFY(!memo(room, "MXX_cxMemo2")->isReadOnly());

    // The user list: name and id side by side, no header.
    addStation(at(31), QString(), QStringLiteral("甲"));
    room->RefreshRoom(2);
    const QAbstractItemModel *model = users(room)->model();
    QCOMPARE(model->columnCount(), 2);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("甲"));
    QCOMPARE(model->index(0, 1).data().toString(), id(at(31)));
    // The model still carries the column caption even though the list shows no header.
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("用户名"));
}

void ChatRoomTest::onlineTwiceLeavesOneRow()
{
    TF_UDP_ChatRoom *room = enter(at(24), First);
    // The blanks around the group must be trimmed before the row is written, as the expected row
    // shows.
    groupBox(room)->setEditText(QStringLiteral("  田径组 "));
    button(room, "MXX_SX_Button")->click();
    QVERIFY(!button(room, "MXX_SX_Button")->isEnabled());
    QVERIFY(button(room, "MXX_XX_Button")->isEnabled());
    button(room, "MXX_SX_Button")->click(); // as a second click would, were it enabled
    const std::vector<kvltest::Row> rows = m_env->sql().query(
        QStringLiteral("SELECT FN_ID, FC_Group, FC_Name, FC_IP, FN_Port FROM kvl_mesuser"));
    QCOMPARE(rows.size(), size_t(1));
    // The row holds the id, the trimmed group, the signed-on name, the address and the port, all
    // compared as text.
    const kvltest::Row expected = {id(at(24)), QStringLiteral("田径组"), First, at(24),
                                   QString::number(Port)};
    QCOMPARE(rows[0], expected);
    QCOMPARE(listed(room), QStringList{First});

    // Going off line deletes the row and empties the list, and the two buttons swap back.
    button(room, "MXX_XX_Button")->click();
    QCOMPARE(m_env->sql().count(QStringLiteral("SELECT COUNT(*) FROM kvl_mesuser")), 0);
    QVERIFY(button(room, "MXX_SX_Button")->isEnabled());
    QVERIFY(!button(room, "MXX_XX_Button")->isEnabled());
    QVERIFY(listed(room).isEmpty());
}

void ChatRoomTest::groupFiltering_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("expected");
    // The list takes rows whose trimmed group equals the trimmed box text, plus the rows with an
    // empty group, so 乙, who has none, appears in every row.
    QTest::newRow("no group: only those without one") << "" << QStringList{"乙"};
    QTest::newRow("a group and those without one") << "田径" << QStringList{"乙", "甲"};
    QTest::newRow("the box's text trimmed") << "  田径 " << QStringList{"乙", "甲"};
    QTest::newRow("another group") << "球类" << QStringList{"丙", "乙"};
    QTest::newRow("a group nobody is in") << "棋牌" << QStringList{"乙"};
    // The quote must be escaped, so the added condition stays inside the literal and only the
    // ungrouped station remains.
    QTest::newRow("a quote cannot widen the list") << "x' or '1'='1" << QStringList{"乙"};
}

void ChatRoomTest::groupFiltering()
{
    QFETCH(QString, group);
    QFETCH(QStringList, expected);
    addStation(at(31), QStringLiteral("田径"), QStringLiteral("甲"));
    addStation(at(32), QString(), QStringLiteral("乙"));
    addStation(at(33), QStringLiteral("球类"), QStringLiteral("丙"));
    TF_UDP_ChatRoom *room = enter(at(25), First);
    groupBox(room)->setEditText(group);
    room->RefreshRoom(2);
    expected.sort();
    QCOMPARE(listed(room), expected);
    // lastStatement must be exactly the users query with the trimmed group passed through
    // sql::quote.
    QCOMPARE(room->lastStatement(),
             QStringLiteral("SELECT * FROM KVL_MesUser WHERE TRIM(FC_Group)=") +
                 sql::quote(group.trimmed()) + QStringLiteral(" or TRIM(FC_Group)=''"));
}

void ChatRoomTest::groupChoicesKeepTheBoxText()
{
    addStation(at(31), QStringLiteral("田径"), QStringLiteral("甲"));
    addStation(at(33), QStringLiteral("球类"), QStringLiteral("丙"));
    TF_UDP_ChatRoom *room = enter(at(25), First);
    // RefreshRoom(1) refills the group choices from the table; a typed group that is not among
    // them must stay as the box's text and must not be added as a choice.
    groupBox(room)->setEditText(QStringLiteral("新组"));
    room->RefreshRoom(1);
    QCOMPARE(groupBox(room)->currentText(), QStringLiteral("新组"));
    QStringList choices;
    for (int i = 0; i < groupBox(room)->count(); ++i)
        choices << groupBox(room)->itemText(i);
    choices.sort();
    QCOMPARE(choices, (QStringList{"球类", "田径"}));
}

void ChatRoomTest::sendToOneself()
{
    TF_UDP_ChatRoom *room = enter(at(26), First);
    button(room, "MXX_SX_Button")->click();
    choose(room, First);
    QCOMPARE(room->chosenName(), First);
    QCOMPARE(room->chosenId(), id(at(26)));
    type(room, QStringLiteral("hi"));
    // The send to oneself must arrive once, and the input box is emptied after a send.
    button(room, "MXX_DFButton")->click();
    QVERIFY(memo(room, "MXX_cxMemo2")->toPlainText().isEmpty());
    // The expected log is the payload with its line breaks normalized by logText.
    const QString once = chat::logText(chat::chatPayload(First, QStringLiteral("hi")));
    QTRY_COMPARE(memo(room, "mXX_Memo1")->toPlainText(), once);
    QTest::qWait(200); // no echo comes after it either
    QCOMPARE(memo(room, "mXX_Memo1")->toPlainText(), once);
}

void ChatRoomTest::sendToAnother()
{
    TF_UDP_ChatRoom *a = enter(at(21), First);
    TF_UDP_ChatRoom *b = enter(at(22), Second);
    button(a, "MXX_SX_Button")->click();
    button(b, "MXX_SX_Button")->click();
    // a reads the list only after both are on line, so both names are listed.
    a->RefreshRoom(2);
    QCOMPARE(listed(a), (QStringList{First, Second}));
    choose(a, Second);
    type(a, QStringLiteral("你好\n下午三点检录"));
    button(a, "MXX_DFButton")->click();
    const QString payload = chat::chatPayload(Second, QStringLiteral("你好\n下午三点检录"));
    // The payload's header carries the addressee's name, here Second, and b's log must hold
    // exactly its logText.
    QTRY_COMPARE(memo(b, "mXX_Memo1")->toPlainText(), chat::logText(payload));
    // The sender's own log holds the echo, the receiver's nothing else.
    QCOMPARE(memo(a, "mXX_Memo1")->toPlainText(),
             QStringLiteral("\n江城市第二中学：\n你好\n下午三点检录"));
    // The echo on a's side differs from the received text: it has no final line break.
    QVERIFY(memo(a, "MXX_cxMemo2")->toPlainText().isEmpty());

    // And back: the second station answers the first.
    choose(b, First);
    type(b, QStringLiteral("收到"));
    button(b, "MXX_DFButton")->click();
    // Only the ending is checked, because a's log already holds its own echo.
    QTRY_VERIFY(memo(a, "mXX_Memo1")->toPlainText().endsWith(QStringLiteral("收到\n")));
}

void ChatRoomTest::addresseeGone_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::newRow("the chosen user went off line") << true;
    QTest::newRow("nobody chosen") << false;
}

void ChatRoomTest::addresseeGone()
{
    QFETCH(bool, chosen);
    TF_UDP_ChatRoom *a = enter(at(21), First);
    TF_UDP_ChatRoom *b = enter(at(22), Second);
    button(b, "MXX_SX_Button")->click();
    a->RefreshRoom(2);
    if (chosen)
        choose(a, Second);
    // b goes off line after a read the list, so a either still offers b or has nobody chosen; in
    // both cases the send must stop at the warning.
    button(b, "MXX_XX_Button")->click();
    type(a, QStringLiteral("还在吗"));
    button(a, "MXX_DFButton")->click();
    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(m_dialogs->shown[0].caption, QStringLiteral("提示"));
    QCOMPARE(m_dialogs->shown[0].text, QStringLiteral("该用户已下线！"));
    QCOMPARE(m_dialogs->shown[0].icon, Dialogs::Icon::Warning);
    // The draft stays in the input box, a logs no echo, and b receives nothing.
    QCOMPARE(memo(a, "MXX_cxMemo2")->toPlainText(), QStringLiteral("还在吗"));
    QVERIFY(memo(a, "mXX_Memo1")->toPlainText().isEmpty());
    QTest::qWait(200);
    QVERIFY(memo(b, "mXX_Memo1")->toPlainText().isEmpty());
}

void ChatRoomTest::groupSendToThree()
{
    const QStringList names = {"甲", "乙", "丙"};
    std::vector<std::unique_ptr<RawStation>> stations;
    // Three listening sockets in one group play the stations; at(49) has no socket and only adds a
    // row outside that group.
    for (int i = 0; i < 3; ++i) {
        const QString address = at(41 + i);
        stations.push_back(std::make_unique<RawStation>(address, Port));
        QVERIFY(stations.back()->bound());
        addStation(address, QStringLiteral("田径"), names[i]);
    }
    addStation(at(49), QStringLiteral("球类"), QStringLiteral("丁"));
    TF_UDP_ChatRoom *room = enter(at(27), First);
    groupBox(room)->setEditText(QStringLiteral("田径"));
    type(room, QStringLiteral("集合"));
    // The room never went on line and nobody is chosen; the group send uses the group typed in the
    // box.
    button(room, "MXX_QFButton")->click();
    QVERIFY(memo(room, "MXX_cxMemo2")->toPlainText().isEmpty());
    for (int i = 0; i < 3; ++i) {
        // Asking for up to two datagrams within a second and getting exactly one shows that each
        // station got a single copy, addressed with its own name.
        const QList<QByteArray> got = stations[size_t(i)]->receive(2, 1000);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0], chat::encodePayload(chat::chatPayload(names[i], QStringLiteral("集合"))));
    }
    QVERIFY(memo(room, "mXX_Memo1")->toPlainText().isEmpty()); // no echo
}

void ChatRoomTest::groupSendToNobody()
{
    addStation(at(49), QStringLiteral("球类"), QStringLiteral("丁"));
    TF_UDP_ChatRoom *room = enter(at(27), First);
    groupBox(room)->setEditText(QStringLiteral("田径"));
    type(room, QStringLiteral("有人吗"));
    // With no station in the group, the send leaves the draft in place and shows no warning.
    button(room, "MXX_QFButton")->click();
    QCOMPARE(memo(room, "MXX_cxMemo2")->toPlainText(), QStringLiteral("有人吗"));
    QVERIFY(m_dialogs->shown.isEmpty());
}

void ChatRoomTest::exactBytesOfOneLine()
{
    RawStation station(at(44), Port);
    QVERIFY(station.bound());
    addStation(at(44), QString(), QStringLiteral("A"));
    TF_UDP_ChatRoom *room = enter(at(28), First);
    room->RefreshRoom(2);
    choose(room, QStringLiteral("A"));
    type(room, QStringLiteral("hi"));
    button(room, "MXX_DFButton")->click();
    // These bytes match the one-line case of the datagram table for name A and text hi.
    const QList<QByteArray> got = station.receive(1);
    QCOMPARE(got, QList<QByteArray>{QByteArray("\r\nA\xEF\xBC\x9A\r\nhi\r\n")});
}

void ChatRoomTest::oversizedMessage_data()
{
    QTest::addColumn<int>("extra"); // bytes beyond what one datagram carries
    QTest::addColumn<bool>("sent");
    QTest::newRow("exactly one datagram") << 0 << true;
    QTest::newRow("one byte more") << 1 << false;
}

void ChatRoomTest::oversizedMessage()
{
    QFETCH(int, extra);
    QFETCH(bool, sent);
    RawStation station(at(45), Port);
    addStation(at(45), QString(), QStringLiteral("A"));
    TF_UDP_ChatRoom *room = enter(at(29), First);
    room->RefreshRoom(2);
    choose(room, QStringLiteral("A"));
    const qsizetype header = chat::chatPayload(QStringLiteral("A"), QString()).toUtf8().size();
    // With extra 0 the payload is exactly MaxPayloadBytes, the same arithmetic as the datagram
    // size test; with extra 1 it is one byte over.
    const QString text(chat::MaxPayloadBytes - header - 2 + extra, u'x');
    // Both the single and the group send are tried with one text; A has no group and the box is
    // empty, so the group send also reaches A.
    for (const char *send : {"MXX_DFButton", "MXX_QFButton"}) {
        // The recorder is cleared for each button, so the dialog count belongs to this send alone.
        m_dialogs->clear();
        type(room, text);
        button(room, send)->click();
        // A short wait is enough where nothing should arrive.
        const QList<QByteArray> got = station.receive(1, sent ? 3000 : 300);
        QCOMPARE(got.size(), sent ? 1 : 0);
        if (sent) {
            QCOMPARE(got[0].size(), chat::MaxPayloadBytes);
            QVERIFY(m_dialogs->shown.isEmpty());
            continue;
        }
        QCOMPARE(memo(room, "MXX_cxMemo2")->toPlainText(), text); // kept, not cut
        QCOMPARE(m_dialogs->shown.size(), 1);
        // The warning must state the limit as 65507.
        QVERIFY(m_dialogs->shown[0].text.contains(QStringLiteral("65507")));
        QVERIFY(memo(room, "mXX_Memo1")->toPlainText().isEmpty()); // no echo either
    }
}

void ChatRoomTest::malformedAndEmptyDatagrams()
{
    TF_UDP_ChatRoom *room = enter(at(30), First);
    // An invalid datagram, an empty one and a plain one are sent in that order: each invalid byte
    // must become one U+FFFD, and the empty one must add nothing to the log.
    sendRaw(QByteArray("\xFF\xFE"
                       "abc",
                       5),
            at(30), Port);
    sendRaw(QByteArray(), at(30), Port);
    sendRaw(QByteArray("end"), at(30), Port);
    // Entries in the log are joined by a line break, as this expected text shows.
    const QString expected = QStringLiteral("\uFFFD\uFFFDabc\nend");
    QTRY_COMPARE(memo(room, "mXX_Memo1")->toPlainText(), expected);
    // Waiting again checks that nothing turns up later, such as an entry for the empty datagram.
    QTest::qWait(200);
    QCOMPARE(memo(room, "mXX_Memo1")->toPlainText(), expected);
}

void ChatRoomTest::clashingIdsBothOnLine()
{
    // 127.B.1.11 and 127.B.11.1 run together to the same id, as 127.0.1.11 and 127.0.11.1 do.
    const QString first = treeAddress(1, 11), second = treeAddress(11, 1);
    QCOMPARE(id(first), id(second));
    TF_UDP_ChatRoom *a = enter(first, First);
    TF_UDP_ChatRoom *b = enter(second, Second);
    QVERIFY(a->chatOn() && b->chatOn());
    button(a, "MXX_SX_Button")->click();
    button(b, "MXX_SX_Button")->click();
    const QString rows =
        QStringLiteral("SELECT COUNT(*) FROM kvl_mesuser WHERE FN_ID = ") + id(first);
    // Both rows share one FN_ID, and both must exist at once.
    QCOMPARE(m_env->sql().count(rows), 2);
    button(a, "MXX_SX_Button")->click(); // again: the other's row stays
    QCOMPARE(m_env->sql().count(rows), 2);

    a->RefreshRoom(2);
    choose(a, Second);
    type(a, QStringLiteral("同号"));
    button(a, "MXX_DFButton")->click();
    QTRY_VERIFY(memo(b, "mXX_Memo1")->toPlainText().contains(QStringLiteral("同号")));
    // a's log holds only the echo, so the message reached b and not a, which has the same id.
    QCOMPARE(memo(a, "mXX_Memo1")->toPlainText(), QStringLiteral("\n江城市第二中学：\n同号"));

    button(a, "MXX_XX_Button")->click();
    // Going off line removes only a's row: the address left is b's.
    QCOMPARE(m_env->sql()
                 .scalar(QStringLiteral("SELECT GROUP_CONCAT(FC_IP) FROM kvl_mesuser"))
                 .value_or(""),
             second);
}

void ChatRoomTest::clearTouchesOnlyTheLog()
{
    TF_UDP_ChatRoom *room = enter(at(30), First);
    sendRaw("old", at(30), Port);
    QTRY_COMPARE(memo(room, "mXX_Memo1")->toPlainText(), QStringLiteral("old"));
    type(room, QStringLiteral("draft"));
    // Clearing empties the log only; the draft in the input box is kept.
    button(room, "qksx_Button")->click();
    QVERIFY(memo(room, "mXX_Memo1")->toPlainText().isEmpty());
    QCOMPARE(memo(room, "MXX_cxMemo2")->toPlainText(), QStringLiteral("draft"));
}

namespace {

// Sends each datagram as fast as the socket takes them, from one sender.
void burst(const QList<QByteArray> &datagrams, const QString &address, quint16 port)
{
    QUdpSocket sender;
    for (const QByteArray &d : datagrams) {
        // A failed write is retried with the same datagram, so the receiver's count can be
        // compared with the number sent.
        while (sender.writeDatagram(d, QHostAddress(address), port) < 0)
            QThread::yieldCurrentThread(); // the socket's send buffer is full for a moment
    }
}

} // namespace

void ChatRoomTest::groupBoxHoldsWhatTheColumnHolds()
{
    // The box's limit must equal the column's declared length, read from information_schema for
    // the current database.
    QCOMPARE(m_env->sql().count(QStringLiteral(
                 "SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS WHERE "
                 "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'kvl_mesuser' AND COLUMN_NAME = "
                 "'FC_Group'")),
             qint64(chat::GroupLength));
    TF_UDP_ChatRoom *room = enter(at(24), First);
    room->show();
    const QString typed(chat::GroupLength + 20, u'组');
    for (const QChar c : typed) // typed as the keyboard types it, one character at a time
        QTest::sendKeyEvent(QTest::Click, groupBox(room)->lineEdit(), Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
    // Only the first GroupLength characters are taken; the other 20 keystrokes are dropped.
    QCOMPARE(groupBox(room)->currentText(), typed.left(chat::GroupLength));
    button(room, "MXX_SX_Button")->click();
    QVERIFY(m_dialogs->shown.isEmpty());
    QCOMPARE(m_env->sql().scalar(QStringLiteral("SELECT FC_Group FROM kvl_mesuser")).value_or(""),
             typed.left(chat::GroupLength));
    QCOMPARE(listed(room), QStringList{First}); // seen by the group, itself included
    QVERIFY(button(room, "MXX_XX_Button")->isEnabled());
}

void ChatRoomTest::longTextsKeepTheUsualWidth_data()
{
    QTest::addColumn<bool>("longGroup"); // else a long unit name
    QTest::newRow("a group of 100 characters") << true;
    QTest::newRow("a unit name of 100 characters") << false;
}

// The main window opens the chat panel 308 pixels wide, and the splitter lets it go no
// narrower than the room's minimum: one long text in the presence table must not widen that
// on every station.
void ChatRoomTest::longTextsKeepTheUsualWidth()
{
    QFETCH(bool, longGroup);
    addStation(at(51), QString(), Second);
    TF_UDP_ChatRoom *usual = enter(at(52), First);
    // The usual width comes from a room entered while the table holds only short texts.
    const int usualWidth = usual->minimumSizeHint().width();
    QVERIFY2(usualWidth <= 308, qPrintable(QString::number(usualWidth)));

    // Repeating the phrase and cutting it to exactly GroupLength characters makes a text that
    // still fits the column.
    const QString text =
        QStringLiteral("全市中学生田径运动会第三项目组").repeated(7).left(chat::GroupLength);
    QCOMPARE(text.size(), chat::GroupLength);
    // The long text goes either into a new station's group, under the name Second, or into its
    // name, with no group.
    addStation(at(53), longGroup ? text : QString(), longGroup ? Second : text);
    TF_UDP_ChatRoom *room = enter(at(54), First);
    room->resize(308, 600);
    room->show();
    QVERIFY(QTest::qWaitForWindowExposed(room));
    QCOMPARE(room->minimumSizeHint().width(), usualWidth);
    // The group box is tested for a long group, the user box for a long name.
    QComboBox *box = longGroup ? static_cast<QComboBox *>(groupBox(room)) : users(room);
    const int choice = box->findText(text);
    QVERIFY(choice >= 0);
    // The box must stay narrower than the text, so the text is cut rather than the box grown.
    QVERIFY(box->width() < QFontMetrics(box->font()).horizontalAdvance(text));

    if (longGroup) {
        // The list no wider than the box: the whole text is at hand in the tooltip. (The
        // list of users is a table that shows its two columns whole.)
        box->showPopup();
        QWidget *popup = box->view()->window();
        QTRY_VERIFY(popup->isVisible());
        QVERIFY2(popup->width() <= box->width(), qPrintable(QString::number(popup->width())));
        QCOMPARE(box->view()->textElideMode(), Qt::ElideRight);
        box->hidePopup();
    }

    // Choosing the long item must leave the room's minimum width unchanged and put the whole text
    // in the box's tooltip.
    box->setCurrentIndex(choice);
    QCOMPARE(box->currentText(), text);
    QCOMPARE(box->toolTip(), text);
    QCOMPARE(room->minimumSizeHint().width(), usualWidth);
    if (!longGroup) {
        QCOMPARE(room->chosenName(), text);
        return;
    }
    QCOMPARE(box->itemData(choice, Qt::ToolTipRole).toString(), text);
    QCOMPARE(box->lineEdit()->cursorPosition(), 0); // the box shows the group's start
    button(room, "MXX_SX_Button")->click();
    QVERIFY(m_dialogs->shown.isEmpty());
    QCOMPARE(m_env->sql().count(QStringLiteral("SELECT COUNT(*) FROM kvl_mesuser WHERE FN_ID=%1 "
                                               "AND FC_Group='%2'")
                                    .arg(id(at(54)), text)),
             qint64(1));
    // On line with the long group, the room lists itself, the ungrouped Second and the grouped
    // Second.
    QCOMPARE(listed(room), QStringList({First, Second, Second}));
}

void ChatRoomTest::failedPresenceStatementSaysSo_data()
{
    QTest::addColumn<QString>("press");
    QTest::addColumn<QString>("breaks"); // "name": too long for its column; "table": gone
    QTest::addColumn<QString>("says");
    QTest::newRow("上线, the row cannot be written") << "上线"
                                                     << "name"
                                                     << "上线失败：本站没能写进在线名单";
    QTest::newRow("上线, the table is gone") << "上线"
                                             << "table"
                                             << "上线失败：本站没能写进在线名单";
    QTest::newRow("下线, the table is gone") << "下线"
                                             << "table"
                                             << "下线失败：本站没能从在线名单中删去";
}

void ChatRoomTest::failedPresenceStatementSaysSo()
{
    QFETCH(QString, press);
    QFETCH(QString, breaks);
    QFETCH(QString, says);
    // The 101-character name is the one meant to be too long for its column.
    const QString name = breaks == QLatin1String("name") ? QString(101, u'长') : First;
    TF_UDP_ChatRoom *room = enter(at(24), name);
    // To test going off line the room must first be on line, and that step must show no dialog.
    if (press == QStringLiteral("下线")) {
        button(room, "MXX_SX_Button")->click();
        QVERIFY(m_dialogs->shown.isEmpty());
    }
    const bool online = press == QStringLiteral("下线");
    // The table is renamed only after the room is on line, so only the statement under test fails.
    if (breaks == QLatin1String("table"))
        m_env->sql().exec(QStringLiteral("RENAME TABLE kvl_mesuser TO kvl_mesuser_away"));
    // The guard renames the table back even if a check returns early.
    const auto restore = qScopeGuard([&] {
        if (breaks == QLatin1String("table"))
            m_env->sql().exec(QStringLiteral("RENAME TABLE kvl_mesuser_away TO kvl_mesuser"));
    });
    button(room, online ? "MXX_XX_Button" : "MXX_SX_Button")->click();
    QCOMPARE(m_dialogs->shown.size(), 1);
    QVERIFY2(m_dialogs->shown[0].text.startsWith(says), qPrintable(m_dialogs->shown[0].text));
    QCOMPARE(m_dialogs->shown[0].caption, QStringLiteral("提示"));
    // The buttons as they were.
    QCOMPARE(button(room, "MXX_SX_Button")->isEnabled(), !online);
    QCOMPARE(button(room, "MXX_XX_Button")->isEnabled(), online);
}

void ChatRoomTest::failedUsersReadKeepsTheList_data()
{
    QTest::addColumn<bool>("afterColumns"); // false: the table gone, the query fails at once
    QTest::newRow("the query fails") << false;
    QTest::newRow("the server breaks the list off after its columns") << true;
}

void ChatRoomTest::failedUsersReadKeepsTheList()
{
    QFETCH(bool, afterColumns);
    addStation(at(31), QString(), QStringLiteral("甲"));
    addStation(at(32), QString(), QStringLiteral("乙"));
    TF_UDP_ChatRoom *room = enter(at(26), First);
    // Both stations are listed on entering, before anything breaks.
    QCOMPARE(listed(room), QStringList({QStringLiteral("乙"), QStringLiteral("甲")}));
    kvltest::TestDb &db = m_env->sql();
    db.exec(QStringLiteral("RENAME TABLE kvl_mesuser TO kvl_mesuser_away"));
    // The view takes the table's name while the table is away, so it and the function are dropped
    // before the rename back.
    const auto restore = qScopeGuard([&db] {
        db.exec(QStringLiteral("DROP VIEW IF EXISTS kvl_mesuser"));
        db.exec(QStringLiteral("DROP FUNCTION IF EXISTS kvl_broken"));
        db.exec(QStringLiteral("RENAME TABLE kvl_mesuser_away TO kvl_mesuser"));
    });
    if (afterColumns) {
        // Each row's value raises an error: the columns are sent, the rows never come.
        db.exec(QStringLiteral("CREATE FUNCTION kvl_broken() RETURNS INT NOT DETERMINISTIC "
                               "BEGIN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'broken'; "
                               "RETURN 0; END"));
        db.exec(QStringLiteral("CREATE VIEW kvl_mesuser AS SELECT FN_ID,FC_Group,FC_Name,"
                               "FC_IP,FN_Port + kvl_broken() AS FN_Port FROM kvl_mesuser_away"));
    }
    const QStringList told{QStringLiteral("在线人员查询失败，请重试。")};
    // Three failing refreshes in a row keep the old list and tell the failure only once.
    for (int refresh = 0; refresh < 3; ++refresh) {
        room->RefreshRoom(2);
        QCOMPARE(listed(room), QStringList({QStringLiteral("乙"), QStringLiteral("甲")}));
    }
    QCOMPARE(m_dialogs->texts(), told); // once while it keeps failing

    // Read again: one station went meanwhile; the next failure is told again.
    db.exec(QStringLiteral("DROP VIEW IF EXISTS kvl_mesuser"));
    db.exec(QStringLiteral("RENAME TABLE kvl_mesuser_away TO kvl_mesuser"));
    db.exec(QStringLiteral("DELETE FROM kvl_mesuser WHERE FC_Name = '甲'"));
    room->RefreshRoom(2);
    QCOMPARE(listed(room), QStringList({QStringLiteral("乙")}));
    db.exec(QStringLiteral("RENAME TABLE kvl_mesuser TO kvl_mesuser_away"));
    room->RefreshRoom(2);
    QCOMPARE(listed(room), QStringList({QStringLiteral("乙")}));
    QCOMPARE(m_dialogs->texts(), told + told);
}

// 2,000 datagrams from one sender as fast as it can: the listener drains its socket without
// waiting for the UI, so every one reaches the log.
void ChatRoomTest::burstOf2000AllArrive()
{
    TF_UDP_ChatRoom *room = enter(at(30), First);
    QList<QByteArray> datagrams;
    // Each datagram is a full encoded payload, so each one adds one log entry.
    for (int i = 0; i < 2000; ++i)
        datagrams << chat::encodePayload(chat::chatPayload(First, QStringLiteral("消息%1").arg(i)));
    burst(datagrams, at(30), Port);
    // The long timeout allows 2,000 datagrams to pass through the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(room->logEntries(), qsizetype(2000), 20000);
    const QStringList lines = memo(room, "mXX_Memo1")->toPlainText().split(u'\n');
    // Finding the first and the last exactly once shows that neither end was lost or doubled.
    QCOMPARE(lines.count(QStringLiteral("消息0")), 1);
    QCOMPARE(lines.count(QStringLiteral("消息1999")), 1);
}

void ChatRoomTest::logKeepsTheLastMessages()
{
    TF_UDP_ChatRoom *room = enter(at(30), First);
    // Sends 250 more entries than the log keeps, in batches of 500; the last batch ends at total,
    // so it is shorter.
    const qsizetype total = chat::ChatLog::MaxEntries + 250;
    for (qsizetype from = 0; from < total; from += 500) {
        QList<QByteArray> datagrams;
        for (qsizetype i = from; i < std::min(total, from + 500); ++i)
            datagrams << QStringLiteral("第%1条\r\n第二行\r\n").arg(i).toUtf8();
        burst(datagrams, at(30), Port);
        // The batch is in once its last message is.
        const QString last =
            QStringLiteral("第%1条\n第二行\n").arg(std::min(total, from + 500) - 1);
        QTRY_VERIFY_WITH_TIMEOUT(memo(room, "mXX_Memo1")->toPlainText().endsWith(last), 20000);
    }
    // Only MaxEntries remain: numbers 0 to 249 were dropped, so the log starts at 250 and ends at
    // total - 1.
    QCOMPARE(room->logEntries(), chat::ChatLog::MaxEntries);
    const QString log = memo(room, "mXX_Memo1")->toPlainText();
    QVERIFY2(log.startsWith(QStringLiteral("第250条\n第二行\n")), qPrintable(log.left(40)));
    QVERIFY(log.endsWith(QStringLiteral("第%1条\n第二行\n").arg(total - 1)));
    // Each entry holds exactly one second line, so this count equals the number of entries and
    // shows none was split.
    QCOMPARE(log.count(QStringLiteral("第二行")), chat::ChatLog::MaxEntries);
    // "清空" starts the log anew.
    button(room, "qksx_Button")->click();
    // Clearing resets the count to zero, and a new message is logged on its own afterwards.
    QCOMPARE(room->logEntries(), qsizetype(0));
    sendRaw("again", at(30), Port);
    QTRY_COMPARE(memo(room, "mXX_Memo1")->toPlainText(), QStringLiteral("again"));
}

QTEST_MAIN(ChatRoomTest)
#include "tst_chatroom.moc"
