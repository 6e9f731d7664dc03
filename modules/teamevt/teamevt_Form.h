#pragma once

#include "DataRead.h"
#include "FormTypes.h"
#include "NewRowIds.h"
#include "PluginForm.h"
#include "SqlTransaction.h"
#include "StoredRowGuard.h"

#include <QHash>
#include <QStringList>

#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSplitter;

// The team entries form: the teams of every unit in the team events of the current meet and
// category, grouped by level and unit; the signed-on unit adds, edits, deletes and saves its own
// teams and assigns its registered athletes to the focused team under the event's team size.
// Handlers are public so the module's tests drive exactly what the buttons and cells run.
class Tteamevt_FM : public kvl::plugin::PluginForm
{
    Q_OBJECT
public:
    explicit Tteamevt_FM(QWidget *page);
    ~Tteamevt_FM() override;
    Q_DISABLE_COPY_MOVE(Tteamevt_FM)

    // Teams (rows file).
    void ttxm_tj_ButtonClick();
    void ttxm_sc_ButtonClick();
    void ttxm_bc_ButtonClick();
    bool tt_ColumnPropertiesValidate(const QString &field, const QVariant &entered);
    bool tt_zgscj_ColumnPropertiesValidate(QVariant &entered);
    // ask: the save question first. True when nothing was lost: written, declined or absent.
    bool SaveIfChanged(bool ask);

    // Members (members file).
    void ttxm_ViewFocusedRecordChanged();
    void tj_ButtonClick();
    void sc_ButtonClick();
    void qbtj_ButtonClick();
    void qbsc_ButtonClick();

    // Whether the current team row may be changed from this station: it is the signed-on
    // unit's own and the user is allowed to edit.
    bool currentTeamEditable();
    // The current team row is only in the list so far, not on the server.
    bool currentTeamUnsaved();

    // The in-memory lists, by the names the form gives them.
    kvl::DataSet *TTXM_DS, *ClientDataSet2, *ClientDataSet3, *XM_DataSet, *ClientDataSet4,
        *ClientDataSet5;

    QStringList SQLStrs;
    QString S_Sql, S_DWM;
    int I_XBH2 = 0, I_XMH2 = 0, I_JBZT = 0, F_int2 = 0;
    qint64 I_DWID2 = 0, I_JBID2 = 0, I_JLID = 0;
    bool If_data_change = false;
    qint64 I_DWID = 0, I_JBID = 0, I_XMID = 0;
    int I_DWH = 0, I_JBH = 0, I_XBH = 0, I_XMH = 0, I_XMRS = 0;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;

private:
    void buildTopBar();
    void buildTeamGrid(QWidget *area);
    void buildMemberArea(QWidget *area);
    void groupRows();
    void SetEditButtonsVisible(bool visible);
    void RunTeamSql(int kind, qint64 id = 0);
    bool SaveTeamRows();
    int countTeams();
    bool chosenRow(kvl::DataSet *ds, kvl::LookupComboBox *combo);
    void FillSqlParams(int kind);
    void RefreshAthleteLists();
    enum class JoinOutcome
    {
        Joined,
        Full,             // the server holds the team size already
        Taken,            // the athlete is in another team of the event
        TeamGone,         // the team row is not on the server
        RegistrationGone, // the athlete's registration for the event is not on the server
        Failed,
        Uncertain // the answer to its COMMIT was lost and the server could not be asked
    };
    JoinOutcome AssignAthlete();
    // The team the server holds the athlete's registration for the event in; none when the
    // read failed (0: in no team, or no such registration).
    std::optional<qint64> teamOnServer(const QString &athleteId, const QString &eventCode);
    QString fullMessage() const;
    QString joinRefusal(JoinOutcome outcome) const;
    enum class ReleaseOutcome
    {
        Released,
        NotMember, // the server holds the athlete in no team or in another one
        Failed,
        Uncertain
    };
    // Releases the focused member from the focused team, and only from it.
    ReleaseOutcome ReleaseAthlete();
    QString releaseRefusal(ReleaseOutcome outcome) const;
    void MoveAllAthletes(kvl::DataSet *list, bool add);
    bool membersMayChange();
    void followAccess();
    void warn(const QString &text) const;

public:
    // Components named as the form declares them.
    QWidget *cxGroupBox6;
    QLabel *cxLabel_dw, *cxLabel15, *cxLabel2, *cxLabel1, *cxLabel3;
    kvl::LookupComboBox *ttc_jb_ComboBox, *ttc_xm_CB;
    QLineEdit *ttc_mc_TE;
    kvl::ChoiceComboBox *ttc_xb_CB;
    QPushButton *ttxm_tj_Button, *ttxm_sc_Button, *ttxm_bc_Button;
    QProgressBar *PBar;
    QGroupBox *cxGroupBox2, *cxGroupBox1;
    QSplitter *cxSplitter1;
    kvl::DataGrid *ttxm_Grid, *tt_wfydy_Grid, *tt_yfydy_Grid;
    kvl::GridView *ttxm_View, *wfydy_View, *yfydy_View;
    kvl::GridColumn *tt_jb_Column = nullptr;
    QPushButton *tj_Button, *sc_Button, *qbtj_Button, *qbsc_Button;
    kvl::DataSource *DataSource1, *DataSource2, *DataSource3, *DataSource4, *DataSource5;
    kvl::StyleController *FM_Style;
    kvl::SkinController *SkinController;

private:
    struct AddedTeam
    {
        qint64 levelId = 0;
        int sex = 0;
        int eventCode = 0;
        int limit = 0;
        QString name;
        QString where; // level_unit_sex event, as the add's messages name it
    };
    AddedTeam addedTeam(kvl::DataSet &row, int limit) const;
    kvl::plugin::CheckOutcome checkAddedTeams(const QList<AddedTeam> &added);
    // What a failed save tells: the team another station deleted, or the row and field of a
    // value the server refused; empty for the general text.
    QString saveFailureText(const kvl::plugin::TransactionFailure &failure);
    QString goneTeamText(kvl::DataSet &row) const;
    QString teamName(kvl::DataSet &row) const;
    // A save the guard refused: the team another station deleted, one in doubt that is not on
    // the server (the next save adds it again), or a field changed, when the list is read
    // again keeping the operator's other edits.
    QString guardRefusalText();

    // Rows added here and not yet written by a save: id and the per-unit limit of its event
    // (0 for none), which the save checks again against what the server holds.
    QHash<qint64, int> m_unsaved;
    // Which of them are not stored for sure (a save that ended uncertain leaves them in doubt).
    kvl::plugin::NewRowIds m_newTeams;
    // What the list read of each stored team, for the save's compare with the server.
    kvl::plugin::StoredRowGuard m_stored;
    // Why the last save was refused, when a check on the server refused it.
    QString m_saveRefusal;
    bool m_editButtons = true;
    bool m_busy = false; // a load, count or save moves the cursor: not a user's focus change
    // The two lists beside the focused team: one warning while they keep failing.
    kvl::plugin::FollowingRead m_teamListsRead;
};
