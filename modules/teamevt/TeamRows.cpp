// Team rows: adding under the per-unit limit, deleting with the members' release, the two cell
// validations and the save.

#include "CommitProbe.h"
#include "DataRead.h"
#include "F_Common.h"
#include "LeaveQuestion.h"
#include "MarkedRowSave.h"
#include "SaveRefusal.h"
#include "SqlTransaction.h"
#include "TeamSql.h"
#include "choicecombobox.h"
#include "dataset.h"
#include "dialogs.h"
#include "gridview.h"
#include "lookupcombobox.h"
#include "teamevt_Form.h"
#include "utf16text.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QScopeGuard>

using kvl::u16;
using kvl::plugin::fromServiceText;
using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;

namespace {

// Set to 1 on every row added or edited here. After a successful save, rows whose mark is no
// longer 1 are dropped from m_unsaved and m_newTeams.
const QString Mark = QStringLiteral("gridmark");

// A value of visible row `row` as a whole number; empty counts as 0.
qint64 wholeAt(kvl::DataSet *ds, int row, int column)
{
    // toLongLong gives 0 for an empty or null value, so a team without a level compares equal to
    // level id 0.
    return ds->visibleValue(row, column).toLongLong();
}

} // namespace

// Puts ds's cursor on the row whose list field equals the combo's text. It returns false for a
// list without columns or rows, for empty text, or when a reloaded list no longer holds the text.
bool Tteamevt_FM::chosenRow(kvl::DataSet *ds, kvl::LookupComboBox *combo)
{
    const QString text = combo->currentText();
    if (ds->fieldCount() == 0 || ds->recordCount() == 0 || text.isEmpty())
        return false;
    const QString field = combo->listField();
    // The combo moves the list's cursor; a list reloaded since then is found again by the text.
    if (ds->field(field).asString() == text)
        return true;
    return ds->locate(field, text);
}

// Counts the listed teams, saved and unsaved alike, whose unit, level, sex and event equal I_DWID,
// I_JBID, I_XBH and I_XMH; ttxm_tj_ButtonClick sets the last three just before calling it.
int Tteamevt_FM::countTeams()
{
    const int dw = TTXM_DS->fieldIndex(QStringLiteral("FN_DW_ID"));
    const int jb = TTXM_DS->fieldIndex(QStringLiteral("FN_JB_ID"));
    const int xb = TTXM_DS->fieldIndex(QStringLiteral("FN_XB"));
    const int xm = TTXM_DS->fieldIndex(QStringLiteral("FN_XM_DM"));
    int count = 0;
    // Read without moving the cursor, so the grid is not repainted row by row.
    for (int i = 0; i < TTXM_DS->recordCount(); ++i)
        if (wholeAt(TTXM_DS, i, dw) == I_DWID && wholeAt(TTXM_DS, i, jb) == I_JBID &&
            wholeAt(TTXM_DS, i, xb) == I_XBH && wholeAt(TTXM_DS, i, xm) == I_XMH)
            ++count;
    return count;
}

// Adds a team row locally, marked for the next save. The order is: inputs, the team list, level
// and event rows, the per-unit limit, a uuid for the team number, the duplicate-name check, a uuid
// for the row id, then the append. Nothing reaches the server here; checkAddedTeams repeats the
// limit and name checks at save time.
void Tteamevt_FM::ttxm_tj_ButtonClick()
{
    const bool levels = I_JBZT > 0;
    if ((levels && ttc_jb_ComboBox->currentText().isEmpty()) ||
        ttc_xb_CB->currentText().isEmpty() || ttc_xm_CB->currentText().isEmpty() ||
        ttc_mc_TE->text().trimmed().isEmpty()) { // a name of blanks names no team
        warn(QStringLiteral("各编辑框内容不能为空！"));
        return;
    }
    if (TTXM_DS->fieldCount() == 0) {
        warn(QStringLiteral("代表队列表查询失败，请重试。"));
        return;
    }
    if (levels) {
        if (!chosenRow(ClientDataSet2, ttc_jb_ComboBox)) {
            warn(QStringLiteral("各编辑框内容不能为空！"));
            return;
        }
        I_JBID = ClientDataSet2->field(QStringLiteral("FN_ID")).asInt64();
        I_JBH = ClientDataSet2->field(QStringLiteral("FN_CSJB_BH")).asInteger();
    } else {
        I_JBID = 0;
        I_JBH = 0;
    }
    const QString sexText = ttc_xb_CB->currentText().trimmed();
    // Sex is 1 only for that exact trimmed text; any other choice stores 0.
    I_XBH = sexText == QStringLiteral("男") ? 1 : 0;
    if (!chosenRow(ClientDataSet3, ttc_xm_CB)) {
        warn(QStringLiteral("各编辑框内容不能为空！"));
        return;
    }
    I_XMID = ClientDataSet3->field(QStringLiteral("FN_ID")).asInt64();
    I_XMH = ClientDataSet3->field(QStringLiteral("FN_CSXM_DM")).asInteger();
    const int eventNo = ClientDataSet3->field(QStringLiteral("FN_CSXM_BH")).asInteger();
    int limit = ClientDataSet3->field(QStringLiteral("FN_DWRS")).asInteger();
    const int count = countTeams();
    // FN_DWRS 0 falls back to F_int2, and a limit at or below 0 means no limit. For example, limit
    // 2 with 2 matching rows already listed refuses the add.
    if (limit == 0)
        limit = F_int2;
    if (limit > 0 && count >= limit) {
        warn(QStringLiteral("此项目，每个单位只能报") + QString::number(limit) +
             QStringLiteral("个代表队，此项目已报满。"));
        return;
    }
    // This id only supplies the tail of the team number; the row's own id is taken separately
    // below.
    const qint64 numberId = G_UniDataIF->GetUUID();
    if (numberId == 0) {
        warn(QStringLiteral("无法取得新的记录编号，代表队未添加。"));
        return;
    }
    const QString teamNo = teamevt::ComposeTeamNo(I_DWH, I_JBH, I_XBH, eventNo, numberId);
    const QString name = ttc_mc_TE->text().trimmed();
    const QString eventText = ttc_xm_CB->currentText().trimmed();
    const int dw = TTXM_DS->fieldIndex(QStringLiteral("FN_DW_ID"));
    const int jb = TTXM_DS->fieldIndex(QStringLiteral("FN_JB_ID"));
    const int xb = TTXM_DS->fieldIndex(QStringLiteral("FN_XB"));
    const int xm = TTXM_DS->fieldIndex(QStringLiteral("FN_XM_DM"));
    const int mc = TTXM_DS->fieldIndex(QStringLiteral("FC_DBD_MC"));
    // A row with the same unit, level, sex, event and exact name is a duplicate, and that row is
    // focused before the warning.
    for (int i = 0; i < TTXM_DS->recordCount(); ++i) {
        if (wholeAt(TTXM_DS, i, dw) != I_DWID || wholeAt(TTXM_DS, i, jb) != I_JBID ||
            wholeAt(TTXM_DS, i, xb) != I_XBH || wholeAt(TTXM_DS, i, xm) != I_XMH ||
            TTXM_DS->visibleValue(i, mc).toString() != name)
            continue;
        TTXM_DS->setRecNo(i + 1);
        const QString level =
            levels ? ttc_jb_ComboBox->currentText().trimmed() + QStringLiteral("_") : QString();
        warn(level + S_DWM + QStringLiteral("_") + sexText + QStringLiteral("子") + eventText +
             QStringLiteral("：“") + name + QStringLiteral("”代表队已存在！"));
        return;
    }
    const qint64 id = G_UniDataIF->GetUUID();
    if (id == 0) {
        warn(QStringLiteral("无法取得新的记录编号，代表队未添加。"));
        return;
    }
    m_busy = true;
    TTXM_DS->append();
    TTXM_DS->field(QStringLiteral("FN_DW_ID")).setValue(I_DWID);
    TTXM_DS->field(QStringLiteral("FN_DW_BH")).setValue(I_DWH);
    TTXM_DS->field(QStringLiteral("FC_CSDW_NAME")).setValue(S_DWM);
    if (levels) {
        TTXM_DS->field(QStringLiteral("FN_JB_ID")).setValue(I_JBID);
        TTXM_DS->field(QStringLiteral("FN_JB_BH")).setValue(I_JBH);
        TTXM_DS->field(QStringLiteral("FC_CSJB_NAME"))
            .setValue(ClientDataSet2->field(QStringLiteral("FC_CSJB_NAME")).asString());
    }
    TTXM_DS->field(QStringLiteral("FN_XB")).setValue(I_XBH);
    TTXM_DS->field(QStringLiteral("FC_CXB")).setValue(ttc_xb_CB->currentText());
    TTXM_DS->field(QStringLiteral("FN_ID")).setValue(id);
    TTXM_DS->field(QStringLiteral("FN_XM_ID")).setValue(I_XMID);
    TTXM_DS->field(QStringLiteral("FN_XM_DM")).setValue(I_XMH);
    TTXM_DS->field(QStringLiteral("FC_TTBH")).setValue(teamNo);
    TTXM_DS->field(QStringLiteral("FC_TT_XM")).setValue(eventText);
    TTXM_DS->field(QStringLiteral("FC_DBD_MC")).setValue(name);
    TTXM_DS->field(Mark).setValue(1);
    TTXM_DS->post();
    m_busy = false;
    // m_unsaved keeps the limit, or 0 for none, for checkAddedTeams; m_newTeams records the id as
    // a new team.
    m_unsaved.insert(id, limit > 0 ? limit : 0);
    m_newTeams.add(id);
    If_data_change = true;
    ttxm_View->expandAll();
    // Called directly so the lists follow the focused row; an id other than I_JLID makes them read
    // again.
    ttxm_ViewFocusedRecordChanged();
}

// Deletes the focused team on the server at once, outside the save. RunTeamSql leaves its
// statement in S_Sql, so the kind 3 statement is copied before kind 4 replaces it. As in
// ReleaseAthlete, the fourth argument settles a lost commit answer. Only after the server run is
// the local row removed and the id dropped from every tracking set, so no later save inserts or
// expects it.
void Tteamevt_FM::ttxm_sc_ButtonClick()
{
    if (TTXM_DS->fieldCount() == 0 || TTXM_DS->recordCount() == 0)
        return;
    if (!currentTeamEditable()) {
        warn(QStringLiteral("只能删除本单位的代表队。"));
        return;
    }
    if (!G_ComIF->SCTS(nullptr))
        return;
    const qint64 id = TTXM_DS->field(QStringLiteral("FN_ID")).asInt64();
    RunTeamSql(3, id);
    const QString deleteRow = S_Sql;
    RunTeamSql(4, id);
    // The row and its members' links go together, or neither does.
    if (!kvl::plugin::runInTransaction({deleteRow, S_Sql}, nullptr, {},
                                       kvl::plugin::rowsGone(QStringLiteral("kvl_ttxmb"), {id}))) {
        warn(QStringLiteral("删除失败，代表队未删除，请重试。"));
        return;
    }
    if (TTXM_DS->state() != kvl::DataSet::State::Browse)
        TTXM_DS->cancel();
    if (TTXM_DS->locate(QStringLiteral("FN_ID"), id))
        TTXM_DS->deleteRecord();
    m_unsaved.remove(id);
    m_newTeams.remove(id);
    m_stored.forget(id);
    ttxm_ViewFocusedRecordChanged();
}

// Refuses any edit of another unit's team. A changed value is reported to the services with
// If_data_change; an unchanged one is accepted silently.
bool Tteamevt_FM::tt_ColumnPropertiesValidate(const QString &field, const QVariant &entered)
{
    if (!currentTeamEditable())
        return false;
    if (TTXM_DS->field(field).asString() != entered.toString())
        G_ComIF->FeildChanged(TTXM_DS, If_data_change);
    return true;
}

// A value equal to the stored one apart from surrounding blanks is accepted without marking the
// row. Otherwise the text and its parsed number are stored together, the row is marked, and the
// editor gets the trimmed text.
bool Tteamevt_FM::tt_zgscj_ColumnPropertiesValidate(QVariant &entered)
{
    if (!currentTeamEditable())
        return false;
    const QString typed = entered.toString().trimmed();
    if (typed == TTXM_DS->field(QStringLiteral("FC_ZGS_CJ")).asString().trimmed())
        return true;
    // A result the services cannot read raises before anything is stored.
    const double value = G_ComIF->BscjToInt2(u16(typed));
    if (TTXM_DS->state() == kvl::DataSet::State::Browse)
        TTXM_DS->edit();
    TTXM_DS->field(QStringLiteral("FC_ZGS_CJ")).setValue(typed);
    TTXM_DS->field(QStringLiteral("FD_ZGS_CJ")).setValue(value);
    TTXM_DS->field(Mark).setValue(1);
    entered = typed;
    If_data_change = true;
    return true;
}

void Tteamevt_FM::ttxm_bc_ButtonClick()
{
    SaveIfChanged(false);
}

// Returns true when the caller may go on: nothing changed, the changes were dropped, or the save
// succeeded. Stay returns false. Drop only clears the flag, and the rows keep their values and
// marks. A pending edit is posted first so the save includes it.
bool Tteamevt_FM::SaveIfChanged(bool ask)
{
    if (!If_data_change)
        return true;
    if (ask) {
        const auto answer =
            kvl::plugin::askSaveOnLeave(QStringLiteral("“团体项目报名表”表纪录已修改，保存吗？"));
        if (answer == kvl::plugin::LeaveAnswer::Stay)
            return false;
        if (answer == kvl::plugin::LeaveAnswer::Drop) {
            If_data_change = false;
            return true;
        }
    }
    if (TTXM_DS->state() != kvl::DataSet::State::Browse)
        TTXM_DS->post();
    if (!SaveTeamRows()) {
        // The rows stay marked and the flag set: the next save offers them again.
        warn(m_saveRefusal.isEmpty()
                 ? QStringLiteral("“团体项目报名表”表保存失败，数据库中的记录未改变，请重试。")
                 : m_saveRefusal);
        return false;
    }
    If_data_change = false;
    return true;
}

// Takes a snapshot of a new row for checkAddedTeams. where is the message prefix of level, unit,
// sex and event text, and the level part is added only when levels are in use and the row names
// one.
Tteamevt_FM::AddedTeam Tteamevt_FM::addedTeam(kvl::DataSet &row, int limit) const
{
    AddedTeam team;
    team.levelId = row.field(QStringLiteral("FN_JB_ID")).asInt64();
    team.sex = row.field(QStringLiteral("FN_XB")).asInteger();
    team.eventCode = row.field(QStringLiteral("FN_XM_DM")).asInteger();
    team.limit = limit;
    team.name = row.field(QStringLiteral("FC_DBD_MC")).asString().trimmed();
    const QString level = row.field(QStringLiteral("FC_CSJB_NAME")).asString().trimmed();
    team.where = (I_JBZT > 0 && !level.isEmpty() ? level + QStringLiteral("_") : QString()) +
                 S_DWM + QStringLiteral("_") +
                 row.field(QStringLiteral("FC_CXB")).asString().trimmed() + QStringLiteral("子") +
                 row.field(QStringLiteral("FC_TT_XM")).asString().trimmed();
    return team;
}

// The check sees the rows already written, so each locked read includes this station's own new
// team. That is why more than the limit refuses: limit 2 with 3 rows held means another station
// added one. A name held more than once refuses the same way. A failed read gives Failed, and each
// refusal leaves its text in m_saveRefusal.
kvl::plugin::CheckOutcome Tteamevt_FM::checkAddedTeams(const QList<AddedTeam> &added)
{
    using kvl::plugin::CheckOutcome;
    const QString unsaved = QStringLiteral("团体项目报名表未保存，数据库中的记录未改变。");
    for (const AddedTeam &team : added) {
        kvl::DataSet held;
        if (!kvl::plugin::readDataSet(
                teamevt::LockUnitTeamsSql(I_DWID, team.levelId, team.sex, team.eventCode), held))
            return CheckOutcome::Failed;
        if (team.limit > 0 && held.recordCount() > team.limit) {
            m_saveRefusal = team.where + QStringLiteral("：此项目，每个单位只能报") +
                            QString::number(team.limit) +
                            QStringLiteral("个代表队，此项目已报满。") + unsaved;
            return CheckOutcome::Refuse;
        }
        int named = 0;
        for (held.first(); !held.eof(); held.next())
            named +=
                held.field(QStringLiteral("FC_DBD_MC")).asString().trimmed() == team.name ? 1 : 0;
        if (named > 1) {
            m_saveRefusal = team.where + QStringLiteral("：“") + team.name +
                            QStringLiteral("”代表队已存在！") + unsaved;
            return CheckOutcome::Refuse;
        }
    }
    return CheckOutcome::Pass;
}

QString Tteamevt_FM::teamName(kvl::DataSet &row) const
{
    return QStringLiteral("代表队“") + row.field(QStringLiteral("FC_DBD_MC")).asString().trimmed() +
           QStringLiteral("”（") + row.field(QStringLiteral("FC_TTBH")).asString().trimmed() +
           QStringLiteral("）");
}

QString Tteamevt_FM::goneTeamText(kvl::DataSet &row) const
{
    return teamName(row) + QStringLiteral("已被另一工作站删除，保存未完成，数据库中的记录未改变。"
                                          "请重新打开团体项目。");
}

// Builds the text for a save refused by m_stored. For a missing team only the refusal is returned.
// Otherwise the list is read again and merged, keeping rows still in m_unsaved.
QString Tteamevt_FM::guardRefusalText()
{
    const qint64 missing = m_stored.missing();
    if (missing != 0) {
        // Not there after a save in doubt: it is added again only by the operator's next save.
        if (m_newTeams.inDoubt(missing))
            m_newTeams.add(missing);
        return m_stored.refusal();
    }
    kvl::DataSet fresh;
    if (!kvl::plugin::readDataSet(teamevt::GetTeamSql(4, {}), fresh))
        return m_stored.refusal() + QStringLiteral("列表未能重新读取，请重新打开团体项目。");
    m_busy = true;
    m_stored.mergeReread(*TTXM_DS, fresh, [this](qint64 id) { return m_unsaved.contains(id); });
    ttxm_View->expandAll();
    m_busy = false;
    I_JLID = 0; // the members are read again for the focused team
    ttxm_ViewFocusedRecordChanged();
    return m_stored.refusal() + QStringLiteral("列表已重新读取：该项现为另一工作站保存的内容，"
                                               "您的其他修改仍保留，请检查后再保存。");
}

// Chooses the message in order: a commit in doubt, then a row gone on the server, then a refused
// value named by the failed row's team and the failed column's caption.
QString Tteamevt_FM::saveFailureText(const kvl::plugin::TransactionFailure &failure)
{
    if (failure.uncertain)
        return kvl::plugin::uncertainSaveText(failure, QStringLiteral("团体项目报名表"));
    if (!failure.gone.isEmpty())
        return failure.gone;
    const QString name =
        kvl::plugin::textAtRow(*TTXM_DS, failure.recNo, QStringLiteral("FC_DBD_MC"));
    return kvl::plugin::refusedValueText(
        failure, QStringLiteral("团体项目报名表"), name,
        [this](const QString &column) { return kvl::plugin::captionOfField(ttxm_View, column); });
}

// Writes every marked row in one transaction. m_stored.begin must come before the run and finish
// after it, since the per-row statements register what its read-back compares. Any refusal leaves
// the rows marked.
bool Tteamevt_FM::SaveTeamRows()
{
    m_busy = true;
    m_saveRefusal.clear();
    const auto idle = qScopeGuard([this] { m_busy = false; });
    // The new teams, checked on the server once written: another station of this unit may
    // have saved teams of the same event since this list was read.
    QList<AddedTeam> added;
    const auto rowStatements = [this, &added](kvl::DataSet &row) {
        const qint64 id = row.field(QStringLiteral("FN_ID")).asInt64();
        // Only this unit's own rows are written, and never one without an id.
        if (id == 0 || row.field(QStringLiteral("FN_DW_ID")).asInt64() != I_DWID)
            return kvl::plugin::SqlStatements();
        // A new team is only inserted (deleting a key that is not there takes a gap lock, where
        // two stations deadlock); a stored one that another station deleted is not brought back.
        if (m_unsaved.contains(id))
            added << addedTeam(row, m_unsaved.value(id));
        // Three cases: a new team whose earlier insert is in doubt is expected, with a message
        // offering to add it again; a stored team is expected with the deleted-elsewhere message;
        // a new team not in doubt is not expected at all.
        if (m_newTeams.inDoubt(id))
            m_stored.expect(id, teamName(row),
                            teamName(row) +
                                QStringLiteral("不在数据库中：上次保存时与数据库服务器的连接中断，"
                                               "未能存入，或已被另一工作站删除。保存未完成，"
                                               "数据库中的记录未改变。此行仍在列表中，"
                                               "再保存一次将重新添加。"));
        else if (!m_newTeams.contains(id))
            m_stored.expect(id, teamName(row), goneTeamText(row));
        m_stored.written(id);
        // rowWrite receives m_newTeams, the GetSXsql1 text for this id and the INSERT; which of
        // them is used depends on the id's state there.
        return kvl::plugin::rowWrite(
            m_newTeams, id, QStringLiteral("kvl_ttxmb"),
            fromServiceText(
                G_ComIF->GetSXsql1(11, u16(QStringLiteral("kvl_ttxmb")), u16(QString::number(id)))),
            goneTeamText(row), teamevt::GetTeamInsertSql(&row, 1));
    };
    const kvl::plugin::TransactionCheck readBack = m_stored.readBack();
    // The new-team check runs first, and the read-back runs only when it passes.
    const auto check = [this, &added, &readBack] {
        const kvl::plugin::CheckOutcome outcome = checkAddedTeams(added);
        return outcome == kvl::plugin::CheckOutcome::Pass ? readBack() : outcome;
    };
    // The stored teams it rewrites are locked and compared with what the list read first.
    m_stored.begin();
    kvl::plugin::TransactionFailure failure;
    const bool saved = kvl::plugin::saveMarkedRows(*TTXM_DS, PBar, rowStatements, &failure, check,
                                                   m_stored.before());
    m_stored.finish(saved, failure);
    m_newTeams.takeFailure(failure);
    // A refusal set during the check wins; otherwise the m_stored refusal text, or else the
    // failure text.
    if (!saved && m_saveRefusal.isEmpty())
        m_saveRefusal =
            m_stored.refusal().isEmpty() ? saveFailureText(failure) : guardRefusalText();
    if (saved)
        m_stored.applyStored(*TTXM_DS);
    // Rows still marked keep their entries; the rest were stored and leave m_unsaved and
    // m_newTeams.
    if (saved && TTXM_DS->fieldCount() > 0) {
        const int mark = TTXM_DS->fieldIndex(Mark);
        const int idColumn = TTXM_DS->fieldIndex(QStringLiteral("FN_ID"));
        for (int i = 0; i < TTXM_DS->recordCount(); ++i)
            if (TTXM_DS->visibleValue(i, mark).toInt() != 1) {
                const qint64 id = TTXM_DS->visibleValue(i, idColumn).toLongLong();
                m_unsaved.remove(id);
                m_newTeams.remove(id);
            }
    }
    followAccess();
    return saved;
}
