/*
 * Opens the real main window TKVL_MAIN against a ChatEnv fixture and checks the chat room it
 * embeds, once with a usable port and once for each kind of bad port. The fixture is started
 * before each test with the unit name, and the port dictionary entry is set before openWindow,
 * because the checks made right after opening already depend on it. ScriptedDialogs records every
 * message box, so the tests assert on its shown list. cleanup closes and destroys the window, then
 * the recorder, so each test opens a fresh window.
 */
#include "U_UDP_ChatRoom.h"
#include "chatenv.h"
#include "dialogs.h"
#include "kvl_main_Unit.h"
#include "kvlmgr_frame.h"

#include <QHostAddress>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace kvl;

namespace {
// The station address the test run gives this program.
const QString Station = qEnvironmentVariable("KVL_LOCAL_IP");
const QString Unit = QStringLiteral("江城市第一中学");
} // namespace

// The chat room as the main window creates it, also when its port is no use.
class ChatMainTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void windowCarriesTheRoom();
    void portTrouble_data();
    void portTrouble();

private:
    void openWindow();

    std::unique_ptr<ChatEnv> m_env;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TKVL_MAIN> m_main;
};

void ChatMainTest::initTestCase()
{
    // Every port bound in these tests sits on this address, so it must be a loopback one.
    QVERIFY(QHostAddress(Station).isLoopback());
    m_env = std::make_unique<ChatEnv>(QStringLiteral("chat_main"));
}

void ChatMainTest::init()
{
    // ChatEnv::start runs for each test function, not once for the whole case.
    QVERIFY(m_env->start(Unit));
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void ChatMainTest::cleanup()
{
    if (m_main) {
        m_main->close();
        m_main.reset();
    }
    m_dialogs.reset();
}

void ChatMainTest::cleanupTestCase()
{
    m_env.reset();
}

void ChatMainTest::openWindow()
{
    m_main = std::make_unique<TKVL_MAIN>();
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void ChatMainTest::windowCarriesTheRoom()
{
    // 5075 differs from the 5076 the occupied case binds, and it is a valid number, so the room
    // comes up with chat on.
    m_env->setPortLemma(QStringLiteral("5075"));
    openWindow();
    TF_UDP_ChatRoom *room = m_main->chatRoom();
    QVERIFY(room);
    // The room must be a direct child of the widget named XXGL_Panel.
    QCOMPARE(room->parentWidget()->objectName(), QStringLiteral("XXGL_Panel"));
    QVERIFY(room->chatOn());
    QCOMPARE(room->stationAddress(), Station);
    // Before going on line, MXX_SX_Button is enabled and MXX_XX_Button is disabled, and no dialog
    // has been shown.
    QVERIFY(room->findChild<QPushButton *>("MXX_SX_Button")->isEnabled());
    QVERIFY(!room->findChild<QPushButton *>("MXX_XX_Button")->isEnabled());
    QVERIFY(m_dialogs->shown.isEmpty());
}

void ChatMainTest::portTrouble_data()
{
    QTest::addColumn<QString>("lemma");
    QTest::addColumn<bool>("occupied"); // another program holds the port on this address
    QTest::addColumn<QString>("says");
    // Each row gives the dictionary's port text, whether a RawStation should hold that port first,
    // and a phrase the single warning must contain.
    QTest::newRow("not a number") << "abc" << false << "“abc”不是1到65535之间的整数";
    QTest::newRow("zero") << "0" << false << "“0”不是1到65535之间的整数";
    QTest::newRow("above 65535") << "65536" << false << "“65536”不是1到65535之间的整数";
    // The in-use message names the station address, so it is built from Station at run time.
    QTest::newRow("in use") << "5076" << true
                            << QStringLiteral("聊天端口5076在本机地址%1上无法使用").arg(Station);
}

void ChatMainTest::portTrouble()
{
    QFETCH(QString, lemma);
    QFETCH(bool, occupied);
    QFETCH(QString, says);
    m_env->setPortLemma(lemma);
    std::unique_ptr<RawStation> holder;
    if (occupied) {
        // The RawStation binds the same address and port before the window opens, so the room's
        // own bind fails; bound() confirms the hold took.
        holder = std::make_unique<RawStation>(Station, quint16(lemma.toUInt()));
        QVERIFY(holder->bound());
    }
    openWindow();
    // Exactly one warning is expected, with the fixed caption, and its text ends with the fixed
    // closing sentence.
    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(m_dialogs->shown[0].caption, QStringLiteral("提示"));
    QCOMPARE(m_dialogs->shown[0].icon, Dialogs::Icon::Warning);
    QVERIFY2(m_dialogs->shown[0].text.contains(says), qPrintable(m_dialogs->shown[0].text));
    QVERIFY(m_dialogs->shown[0].text.endsWith(QStringLiteral("局域网聊天未启用。")));

    TF_UDP_ChatRoom *room = m_main->chatRoom();
    QVERIFY(!room->chatOn());
    // With chat off, all five chat buttons must be disabled, qksx_Button included.
    for (const char *name :
         {"MXX_SX_Button", "MXX_XX_Button", "MXX_DFButton", "MXX_QFButton", "qksx_Button"})
        QVERIFY2(!room->findChild<QPushButton *>(name)->isEnabled(), name);
    // The rest of the window works: the navigation tree is there and offers its areas.
    QVERIFY(m_main->isVisible());
    QVERIFY(m_main->navigationFrame());
    QVERIFY(m_main->findChild<QTreeWidget *>("FM_TreeView")->topLevelItemCount() > 0);
    // No presence row may have been written, since the room never went on line.
    QCOMPARE(m_env->sql().count(QStringLiteral("SELECT COUNT(*) FROM kvl_mesuser")), 0);
}

QTEST_MAIN(ChatMainTest)
#include "tst_chatmain.moc"
