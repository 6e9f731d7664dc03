// The focused team's members: the athletes free to join it, its members, and the moves between
// the two lists, each written at once.

#include "CommitProbe.h"
#include "DataRead.h"
#include "F_Common.h"
#include "ServerError.h"
#include "SqlTransaction.h"
#include "TeamSql.h"
#include "dataset.h"
#include "teamevt_Form.h"
#include "utf16text.h"

using kvl::u16;
using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;

namespace {

// Drops a pending edit or insert first, then clears the rows only when the dataset has columns; a
// list that has never been filled is left untouched.
void emptyList(kvl::DataSet *ds)
{
    if (ds->state() != kvl::DataSet::State::Browse)
        ds->cancel();
    if (ds->fieldCount() > 0)
        ds->clearRows();
}

// True only when the dataset has columns and at least one row, so a list whose read produced no
// columns counts as empty.
bool hasRows(kvl::DataSet *ds)
{
    return ds->fieldCount() > 0 && ds->recordCount() > 0;
}

} // namespace

// Runs when focus moves in the team grid. With no team rows it forgets the team (I_JLID 0) and
// empties both athlete lists. Otherwise, for a team other than the last one shown, it caches that
// team's unit, level, sex and event in the *2 fields, which FillSqlParams(1) passes on, looks up
// the member limit and reads both lists again.
void Tteamevt_FM::ttxm_ViewFocusedRecordChanged()
{
    followAccess();
    if (!hasRows(TTXM_DS)) {
        I_JLID = 0;
        emptyList(ClientDataSet4);
        emptyList(ClientDataSet5);
        return;
    }
    const qint64 id = TTXM_DS->field(QStringLiteral("FN_ID")).asInt64();
    // Same team as the last read: the lists stay. Setting I_JLID to 0 beforehand is how other code
    // forces the reread.
    if (id == I_JLID)
        return;
    I_JLID = id;
    I_DWID2 = TTXM_DS->field(QStringLiteral("FN_DW_ID")).asInt64();
    if (I_JBZT > 0)
        I_JBID2 = TTXM_DS->field(QStringLiteral("FN_JB_ID")).asInt64();
    I_XBH2 = TTXM_DS->field(QStringLiteral("FN_XB")).asInteger();
    I_XMH2 = TTXM_DS->field(QStringLiteral("FN_XM_DM")).asInteger();
    // I_XMRS 0 means no size limit, because every size check tests I_XMRS > 0; an event not found
    // in XM_DataSet, or an XM_DataSet without columns, leaves it at 0.
    I_XMRS = 0;
    if (XM_DataSet->fieldCount() > 0 && XM_DataSet->locate(QStringLiteral("FN_CSXM_DM"), I_XMH2))
        I_XMRS = XM_DataSet->field(QStringLiteral("FN_XMRS")).asInteger();
    RefreshAthleteLists();
}

// Fills SQLStrs in the order GetTeamListSql reads it. Kind 1 holds sex, unit, event and level for
// the free-athlete query. Kind 2 holds the team id, the team number, the athlete at the free
// list's cursor and the event, for a join. Kind 3 holds team 0, an empty number, the athlete at
// the member list's cursor and the event, for a release. Any other kind leaves SQLStrs empty.
void Tteamevt_FM::FillSqlParams(int kind)
{
    SQLStrs.clear();
    switch (kind) {
    case 1:
        SQLStrs << QString::number(I_XBH2) << QString::number(I_DWID2) << QString::number(I_XMH2)
                << QString::number(I_JBID2);
        break;
    case 2:
        SQLStrs << TTXM_DS->field(QStringLiteral("FN_ID")).asString()
                << TTXM_DS->field(QStringLiteral("FC_TTBH")).asString()
                << ClientDataSet4->field(QStringLiteral("FN_ID")).asString()
                << TTXM_DS->field(QStringLiteral("FN_XM_DM")).asString();
        break;
    case 3:
        SQLStrs << QStringLiteral("0") << QString()
                << ClientDataSet5->field(QStringLiteral("FN_ID")).asString()
                << TTXM_DS->field(QStringLiteral("FN_XM_DM")).asString();
        break;
    default:
        break;
    }
}

// Reads the free athletes into ClientDataSet4; the members are read with RunTeamSql(5) only when
// the focused team has a positive id.
void Tteamevt_FM::RefreshAthleteLists()
{
    FillSqlParams(1);
    S_Sql = teamevt::GetTeamListSql(1, SQLStrs);
    m_teamListsRead.read(S_Sql, *ClientDataSet4, QStringLiteral("可选运动员"));
    const qint64 id = hasRows(TTXM_DS) ? TTXM_DS->field(QStringLiteral("FN_ID")).asInt64() : 0;
    if (id > 0)
        RunTeamSql(5, id);
}

// Joins the free list's current athlete to the focused team in one transaction. Locked reads
// decide before the update runs: a missing team row gives TeamGone; with a limit, the server's
// count gives Full (limit 4 and 4 held is Full even when the list shows 3); no registration row
// gives RegistrationGone. A failed read or statement gives Failed.
Tteamevt_FM::JoinOutcome Tteamevt_FM::AssignAthlete()
{
    FillSqlParams(2);
    S_Sql = teamevt::GetTeamListSql(2, SQLStrs);
    const QString team = SQLStrs.at(0);
    // The team row is locked first, so every station's join of this team, its save and its
    // deletion take their turns; the checks then read what the server holds.
    kvl::plugin::SqlTransaction tx;
    kvl::DataSet check;
    if (!tx.ok() || !kvl::plugin::readDataSet(teamevt::LockTeamSql(team), check))
        return JoinOutcome::Failed;
    if (check.recordCount() == 0)
        return JoinOutcome::TeamGone;
    if (I_XMRS > 0) {
        if (!kvl::plugin::readDataSet(teamevt::LockMemberCountSql(team), check) ||
            check.recordCount() == 0)
            return JoinOutcome::Failed;
        if (check.field(QStringLiteral("CN")).asInteger() >= I_XMRS)
            return JoinOutcome::Full;
    }
    if (!kvl::plugin::readDataSet(teamevt::LockRegistrationSql(SQLStrs.at(2), SQLStrs.at(3)),
                                  check))
        return JoinOutcome::Failed;
    if (check.recordCount() == 0)
        return JoinOutcome::RegistrationGone;
    // Another team on the registration refuses the join; 0 or this same team passes. Ids are
    // compared as text, so FN_TTID 42 becomes "42" and matches a team text of "42".
    for (check.first(); !check.eof(); check.next()) {
        const qint64 in = check.field(QStringLiteral("FN_TTID")).asInt64();
        if (in != 0 && QString::number(in) != team)
            return JoinOutcome::Taken;
    }
    if (!tx.exec(S_Sql))
        return JoinOutcome::Failed;
    if (tx.commit())
        return JoinOutcome::Joined;
    // A refused commit whose answer arrived stored nothing; only a lost answer is looked up on the
    // server.
    if (!tx.commitAnswerLost())
        return JoinOutcome::Failed;
    // Stored or not, the server tells: the registration carries the team or it does not.
    const std::optional<qint64> in = teamOnServer(SQLStrs.at(2), SQLStrs.at(3));
    if (!in)
        return JoinOutcome::Uncertain;
    return QString::number(*in) == team ? JoinOutcome::Joined : JoinOutcome::Failed;
}

// Gives the team that this athlete's registration for the event carries on the server. A failed
// read gives no value, and a missing registration row gives 0, the same as a registration without
// a team.
std::optional<qint64> Tteamevt_FM::teamOnServer(const QString &athleteId, const QString &eventCode)
{
    kvl::DataSet held;
    if (!kvl::plugin::readDataSet(teamevt::LockRegistrationSql(athleteId, eventCode), held))
        return std::nullopt;
    return held.recordCount() > 0 ? held.field(QStringLiteral("FN_TTID")).asInt64() : 0;
}

// ReleaseMemberSql matches only a registration that still carries this team. When the commit
// answer is lost, the probe reads the registration again: this team still on it means not stored,
// another team or 0 means stored, and a failed read means unknown.
Tteamevt_FM::ReleaseOutcome Tteamevt_FM::ReleaseAthlete()
{
    FillSqlParams(3);
    S_Sql = teamevt::ReleaseMemberSql(TTXM_DS->field(QStringLiteral("FN_ID")).asString(),
                                      SQLStrs.at(2), SQLStrs.at(3));
    const QString team = TTXM_DS->field(QStringLiteral("FN_ID")).asString();
    const QString athlete = SQLStrs.at(2);
    const QString event = SQLStrs.at(3);
    // A lost answer is settled on the server: out of this team means released.
    const kvl::plugin::CommitProbe released = [this, team, athlete, event] {
        const std::optional<qint64> in = teamOnServer(athlete, event);
        if (!in)
            return kvl::plugin::CommitState::Unknown;
        return QString::number(*in) == team ? kvl::plugin::CommitState::NotStored
                                            : kvl::plugin::CommitState::Stored;
    };
    // Changing nothing: another station moved or released the athlete since the list was read.
    kvl::plugin::TransactionFailure failure;
    if (kvl::plugin::runInTransaction({kvl::plugin::SqlStatement(S_Sql, QStringLiteral("moved"))},
                                      &failure, {}, released))
        return ReleaseOutcome::Released;
    // This is tested before uncertain, so a statement that changed nothing is reported as
    // NotMember.
    if (!failure.gone.isEmpty())
        return ReleaseOutcome::NotMember;
    return failure.uncertain ? ReleaseOutcome::Uncertain : ReleaseOutcome::Failed;
}

// With no team focused the change is refused silently. A team of another unit is refused with a
// warning.
bool Tteamevt_FM::membersMayChange()
{
    if (!hasRows(TTXM_DS))
        return false;
    if (!currentTeamEditable()) {
        warn(QStringLiteral("只能为本单位的代表队调整运动员。"));
        return false;
    }
    return true;
}

// Checks in this order: editability, then the unsaved check, then the size shown in the list, then
// AssignAthlete, which checks everything again on the server. The lists are reread whatever the
// outcome.
void Tteamevt_FM::tj_ButtonClick()
{
    if (!membersMayChange() || !hasRows(ClientDataSet4))
        return;
    // A registration must never point at a team the server does not hold.
    if (currentTeamUnsaved()) {
        warn(QStringLiteral("此代表队尚未保存，请先保存，再添加运动员。"));
        return;
    }
    // For example, with limit 3 and 3 rows shown, the members are reread. If another station
    // released one, 2 remain and the join goes on.
    if (I_XMRS > 0 && ClientDataSet5->recordCount() >= I_XMRS) {
        // Full by the list: read the members again, another station may have changed them.
        RunTeamSql(5, TTXM_DS->field(QStringLiteral("FN_ID")).asInt64());
        if (ClientDataSet5->fieldCount() == 0) // told by the read
            return;
        if (ClientDataSet5->recordCount() >= I_XMRS) {
            warn(fullMessage());
            return;
        }
    }
    const JoinOutcome outcome = AssignAthlete();
    if (outcome != JoinOutcome::Joined)
        warn(joinRefusal(outcome));
    RefreshAthleteLists();
}

QString Tteamevt_FM::fullMessage() const
{
    return QStringLiteral("此代表队人数为：") + QString::number(I_XMRS) +
           QStringLiteral("人，人数已满。");
}

QString Tteamevt_FM::joinRefusal(JoinOutcome outcome) const
{
    switch (outcome) {
    case JoinOutcome::Full:
        return fullMessage();
    case JoinOutcome::Taken:
        return QStringLiteral("该运动员已在此项目的另一个代表队中。");
    case JoinOutcome::TeamGone:
        return QStringLiteral("此代表队已不在数据库中，请重新打开团体项目。");
    case JoinOutcome::RegistrationGone:
        return QStringLiteral("该运动员的此项报名已不在数据库中，未加入代表队。");
    case JoinOutcome::Uncertain:
        return QStringLiteral("加入代表队时与数据库服务器的连接中断，无法确定运动员是否已加入"
                              "代表队，请重新打开团体项目查看。");
    default:
        return QStringLiteral("运动员未能加入代表队，请重试。");
    }
}

void Tteamevt_FM::sc_ButtonClick()
{
    if (!membersMayChange() || !hasRows(ClientDataSet5))
        return;
    const ReleaseOutcome outcome = ReleaseAthlete();
    // The lists are read again either way: they show what the server holds.
    RefreshAthleteLists();
    if (outcome != ReleaseOutcome::Released)
        warn(releaseRefusal(outcome));
}

QString Tteamevt_FM::releaseRefusal(ReleaseOutcome outcome) const
{
    switch (outcome) {
    case ReleaseOutcome::NotMember:
        return QStringLiteral("该运动员已不在此代表队中（另一工作站已调整），列表已重新读取。");
    case ReleaseOutcome::Uncertain:
        return QStringLiteral("退出代表队时与数据库服务器的连接中断，无法确定运动员是否已退出"
                              "代表队，请重新打开团体项目查看。");
    default:
        return QStringLiteral("运动员未能退出代表队，请重试。");
    }
}

void Tteamevt_FM::qbtj_ButtonClick()
{
    if (!membersMayChange() || !hasRows(ClientDataSet4))
        return;
    if (currentTeamUnsaved()) {
        warn(QStringLiteral("此代表队尚未保存，请先保存，再添加运动员。"));
        return;
    }
    MoveAllAthletes(ClientDataSet4, true);
}

void Tteamevt_FM::qbsc_ButtonClick()
{
    if (!membersMayChange() || !hasRows(ClientDataSet5))
        return;
    MoveAllAthletes(ClientDataSet5, false);
}

// Walks the list with setRecNo(i + 1) because record numbers start at 1. The lists are not reread
// inside the loop, so the indices stay valid. count starts at the members shown and grows with
// each join: limit 5 and 3 members stop the adding after two joins. One reread and at most one
// message follow the loop.
void Tteamevt_FM::MoveAllAthletes(kvl::DataSet *list, bool add)
{
    int count = ClientDataSet5->fieldCount() > 0 ? ClientDataSet5->recordCount() : 0;
    QString refusal;
    list->disableControls();
    for (int i = 0; i < list->recordCount(); ++i) {
        if (add && I_XMRS > 0 && count >= I_XMRS)
            break;
        list->setRecNo(i + 1);
        if (!add) {
            const ReleaseOutcome outcome = ReleaseAthlete();
            // A release in doubt stops the run. A failure overwrites the message, and a NotMember
            // message is kept only when nothing was set before.
            if (outcome == ReleaseOutcome::Uncertain) {
                refusal = releaseRefusal(outcome);
                break;
            }
            if (outcome == ReleaseOutcome::Failed)
                refusal = QStringLiteral("有运动员未能退出代表队，请重试。");
            else if (outcome == ReleaseOutcome::NotMember && refusal.isEmpty())
                refusal = QStringLiteral(
                    "有运动员已不在此代表队中（另一工作站已调整），列表已重新读取。");
            continue;
        }
        const JoinOutcome outcome = AssignAthlete();
        if (outcome == JoinOutcome::Joined) {
            ++count;
            continue;
        }
        // Filled meanwhile from another station: stop as at the size, without a message.
        if (outcome == JoinOutcome::Full)
            break;
        // Other refusals keep the last message. A gone team or a lost answer stops the run; the
        // rest go on with the next athlete.
        refusal = joinRefusal(outcome);
        if (outcome == JoinOutcome::TeamGone || outcome == JoinOutcome::Uncertain)
            break;
    }
    list->enableControls();
    RefreshAthleteLists();
    if (!refusal.isEmpty())
        warn(refusal);
}
