/*
 * Builds the LAN chat panel and runs it. EnterRoom reads the chat port from the database and
 * starts the UDP listener. Going online writes this station's presence row, and each send rereads
 * the online list, then hands one datagram per addressee to a TSendXXThread in the UDP client's
 * thread pool. Incoming datagrams arrive on the listener's thread, are queued in m_received and
 * appended to the log on the UI thread. Statements built here are stored in m_lastStatement before
 * they run, and failed reads or presence changes leave the list and buttons as they were.
 */
#include "U_UDP_ChatRoom.h"

#include "TSendXXThread.h"
#include "UM_Common.h"
#include "UniDataRead.h"
#include "UniDataStatus.h"
#include "chatdatagram.h"
#include "chatlistener.h"
#include "chatport.h"
#include "chatsql.h"
#include "dataset.h"
#include "datasource.h"
#include "dialogs.h"
#include "lookupcombobox.h"
#include "stylecontroller.h"
#include "utf16text.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace kvl {

namespace {

const QString Caption = QStringLiteral("提示");

QPushButton *makeButton(const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    button->setEnabled(false); // nothing works before the room is entered
    return button;
}

// A usual width whatever the groups or names in use (a column holds 100 characters): the box
// shows the start of a long text and its tooltip the whole; the list shortens it with "…".
void keepUsualWidth(QComboBox *box)
{
    // The box sizes itself for at least 10 characters instead of its longest item. The elided list
    // and the tooltip, which follows the current text, make up for the short box.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(10);
    box->view()->setTextElideMode(Qt::ElideRight);
    QObject::connect(box, &QComboBox::currentTextChanged, box,
                     [box](const QString &text) { box->setToolTip(text); });
}

QPlainTextEdit *makeMemo(const QString &name, bool readOnly)
{
    auto *memo = new QPlainTextEdit;
    memo->setObjectName(name);
    memo->setReadOnly(readOnly);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return memo;
}

} // namespace

// The datasets and user_DataSource are created before buildPanel, which binds the user box to
// them. The connections come after it, because buildPanel creates the widgets they name.
TF_UDP_ChatRoom::TF_UDP_ChatRoom(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("F_UDP_ChatRoom"));
    m_style = new StyleController(this);
    m_style->setObjectName(QStringLiteral("UDP_StyleController"));
    temp_DataSet = new DataSet(this);
    temp_DataSet->setObjectName(QStringLiteral("temp_DataSet"));
    user_ClientDataSet = new DataSet(this);
    user_ClientDataSet->setObjectName(QStringLiteral("user_ClientDataSet"));
    user_DataSource = new DataSource(QStringLiteral("user_DataSource"), this);
    user_DataSource->setDataSet(user_ClientDataSet);
    Chat_XX_UDPClient = new chat::TChatUdpClient(this);
    Chat_XX_UDPServer = new chat::ChatListener(this);
    Chat_XX_UDPServer->setObjectName(QStringLiteral("Chat_XX_UDPServer"));
    buildPanel();

    connect(Chat_XX_UDPServer, &chat::ChatListener::datagramRead, this,
            &TF_UDP_ChatRoom::Chat_XX_UDPServerUDPRead, Qt::DirectConnection);
    connect(MXMZ_ComboBox2, &LookupComboBox::editValueChanged, this,
            &TF_UDP_ChatRoom::MXMZ_ComboBox2PropertiesChange);
    // Two users of one name: choosing the other one changes no text, but the addressee.
    connect(MXMZ_ComboBox2, &QComboBox::activated, this,
            &TF_UDP_ChatRoom::MXMZ_ComboBox2PropertiesChange);
    connect(MXX_SX_Button, &QPushButton::clicked, this, &TF_UDP_ChatRoom::MXX_SX_ButtonClick);
    connect(MXX_XX_Button, &QPushButton::clicked, this, &TF_UDP_ChatRoom::MXX_XX_ButtonClick);
    connect(MXX_DFButton, &QPushButton::clicked, this, &TF_UDP_ChatRoom::MXX_DFButtonClick);
    connect(MXX_QFButton, &QPushButton::clicked, this, &TF_UDP_ChatRoom::MXX_QFButtonClick);
    connect(qksx_Button, &QPushButton::clicked, this, &TF_UDP_ChatRoom::qksx_ButtonClick);
}

TF_UDP_ChatRoom::~TF_UDP_ChatRoom()
{
    // The listener calls into this object from its thread: it stops first.
    delete Chat_XX_UDPServer;
    // The client's destructor waits for every sender still running, so no send is cut off when the
    // panel goes.
    delete Chat_XX_UDPClient;
}

void TF_UDP_ChatRoom::buildPanel()
{
    auto *top = new QGridLayout;
    m_groupLabel = new QLabel(QStringLiteral("项目组"));
    MXMZ_ComboBox = new QComboBox;
    MXMZ_ComboBox->setObjectName(QStringLiteral("MXMZ_ComboBox"));
    MXMZ_ComboBox->setEditable(true);
    MXMZ_ComboBox->setInsertPolicy(QComboBox::NoInsert);
    // No more than the presence row's column holds: a longer group would fail the row.
    MXMZ_ComboBox->lineEdit()->setMaxLength(chat::GroupLength);
    keepUsualWidth(MXMZ_ComboBox);
    // A chosen group shows from its start, not from the end where the cursor goes.
    connect(MXMZ_ComboBox, &QComboBox::currentIndexChanged, MXMZ_ComboBox->lineEdit(),
            [this] { MXMZ_ComboBox->lineEdit()->setCursorPosition(0); });
    MXX_SX_Button = makeButton(QStringLiteral("MXX_SX_Button"), QStringLiteral("上线"));
    m_userLabel = new QLabel(QStringLiteral("人   员"));
    MXMZ_ComboBox2 = new LookupComboBox(QStringLiteral("MXMZ_ComboBox2"));
    MXMZ_ComboBox2->setListSource(user_DataSource, QStringLiteral("FC_Name"));
    MXMZ_ComboBox2->setExtraListFields({QStringLiteral("FN_ID")});
    // Column captions for the drop-down list are set only when the box's model is a
    // QStandardItemModel; otherwise the list keeps its default headers.
    if (auto *items = qobject_cast<QStandardItemModel *>(MXMZ_ComboBox2->model()))
        items->setHorizontalHeaderLabels({QStringLiteral("用户名"), QStringLiteral("ID")});
    keepUsualWidth(MXMZ_ComboBox2);
    MXX_XX_Button = makeButton(QStringLiteral("MXX_XX_Button"), QStringLiteral("下线"));
    top->addWidget(m_groupLabel, 0, 0);
    top->addWidget(MXMZ_ComboBox, 0, 1);
    top->addWidget(MXX_SX_Button, 0, 2);
    top->addWidget(m_userLabel, 1, 0);
    top->addWidget(MXMZ_ComboBox2, 1, 1);
    top->addWidget(MXX_XX_Button, 1, 2);
    top->setColumnStretch(1, 1);

    mXX_Memo1 = makeMemo(QStringLiteral("mXX_Memo1"), true);
    m_log = std::make_unique<chat::ChatLog>(mXX_Memo1);
    MXX_cxMemo2 = makeMemo(QStringLiteral("MXX_cxMemo2"), false);
    qksx_Button = makeButton(QStringLiteral("qksx_Button"), QStringLiteral("清空"));
    MXX_QFButton = makeButton(QStringLiteral("MXX_QFButton"), QStringLiteral("群发"));
    MXX_DFButton = makeButton(QStringLiteral("MXX_DFButton"), QStringLiteral("单发"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(qksx_Button);
    buttons->addWidget(MXX_QFButton);
    buttons->addWidget(MXX_DFButton);

    auto *panel = new QVBoxLayout(this);
    panel->setContentsMargins(4, 4, 4, 4);
    panel->addLayout(top);
    panel->addWidget(mXX_Memo1, 3);
    panel->addWidget(MXX_cxMemo2, 1);
    panel->addLayout(buttons);
    // The labels, boxes and memos take their style from the controller; the buttons get their font
    // separately in EnterRoom.
    for (QWidget *w :
         {static_cast<QWidget *>(m_groupLabel), static_cast<QWidget *>(m_userLabel),
          static_cast<QWidget *>(MXMZ_ComboBox), static_cast<QWidget *>(MXMZ_ComboBox2),
          static_cast<QWidget *>(mXX_Memo1), static_cast<QWidget *>(MXX_cxMemo2)})
        m_style->addControl(w);
}

void TF_UDP_ChatRoom::EnterRoom()
{
    ApplySkinFont(m_style, 1);
    for (QPushButton *b : {MXX_XX_Button, MXX_SX_Button, MXX_DFButton, MXX_QFButton, qksx_Button})
        ApplySkinFont(b, 2);
    m_ownName = fromU16(G_ComIF->Getstring(6));
    m_address = GetLocalIP(1);

    // Kept as the last statement before it runs, as with every statement built here.
    m_lastStatement = chat::portQuery();
    // A port that could not be read is no missing entry: the default might not be the port
    // the other stations listen on.
    if (!readData(*G_UniDataIF, u16(m_lastStatement), *temp_DataSet)) {
        stayOff(QStringLiteral("聊天端口查询失败，局域网聊天未启用。"));
        return;
    }
    // An empty result means no port is configured, so the default port text is used.
    m_portText = temp_DataSet->recordCount() > 0
                     ? temp_DataSet->field(QStringLiteral("lemma")).asString()
                     : chat::DefaultPortText;
    const std::optional<quint16> port = chat::parseChatPort(m_portText);
    if (!port) {
        stayOff(QStringLiteral("聊天端口“%1”不是1到65535之间的整数，局域网聊天未启用。")
                    .arg(m_portText));
        return;
    }
    m_port = *port;
    // start returns an error text on failure and nothing on success.
    if (const auto error = Chat_XX_UDPServer->start(QHostAddress(m_address), m_port)) {
        stayOff(QStringLiteral("聊天端口%1在本机地址%2上无法使用（%3），局域网聊天未启用。")
                    .arg(m_port)
                    .arg(m_address, *error));
        return;
    }
    // With the listener running, the groups and users are loaded, and the buttons show the offline
    // state: going online is possible, going offline is not.
    m_chatOn = true;
    RefreshRoom(3);
    setButtons(false);
}

// The main window opens all the same; only the chat stays off.
void TF_UDP_ChatRoom::stayOff(const QString &reason)
{
    // Disables all five buttons, including the ones setButtons enables in either state, so nothing
    // can be sent without a listener.
    m_chatOn = false;
    for (QPushButton *b : {MXX_XX_Button, MXX_SX_Button, MXX_DFButton, MXX_QFButton, qksx_Button})
        b->setEnabled(false);
    G_ComIF->DIS_Message(u16(reason));
}

void TF_UDP_ChatRoom::setButtons(bool online)
{
    // The online and offline buttons are always opposite; the send and clear buttons are enabled
    // in both states.
    MXX_SX_Button->setEnabled(!online);
    MXX_XX_Button->setEnabled(online);
    for (QPushButton *b : {MXX_DFButton, MXX_QFButton, qksx_Button})
        b->setEnabled(true);
}

void TF_UDP_ChatRoom::runStatement(const QString &statement)
{
    m_lastStatement = statement;
    G_UniDataIF->DoSQL(u16(statement));
}

void TF_UDP_ChatRoom::RefreshRoom(int kind)
{
    // kind 1 refills the groups, 2 rereads the users, and 3 does both; any other value does
    // nothing.
    if (kind == 1 || kind == 3) {
        // Refilling the choices must not change what the box shows.
        const QString text = MXMZ_ComboBox->currentText();
        m_lastStatement = chat::groupsQuery();
        G_UniDataIF->AddComboBoxItem(MXMZ_ComboBox, u"FC_Group", u16(m_lastStatement), 2, 0);
        // Each item's tooltip holds its full text, since the list elides long groups.
        for (int i = 0; i < MXMZ_ComboBox->count(); ++i)
            MXMZ_ComboBox->setItemData(i, MXMZ_ComboBox->itemText(i), Qt::ToolTipRole);
        MXMZ_ComboBox->setEditText(text);
        MXMZ_ComboBox->lineEdit()->setCursorPosition(0);
    }
    if (kind == 2 || kind == 3) {
        // The user list is for the group currently shown in the group box, whether typed or
        // chosen.
        m_lastStatement = chat::usersQuery(MXMZ_ComboBox->currentText().trimmed());
        readUsers();
    }
}

// A list whose reading failed (also one the server broke off after its columns) is no list:
// the users stay as last read, and the operator is told once until a read succeeds again,
// since every "单发" and "群发" reads the list anew.
void TF_UDP_ChatRoom::readUsers()
{
    // The rows are read into a local dataset first, so a failed read leaves user_ClientDataSet
    // untouched.
    DataSet read;
    if (readData(*G_UniDataIF, u16(m_lastStatement), read)) {
        user_ClientDataSet->copyFrom(read);
        m_usersUnreadTold = false;
        return;
    }
    if (!m_usersUnreadTold)
        G_ComIF->DIS_Message(u"在线人员查询失败，请重试。");
    m_usersUnreadTold = true;
}

void TF_UDP_ChatRoom::MXMZ_ComboBox2PropertiesChange()
{
    const QString name = MXMZ_ComboBox2->currentText().trimmed();
    const int row = MXMZ_ComboBox2->currentIndex();
    // The box's index is taken as the row in user_ClientDataSet. An empty name or an index outside
    // the rows keeps the previous choice.
    if (name.isEmpty() || row < 0 || row >= user_ClientDataSet->recordCount())
        return;
    m_chosenName = name;
    const int id = user_ClientDataSet->fieldIndex(QStringLiteral("FN_ID"));
    const int ip = user_ClientDataSet->fieldIndex(QStringLiteral("FC_IP"));
    m_chosenId = user_ClientDataSet->visibleValue(row, id).toString();
    m_chosenAddress = user_ClientDataSet->visibleValue(row, ip).toString();
}

// False, with the box, when the last statement of the presence row failed: the buttons then
// stay as they were, so what they show is what the table holds.
bool TF_UDP_ChatRoom::presenceChanged(const QString &failure)
{
    // If the status interface is unavailable, the change counts as done.
    const auto status = G_UniDataIF.query<UniDataStatusIF>(IID_UniDataStatusIF);
    if (!status || status->LastErrorNo() == 0)
        return true;
    G_ComIF->DIS_Message(u16(failure));
    return false;
}

void TF_UDP_ChatRoom::MXX_SX_ButtonClick()
{
    const QString failure =
        QStringLiteral("上线失败：本站没能写进在线名单，别人看不到本站。请检查与数据库服务器的"
                       "连接后再按“上线”。");
    // The old row for this address is deleted before inserting, so going online twice still leaves
    // one row for this station.
    DeleteMesUser(m_address);
    if (!presenceChanged(failure))
        return;
    runStatement(chat::insertPresence(MesUserId(m_address), MXMZ_ComboBox->currentText().trimmed(),
                                      m_ownName, m_address, m_port));
    if (!presenceChanged(failure))
        return;
    // Only once both statements have succeeded do the buttons switch to online and the groups and
    // users reload.
    setButtons(true);
    RefreshRoom(3);
}

void TF_UDP_ChatRoom::MXX_XX_ButtonClick()
{
    DeleteMesUser(m_address);
    if (!presenceChanged(QStringLiteral("下线失败：本站没能从在线名单中删去，别人仍看到本站在线。"
                                        "请检查与数据库服务器的连接后再按“下线”。")))
        return;
    // The users are reread so this station drops out of its own list.
    RefreshRoom(2);
    setButtons(false);
}

// Stations whose addresses run together to one id are told apart by their address.
bool TF_UDP_ChatRoom::locateChosen()
{
    const int id = user_ClientDataSet->fieldIndex(QStringLiteral("FN_ID"));
    const int ip = user_ClientDataSet->fieldIndex(QStringLiteral("FC_IP"));
    if (id < 0 || ip < 0 || m_chosenId.isEmpty())
        return false;
    const int n = user_ClientDataSet->recordCount();
    for (int r = 0; r < n; ++r) {
        if (user_ClientDataSet->visibleValue(r, id).toString() == m_chosenId &&
            user_ClientDataSet->visibleValue(r, ip).toString() == m_chosenAddress) {
            // Record numbers are 1-based. Positioning here is what SendXX relies on, since it
            // reads the addressee's IP and port from the current row.
            user_ClientDataSet->setRecNo(r + 1);
            return true;
        }
    }
    return false;
}

// A text one datagram cannot carry is neither cut nor lost: nothing goes, the input stays.
bool TF_UDP_ChatRoom::refuseOversized(const QStringList &names)
{
    const QString input = MXX_cxMemo2->toPlainText();
    for (const QString &name : names) {
        // Each payload includes its addressee's name, so the size is checked per name; one payload
        // that is too long refuses the whole send.
        if (!chat::fitsInDatagram(chat::chatPayload(name, input))) {
            Dialogs::instance().message(
                Caption,
                QStringLiteral("消息太长：一条消息最多%1字节，请分几次发送。")
                    .arg(chat::MaxPayloadBytes),
                Dialogs::Icon::Warning);
            return true;
        }
    }
    return false;
}

void TF_UDP_ChatRoom::MXX_DFButtonClick()
{
    // The list is reread first, so an addressee who went offline since being chosen is reported
    // instead of being sent to.
    RefreshRoom(2);
    if (!locateChosen()) {
        Dialogs::instance().message(Caption, QStringLiteral("该用户已下线！"),
                                    Dialogs::Icon::Warning);
        return;
    }
    if (refuseOversized({m_chosenName}))
        return;
    if (m_chosenName != m_ownName)
        appendLog(QStringLiteral("\r\n") + m_chosenName + QStringLiteral("：\r\n") +
                  MXX_cxMemo2->toPlainText());
    SendXX(m_chosenName);
}

void TF_UDP_ChatRoom::MXX_QFButtonClick()
{
    RefreshRoom(2);
    // With nobody online nothing is sent and the input stays.
    if (user_ClientDataSet->recordCount() == 0)
        return;
    QStringList names;
    // A first pass collects every name, so nothing is sent unless every payload fits.
    for (user_ClientDataSet->first(); !user_ClientDataSet->eof(); user_ClientDataSet->next())
        names.append(currentRowText(QStringLiteral("FC_Name")));
    if (refuseOversized(names))
        return;
    const QString input = MXX_cxMemo2->toPlainText();
    for (user_ClientDataSet->first(); !user_ClientDataSet->eof(); user_ClientDataSet->next()) {
        const QString name = currentRowText(QStringLiteral("FC_Name"));
        // Not leaked: the runnable starts in its constructor and deletes itself after sending.
        // Each addressee gets its own port from FN_Port.
        new chat::TSendXXThread(
            name, currentRowText(QStringLiteral("FC_IP")), chat::chatPayload(name, input),
            user_ClientDataSet->field(QStringLiteral("FN_Port")).asInteger(), Chat_XX_UDPClient);
    }
    // Sends run asynchronously, so clearing the input here does not wait for them to finish.
    MXX_cxMemo2->clear();
}

void TF_UDP_ChatRoom::SendXX(const QString &name)
{
    // Reads the IP and port of the current row, so the caller must first place user_ClientDataSet
    // on the addressee's row, as locateChosen does.
    new chat::TSendXXThread(name, currentRowText(QStringLiteral("FC_IP")),
                            chat::chatPayload(name, MXX_cxMemo2->toPlainText()),
                            user_ClientDataSet->field(QStringLiteral("FN_Port")).asInteger(),
                            Chat_XX_UDPClient);
    MXX_cxMemo2->clear();
}

QString TF_UDP_ChatRoom::currentRowText(const QString &field)
{
    return user_ClientDataSet->field(field).asString();
}

void TF_UDP_ChatRoom::qksx_ButtonClick()
{
    m_log->clear();
}

void TF_UDP_ChatRoom::Chat_XX_UDPServerUDPRead(const QByteArray &bytes)
{
    // One call into the UI thread for all that arrives before it takes them.
    if (m_received.put(chat::decodePayload(bytes)))
        QMetaObject::invokeMethod(this, &TF_UDP_ChatRoom::takeReceived, Qt::QueuedConnection);
}

void TF_UDP_ChatRoom::takeReceived()
{
    // Takes everything queued so far and adds it to the log in one append.
    m_log->append(m_received.takeAll());
}

void TF_UDP_ChatRoom::appendLog(const QString &text)
{
    m_log->append({text});
}

} // namespace kvl
