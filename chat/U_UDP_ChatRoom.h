#pragma once

#include "chatinbox.h"
#include "chatlog.h"

#include <QString>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kvl {

class DataSet;
class DataSource;
class LookupComboBox;
class StyleController;

namespace chat {
class ChatListener;
class TChatUdpClient;
} // namespace chat

// The LAN chat room in the main window's side panel: presence rows in KVL_MesUser, one UDP
// datagram per message and addressee, a listener for the life of the frame.
class TF_UDP_ChatRoom final : public QWidget
{
    Q_OBJECT
public:
    explicit TF_UDP_ChatRoom(QWidget *parent = nullptr);
    ~TF_UDP_ChatRoom() override; // the listener and the senders end before the widgets go
    Q_DISABLE_COPY_MOVE(TF_UDP_ChatRoom)

    // Called once by the main window after it placed the frame in its chat panel.
    void EnterRoom();
    // 1 the group choices, 2 the users of the group, 3 both.
    void RefreshRoom(int kind);

    bool chatOn() const { return m_chatOn; }
    QString portText() const { return m_portText; }
    QString stationAddress() const { return m_address; }
    QString chosenName() const { return m_chosenName; }
    QString chosenId() const { return m_chosenId; }
    QString lastStatement() const { return m_lastStatement; }
    qsizetype logEntries() const { return m_log->entries(); }

private:
    void buildPanel();
    void setButtons(bool online);
    void stayOff(const QString &reason);
    void runStatement(const QString &statement);

    void MXMZ_ComboBox2PropertiesChange();
    void MXX_SX_ButtonClick();
    void MXX_XX_ButtonClick();
    void MXX_DFButtonClick();
    void MXX_QFButtonClick();
    void qksx_ButtonClick();
    void SendXX(const QString &name);
    void Chat_XX_UDPServerUDPRead(const QByteArray &bytes); // in the listener thread
    void takeReceived();                                    // in the UI thread
    void appendLog(const QString &text);
    bool presenceChanged(const QString &failure);
    void readUsers();

    bool locateChosen();
    bool refuseOversized(const QStringList &names);
    QString currentRowText(const QString &field);

    StyleController *m_style = nullptr;
    QLabel *m_groupLabel = nullptr;
    QLabel *m_userLabel = nullptr;
    QComboBox *MXMZ_ComboBox = nullptr;
    QPushButton *MXX_SX_Button = nullptr;
    LookupComboBox *MXMZ_ComboBox2 = nullptr;
    QPushButton *MXX_XX_Button = nullptr;
    QPlainTextEdit *mXX_Memo1 = nullptr;
    QPlainTextEdit *MXX_cxMemo2 = nullptr;
    QPushButton *qksx_Button = nullptr;
    QPushButton *MXX_QFButton = nullptr;
    QPushButton *MXX_DFButton = nullptr;
    DataSet *temp_DataSet = nullptr;
    DataSet *user_ClientDataSet = nullptr;
    DataSource *user_DataSource = nullptr;
    chat::TChatUdpClient *Chat_XX_UDPClient = nullptr;
    chat::ChatListener *Chat_XX_UDPServer = nullptr;

    bool m_chatOn = false;
    bool m_usersUnreadTold = false; // the failed read of the users told, until one succeeds
    QString m_portText;
    quint16 m_port = 0;
    QString m_address; // the station's own, taken once: the listener is bound to it
    QString m_ownName;
    QString m_chosenName;
    QString m_chosenId;
    QString m_chosenAddress;
    QString m_lastStatement;
    std::unique_ptr<chat::ChatLog> m_log;
    chat::ChatInbox m_received{chat::ChatLog::MaxEntries};
};

} // namespace kvl
