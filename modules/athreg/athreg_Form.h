#pragma once

#include "AthleteSql.h"
#include "DataRead.h"
#include "EntryLimits.h"
#include "FormTypes.h"
#include "NewRowIds.h"
#include "PluginForm.h"
#include "SqlTransaction.h"
#include "StoredRowGuard.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QButtonGroup;
class QSplitter;

namespace kvl {
class CellPanel;
class DbCheckBox;
class DbDateEdit;
class DbTextEdit;
} // namespace kvl

// The athlete registration form: the signed-on unit's athletes of one level and sex, the
// focused athlete's details and his event registrations under the meet's entry limits.
// Handlers are public so the module's tests drive exactly what the buttons and cells run.
class Tathreg_FM : public kvl::plugin::PluginForm
{
    Q_OBJECT
public:
    explicit Tathreg_FM(QWidget *page);
    ~Tathreg_FM() override;
    Q_DISABLE_COPY_MOVE(Tathreg_FM)

    // Top bar and lists (set-up file).
    void ydy_dwjbxb_ComboBoxPropertiesEditValueChanged();
    void ydy_qd_ButtonClick();
    void ydy_qk1_ButtonClick();
    void ydy_cz_ButtonClick();
    void czlx_RadioGroupClick();
    void ydy_qk_ViewFocusedRecordChanged();
    void ydyxx_ASGridResize();

    // Athletes (edit file).
    void ydy_tj_ButtonClick();
    void ydy_sc_ButtonClick();
    void ydy_bc_ButtonClick();
    // `number` is the typed number as it is stored (storedNumber).
    bool ydy_bh_ColumnPropertiesValidate(const QString &number);
    void ydy_bh_ColumnPropertiesEditValueChanged();
    bool ydy_ColumnPropertiesValidate(const QString &field, const QVariant &entered);
    void Object_Enter();
    bool Object_Validate(const QString &field, const QString &entered);
    bool zch_DBTEPropertiesValidate(const QString &entered);
    bool CheckAthleteNo(const QString &number, qint64 id);
    // A typed athlete number as it is stored: padded to the configured width.
    QString storedNumber(const QString &typed) const;
    // kind 1 athletes, 2 registrations; ask 1 asks first. True when nothing was lost: the
    // changes were written, declined or absent.
    bool SaveIfChanged(int kind, int ask, bool &flag);

    // Registrations (entries file).
    void yxm_tj_ButtonClick();
    void yxm_sc_ButtonClick();
    void yxm_bc_ButtonClick();
    void ydy_bsxm_ColumnPropertiesCloseUp();
    bool ydy_bsxm_ColumnPropertiesValidate(const QString &entered);
    void ydy_bsxm_ColumnPropertiesEditValueChanged();
    bool XMNR_ColumnPropertiesValidate(const QString &field, const QVariant &entered);
    bool ydy_zgcj_ColumnPropertiesValidate(const QString &entered);
    bool CheckEntryAllowed();

    // The in-memory lists, by the names the form gives them.
    kvl::DataSet *ClientDataSet1, *ChDataSet1, *ClientDataSet2, *ChDataSet2, *ClientDataSet3,
        *ClientDataSet4, *ChDataSet4, *ClientDataSet5, *Temp_DataSet;

    QString S_SQL, S_xmmc, S_xmoldmc;
    QStringList SQLStrs;
    qint64 I_DWID = 0, I_JBID = 0, I_YDYID = 0, I_RCID = 0, IXM_ID = 0, I_JLID = 0;
    int I_DWH = 0, I_JBH = 0, I_XBH = -1, I_BHB = 0, I_BHE = 0, I_sfbsh = 0;
    int m_numberWidth = 0; // athlete-number width, read with the settings
    int I_XMDM = 0, I_QNLX = 0;
    int F_int1 = 0, F_int2 = 0, F_int3 = 0, F_int4 = 0, F_int5 = 0, F_int6 = 0, F_int7 = 0,
        F_int8 = 0;
    bool If_cz_zch = false, If_bc_ydy = false, If_bc_xm = false, If_nr_ch = true,
         If_xmnr_change = true;
    // Which of the three states the lists are in.
    enum class ListState
    {
        Idle,
        Editing,
        SearchResult
    };
    ListState listState() const { return m_state; }

protected:
    void FormCreate() override;
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;

private:
    void buildTopBar();
    void buildAthleteArea(QWidget *area);
    void buildEntryArea(QWidget *area);
    void layoutDetailPanel();
    void readSettings();
    int setting(int code) const;

    void EnableEditing(bool on);
    void SetEditState(int kind, bool on);
    void FillSqlParams(int kind);
    QString searchCondition() const;
    // "总共N人" for the athlete list as it stands; hidden while it is empty.
    void showCount();

    void AppendAthleteRow(kvl::DataSet *ds, const QString &number, qint64 id);
    bool MarkIfChanged(const QString &oldText, const QString &newText, const QString &field);
    bool SaveAthleteRows();
    // A stored athlete whose name was emptied is deleted by the save with his registrations:
    // asked first, as "删除" asks; false when declined.
    bool confirmNamelessDeletes();
    // The first number of the unit's range that no athlete holds; false (and told) when there
    // is none or the lookup failed.
    bool findFreeNumber(QString &number);
    // The first `count` numbers of the range that no athlete holds, in order; false (and told)
    // when there are not so many or the lookup failed.
    bool findFreeNumbers(int count, QStringList &numbers);
    // The INSERT of athlete `id` from the list, the list's row left where it was; empty when
    // the list lacks him.
    QString athleteInsert(qint64 id);
    // A marked athlete whose number the server holds for another; `proposed` when the form
    // gave the number and the operator did not type it.
    struct NumberClash
    {
        qint64 id;
        QString number;
        QString name;
        bool proposed;
    };
    // After a save refused for a duplicate key: every marked athlete (of `only`, when given)
    // whose number is taken.
    QList<NumberClash> takenNumbers(const QSet<qint64> *only);
    // Names every clash; when the form proposed all those numbers, offers the next free ones
    // in the same box and renumbers on "是" (true: save again).
    bool offerFreeNumbers(const QList<NumberClash> &clashes);
    // A save refused for a stored athlete the server no longer holds: names him and offers to
    // store him again from the list (true: save again).
    bool offerToStoreAgain(qint64 id, const QString &refusal);
    // A save refused for an athlete another station changed: the list is read again, keeping
    // every other edit; the text that says so.
    QString changedElsewhereText();
    // Before a save: the athletes of an uncertain save are found on the server (stored rows
    // from then on) or named and, when the operator agrees, stored again; false when not.
    bool settleAthletesInDoubt();
    QString athleteName(kvl::DataSet &row) const;
    void renumber(qint64 id, const QString &number);
    // After the athlete list was read: what the server holds of its athletes.
    void athletesRead();
    void rememberStoredNumbers(const kvl::DataSet &from);
    // The number the server holds for athlete `id`; the list's number while he is not stored
    // or not known to be.
    QString storedAthleteNumber(qint64 id) const;
    // After a save: his listed registrations carry the number his stored row holds.
    void carryNumberIntoEntries(qint64 id, const QString &number);
    // Runs `save`; refused for a duplicate key, it names the taken numbers (and offers free
    // ones) in m_saveFailure, or, when the number another station held has gone again
    // meanwhile (renumbered, deleted), runs the save once more.
    // `kind` 1 the athlete list, 2 the registrations.
    bool saveMindingNumbers(const std::function<bool(kvl::plugin::TransactionFailure &)> &save,
                            const QSet<qint64> *only, int kind);
    // What a failed save of list `kind` tells: the athlete another station deleted, or the row
    // and field of a value the server refused; empty for the general text.
    QString saveFailureText(const kvl::plugin::TransactionFailure &failure, int kind);
    QString goneAthleteText(kvl::DataSet &row) const;
    QString fieldCaption(const QString &field, int kind) const;
    void AppendEntryRow(kvl::DataSet *ds, qint64 id);
    bool SaveEntryRows();
    // Inside the registrations' save: every count the written rows passed when their events
    // were chosen still holds with them stored; refused, m_entryRefusal says why.
    kvl::plugin::CheckOutcome entryCountsHold(const QList<std::pair<qint64, int>> &written);
    // The registrations' save's locking reads, right after BEGIN: the events counted, the
    // athletes written for, the stored rows rewritten (compared with what the list read).
    kvl::plugin::CheckOutcome entryLocksTaken(const QList<std::pair<qint64, int>> &written,
                                              const QSet<qint64> &athletes);
    // After the writes: the limits hold; what was written is read back.
    kvl::plugin::CheckOutcome entriesHold(const QList<std::pair<qint64, int>> &written);
    // Rows a save left in doubt (its COMMIT lost its answer): one the server holds is written
    // as a stored row, one it lacks is named to the operator before it is added again.
    bool settleEntriesInDoubt();
    // Reads the athlete's registrations again, laying the edits of the marked rows over what
    // the server holds (except where another station changed a column); new rows stay.
    void rereadEntries();
    // The caption a registration column goes by, also for the event's code and id.
    QString entryCaption(const QString &column) const;
    // "运动员“name”（number）" of an athlete of the list; the cursor stays.
    QString athleteWho(qint64 athlete) const;
    int athleteEventLimit();
    // The events of `rows` that count toward the athlete's limit, leaving out row `skip`.
    int athleteEventSum(kvl::DataSet &rows, qint64 skip);
    void storeAcceptedEvent();
    bool addSubEventRows(const QString &range);
    // A count query's CN; nullopt when the query failed.
    std::optional<int> countOf(const QString &sql);
    bool isIndividual(int eventCode) const;
    void closeList(kvl::DataSet *ds);
    // Writes what the focused editor or an open grid cell holds into its list.
    void commitPendingEdits();
    void discardEntries();
    // After a refused save at a focus change: the focus goes back to the athlete whose
    // registrations stay unsaved, for correction (false when he is gone).
    bool returnToUnsavedEntries();
    void warn(const QString &text) const;

public:
    // Components named as the form declares them.
    QLabel *cxLabel_dw, *cxLabel5, *cxLabel4, *cxLabel6, *cxLabel7, *rs_Label;
    kvl::LookupComboBox *ydy_jb_ComboBox, *xm_ComboBox;
    kvl::ChoiceComboBox *ydy_xb_ComboBox;
    QPushButton *ydy_qd_Button, *ydy_qk1_Button, *ydy_cz_Button, *ydy_tj_Button, *ydy_sc_Button,
        *ydy_bc_Button, *yxm_tj_Button, *yxm_sc_Button, *yxm_bc_Button;
    QProgressBar *PBar;
    QSplitter *ydy_Splitter;
    QWidget *czlx_RadioGroup;
    QButtonGroup *czlx_Buttons;
    class QLineEdit *cz_TextEdit;
    kvl::DataGrid *ydy_qk_Grid, *ydy_xm_Grid;
    kvl::GridView *ydy_qk_View, *ydy_xm_View;
    kvl::CellPanel *ydyxx_ASGrid;
    kvl::DbTextEdit *zch_DBTE, *wwxm_DBTE, *zjh_DBTE, *tz_DBMTE, *sg_DBMTE, *gul_DBMTE, *xydw_DBTE,
        *bz_DBTE;
    kvl::DbDateEdit *csrq_DBTE;
    kvl::DbCheckBox *qrf_CheckB;
    kvl::DataSource *DataSource1, *DataSource2, *DataSource3, *DataSource4, *DataSource5;
    kvl::StyleController *FM_Style;
    kvl::SkinController *SkinController;

private:
    ListState m_state = ListState::Idle;
    // The last number check could not tell whether the number is free (its lookup failed or
    // the number is no number), as opposed to finding it taken.
    bool m_numberLookupFailed = false;
    bool m_busy = false; // a save or load runs: focus changes of the grid are not user moves
    // Added here and not stored yet: their save only inserts.
    kvl::plugin::NewRowIds m_newAthletes, m_newEntries;
    athreg::EntryLimits m_entryLimits; // the counts each registration passed
    QString m_entryRefusal;            // why the registrations' save was refused
    bool m_entryConflict = false;      // refused for a stored row changed or deleted elsewhere
    qint64 m_goneAthlete = 0;          // refused for an athlete deleted elsewhere
    // The registrations as the list read them (or this station last stored them).
    kvl::plugin::StoredRowGuard m_entriesAsRead{
        QStringLiteral("kvl_ydybsxmb"), athreg::EntryColumns(),
        [this](const QString &column) { return entryCaption(column); }};
    QString m_saveFailure;       // what a failed save tells instead of the general text
    bool m_failureShown = false; // a failed save's box was shown already
    // The numbers the form gave its new athletes (id to number), until typed over or saved.
    QHash<qint64, QString> m_proposedNumbers;
    // The numbers the server holds for the listed athletes (id to number, as stored), so that a
    // changed number reaches his registrations only with his row, in the same transaction.
    QHash<qint64, QString> m_storedNumbers;
    // What the list read of its stored athletes, in the columns the save writes.
    kvl::plugin::StoredRowGuard m_athletesRead;
    QString m_listSql;                        // the query that read the athlete list
    kvl::plugin::FollowingRead m_entriesRead; // the focused athlete's registrations
};
