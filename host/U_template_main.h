#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

class QAction;
class QComboBox;
class QMenu;
class QSplitter;
class QTimer;
class QToolButton;

namespace kvl {

class StyleController;
class PageControl;
class PanelStatusBar;
class Ribbon;
class RibbonGroup;
class RibbonTab;
class SkinController;
class TF_UDP_ChatRoom;

// The reusable frame of the main window: ribbon with the system tab, page control, chat side
// panel, four-panel status bar with a clock, skin chooser, recent-use list kept in the .ini
// file, about box and the two outside tools.
class TF_template_main : public QMainWindow
{
    Q_OBJECT
public:
    explicit TF_template_main(QWidget *parent = nullptr);
    ~TF_template_main() override;
    Q_DISABLE_COPY_MOVE(TF_template_main)

    void Set_CZR(const QString &text);
    void Set_XX(const QString &text);

    QString skinName() const { return SSkinName; }
    QStringList recentItems() const; // the recent-use list, oldest first
    TF_UDP_ChatRoom *chatRoom() const { return F_UDP_ChatRoom; }

protected:
    // The form's life: create once (the subclass's constructor calls it), show on the first
    // show, close when the window closes.
    virtual void FormCreate();
    virtual void FormShow();
    // Asked before the window closes; false keeps it open (a plug-in's form stayed open).
    virtual bool FormCloseQuery() { return true; }
    virtual void FormClose();

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // Adds an action to MF_ActionList: each execution first enters the recent-use list.
    QAction *addListAction(const QString &name, const QString &category, const QString &caption);

    virtual void Act_pwdExecute();

    void ApplySkin();
    void ApplySkinToControls();

    Ribbon *Ribbon_ = nullptr;
    RibbonTab *RT_system = nullptr;
    RibbonGroup *mainbar = nullptr;
    RibbonGroup *stalybar = nullptr;
    RibbonGroup *configbar = nullptr;
    PanelStatusBar *StatusBar = nullptr;
    PageControl *pcHeader = nullptr;
    QWidget *XXGL_Panel = nullptr;
    QSplitter *Main_cxSplitter = nullptr;
    QComboBox *MM_Skin_Combo = nullptr;
    QMenu *MF_BarApplicationMenu = nullptr;
    QObject *MF_ActionList = nullptr;
    SkinController *SkinController_ = nullptr;
    StyleController *main_StyleController = nullptr;
    QTimer *MF_Timer = nullptr;
    TF_UDP_ChatRoom *F_UDP_ChatRoom = nullptr;

    QAction *Act_exit = nullptr;
    QAction *Act_help = nullptr;
    QAction *Act_about = nullptr;
    QAction *Act_pwd = nullptr;
    QAction *Act_rzgl = nullptr;
    QAction *Act_dbcon = nullptr;
    QAction *DBGL_Action = nullptr;
    QAction *Skin_Action = nullptr;
    QAction *btn_upAction = nullptr;
    QAction *btn_downAction = nullptr;

    QString SSkinName;

private:
    void buildRibbon();
    void buildBody();
    void buildActions();

    void Skin_ActionExecute();
    void Act_exitExecute();
    void btn_upClick();
    void btn_downClick();
    void DBGL_ActionExecute();
    void Act_dbconExecute();
    void Act_aboutExecute();
    void MF_TimerTimer();
    void Act_helpExecute();
    void Act_rzglExecute();
    void MF_ActionListExecute(QAction *action);

    void SaveIniSettings();
    void LoadRecentList();
    void AddRecentAction(QAction *action);
    void openTool(const QString &baseName);

    bool m_shown = false;
    bool m_closed = false;
};

} // namespace kvl
