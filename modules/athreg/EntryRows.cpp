// The focused athlete's event registrations: adding, the entry limits, all-round events,
// editing, deleting and saving.

#include "AthleteSql.h"
#include "CommitProbe.h"
#include "DataRead.h"
#include "F_Common.h"
#include "MarkedRowSave.h"
#include "SqlTransaction.h"
#include "UniDataStatus.h"
#include "athreg_Form.h"
#include "datagrid.h"
#include "dataset.h"
#include "dialogs.h"
#include "gridview.h"
#include "sqlquote.h"
#include "utf16text.h"

#include <QMessageBox>
#include <QProgressBar>
#include <QSet>

#include <algorithm>

using kvl::u16;
using kvl::plugin::fromServiceText;
using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;

namespace {

// Keeps the focused athlete's registrations in two datasets, ClientDataSet2 and ChDataSet2, whose
// rows share an FN_ID and are found by it, with ChDataSet4 as the event list that findEvent
// positions on. An event entered in the grid is checked by CheckEntryAllowed, which fills the I_
// and S_ members that storeAcceptedEvent then writes, so validation has to run before the
// value-changed handler. Rows created here are tracked in m_newEntries, so a save inserts them,
// while stored rows are deleted and inserted again. The save takes locks in a fixed order,
// rechecks the counts and limits recorded in m_entryLimits, and on a conflict offers to read the
// rows again.
const QString Name = QStringLiteral("FC_CSXM_NAME");

// The row of `events` named exactly `name`, made current; false when there is none.
bool findEvent(kvl::DataSet *events, const QString &name)
{
    // Moves the current row of events to the match, so callers read that event's fields straight
    // after; an empty list or an empty name gives false without a search.
    return events->fieldCount() > 0 && !name.isEmpty() && events->locate(Name, name);
}

// The sub-event range the services hold for an event code, trimmed; it is passed to bp_Data_cx and
// used as a filter on ClientDataSet2, and empty means none is set.
QString codeRange(int eventCode)
{
    return fromServiceText(
               G_UniDataIF->SC_QN_XMDM(eventCode, u16(QStringLiteral("FN_CSXM_DM")), nullptr))
        .trimmed();
}

} // namespace

// Appends and posts one registration row with the given id; it is called once for each dataset
// with the same id, so later locate calls find the pair. gridmark 1 marks the row, and with no
// athlete shown the number is empty and FN_YDY_ID2 is 0.
void Tathreg_FM::AppendEntryRow(kvl::DataSet *ds, qint64 id)
{
    ds->append();
    ds->field(QStringLiteral("FN_ID")).setValue(id);
    const bool athlete = ClientDataSet1->fieldCount() > 0 && ClientDataSet1->recordCount() > 0;
    // The number his stored row holds: a typed one reaches his registrations with his row.
    ds->field(QStringLiteral("FC_YDY_ID"))
        .setValue(
            athlete ? storedAthleteNumber(ClientDataSet1->field(QStringLiteral("FN_ID")).asInt64())
                    : QString());
    ds->field(QStringLiteral("FN_YDY_ID2"))
        .setValue(athlete ? ClientDataSet1->field(QStringLiteral("FN_ID")).asInt64() : 0);
    ds->field(QStringLiteral("FN_SJ")).setValue(0);
    ds->field(QStringLiteral("gridmark")).setValue(1);
    ds->post();
}

// Adds an empty registration for the shown athlete to both datasets and raises the save flag;
// nothing reaches the database until the save.
void Tathreg_FM::yxm_tj_ButtonClick()
{
    if (ClientDataSet2->fieldCount() == 0)
        return;
    // A registration needs an athlete to belong to.
    if (ClientDataSet1->fieldCount() == 0 || ClientDataSet1->recordCount() == 0) {
        warn(QStringLiteral("请先添加运动员。"));
        return;
    }
    const qint64 id = G_UniDataIF->GetUUID();
    // An id of 0 is treated as failure: no row is added, so no row ever carries id 0 from here.
    if (id == 0) {
        warn(QStringLiteral("无法取得新的记录编号，项目未添加。"));
        return;
    }
    // Listed as new so that the save inserts it instead of deleting and re-inserting, and so that
    // deleting it before a save touches only the form.
    m_newEntries.add(id);
    AppendEntryRow(ClientDataSet2, id);
    AppendEntryRow(ChDataSet2, id);
    If_bc_xm = true;
    update();
}

// Clears the flag, so a value-changed call that comes while it is clear only refocuses the event
// column and stores nothing.
void Tathreg_FM::ydy_bsxm_ColumnPropertiesCloseUp()
{
    If_xmnr_change = false;
}

// Keeps the new and old names for storeAcceptedEvent. An unchanged or empty name is accepted
// without checks and without arming the store; any other name is checked, and on refusal the
// reason left in S_SQL is shown.
bool Tathreg_FM::ydy_bsxm_ColumnPropertiesValidate(const QString &entered)
{
    If_nr_ch = false;
    If_xmnr_change = true;
    S_xmmc = entered.trimmed();
    S_xmoldmc = ClientDataSet2->field(Name).asString();
    if (S_xmmc == S_xmoldmc || S_xmmc.isEmpty())
        return true;
    If_nr_ch = CheckEntryAllowed();
    if (!If_nr_ch)
        warn(S_SQL);
    return If_nr_ch;
}

// Stores the event only after a validation that passed; If_nr_ch is cleared first, so a repeated
// change event does not store twice.
void Tathreg_FM::ydy_bsxm_ColumnPropertiesEditValueChanged()
{
    if (!If_xmnr_change) {
        ydy_xm_View->focusField(Name);
        return;
    }
    if (If_nr_ch && !S_xmmc.isEmpty()) {
        If_nr_ch = false;
        storeAcceptedEvent();
    }
}

// True only when the service's text for the code under "X" equals the individual literal; any
// other text, an empty one included, counts as not individual.
bool Tathreg_FM::isIndividual(int eventCode) const
{
    return fromServiceText(G_UniDataIF->GetDATAFM(eventCode, u16(QStringLiteral("X")))) ==
           QStringLiteral("个人");
}

// Runs a count query into the shared Temp_DataSet and overwrites what it held: nullopt when the
// read fails, 0 when no row comes back, otherwise the CN column of the first row.
std::optional<int> Tathreg_FM::countOf(const QString &sql)
{
    if (!kvl::plugin::readDataSet(sql, *Temp_DataSet))
        return std::nullopt;
    if (Temp_DataSet->recordCount() == 0)
        return 0;
    Temp_DataSet->first();
    return Temp_DataSet->field(QStringLiteral("CN")).asInteger();
}

// Decides whether the row with the current FN_ID may take event S_xmmc in place of S_xmoldmc. On
// refusal the reason is left in S_SQL; on success the event's code, id and kind stay in I_XMDM,
// IXM_ID and I_QNLX, and the counts to check again at save are recorded under the row id.
bool Tathreg_FM::CheckEntryAllowed()
{
    // A row that holds an event of kind 1 or 2 cannot be switched to another event.
    if (findEvent(ChDataSet4, S_xmoldmc)) {
        const int kind = ChDataSet4->field(QStringLiteral("FN_ISQNXM")).asInteger();
        if (kind == 1 || kind == 2) {
            S_SQL = fromServiceText(G_ComIF->GetMessage(7));
            return false;
        }
    }
    // An unknown name is refused; the fields read next come from the matched row, before
    // athleteEventSum moves ChDataSet4.
    if (!findEvent(ChDataSet4, S_xmmc)) {
        S_SQL = fromServiceText(G_ComIF->GetMessage(5));
        return false;
    }
    I_XMDM = ChDataSet4->field(QStringLiteral("FN_CSXM_DM")).asInteger();
    IXM_ID = ChDataSet4->field(QStringLiteral("FN_ID")).asInt64();
    I_QNLX = ChDataSet4->field(QStringLiteral("FN_ISQNXM")).asInteger();
    const int entrants = ChDataSet4->field(QStringLiteral("FN_XMRS")).asInteger();
    int perUnit = ChDataSet4->field(QStringLiteral("FN_DWRS")).asInteger();
    I_JLID = ClientDataSet2->field(QStringLiteral("FN_ID")).asInt64();
    // The same event on another row of this list is refused; the row being edited may keep it.
    if (findEvent(ChDataSet2, S_xmmc) &&
        ChDataSet2->field(QStringLiteral("FN_ID")).asInt64() != I_JLID) {
        S_SQL = fromServiceText(G_ComIF->GetMessage(6));
        return false;
    }
    const bool individual = isIndividual(I_XMDM);
    // The first recheck counts this athlete's registrations for the event with a limit of 1, so at
    // save a count of 2 means the same event was added elsewhere in the meantime.
    QList<athreg::EntryCount> counts{{athreg::RegistrationCountSql(I_YDYID, I_XMDM), 1,
                                      QStringLiteral("另一工作站已为该运动员报了此项目。")}};
    // Level limits apply only when F_int1 is 1 and ClientDataSet3 holds a row.
    const bool levelLimits =
        F_int1 == 1 && ClientDataSet3->fieldCount() > 0 && ClientDataSet3->recordCount() > 0;
    if (individual) {
        // An entrant cap of 0 or less means no cap; a positive cap is checked now and also
        // recorded, so it is checked again at save.
        if (entrants > 0) {
            S_SQL = QString::number(I_XMDM);
            FillSqlParams(1);
            const auto count = countOf(athreg::GetAthleteListSql(4, SQLStrs));
            if (!count) {
                S_SQL = QStringLiteral("报名人数查询失败，请重试。");
                return false;
            }
            if (*count >= entrants) {
                S_SQL = fromServiceText(G_ComIF->GetMessage(8));
                return false;
            }
            counts.append({athreg::GetAthleteListSql(4, SQLStrs), entrants,
                           fromServiceText(G_ComIF->GetMessage(8))});
        }
        // A negative per-unit cap skips the check, and 0 falls back to the level's FN_MDMX_RS,
        // then to F_int2. For example a cap of 0, a level value of 0 and F_int2 of 3 give a cap of
        // 3, so a unit with 3 entrants is refused.
        if (perUnit >= 0) {
            if (perUnit == 0) {
                perUnit = levelLimits
                              ? ClientDataSet3->field(QStringLiteral("FN_MDMX_RS")).asInteger()
                              : 0;
                if (perUnit == 0)
                    perUnit = F_int2;
            }
            // Kinds 2 and above get no per-unit cap.
            if (perUnit > 0 && I_QNLX < 2) {
                S_SQL = QString::number(I_XMDM);
                FillSqlParams(2);
                const auto count = countOf(athreg::GetAthleteListSql(5, SQLStrs));
                if (!count) {
                    S_SQL = QStringLiteral("报名人数查询失败，请重试。");
                    return false;
                }
                const QString full = QStringLiteral("此项目，每个单位只能报") +
                                     QString::number(perUnit) +
                                     QStringLiteral("人，此项目已报满。");
                if (*count >= perUnit) {
                    S_SQL = full + QStringLiteral("敲“Esc”键重输。");
                    return false;
                }
                counts.append({athreg::GetAthleteListSql(5, SQLStrs), perUnit, full});
            }
        }
    }
    // The athlete-wide cap counts the other rows, skipping this one, and adds 1 for an individual
    // event: with a limit of 3 and 3 other rows counted, the sum of 4 is refused. The other rows
    // are counted only when the limit is positive.
    const int limit = athleteEventLimit();
    int sum = limit > 0 ? athleteEventSum(*ChDataSet2, I_JLID) : 0;
    if (individual)
        ++sum;
    if (limit < sum) {
        S_SQL = QStringLiteral("一个运动员只能报\"") + QString::number(limit) +
                QStringLiteral("\"个个人比赛项目。");
        return false;
    }
    // An event of kind 1 needs its range to select at least one sub-event; ChDataSet4 is
    // unfiltered in either case, so later lookups see every event again.
    if (I_QNLX == 1) {
        const QString range = codeRange(I_XMDM);
        const bool any = !range.isEmpty() && G_ComIF->bp_Data_cx(u16(range), ChDataSet4);
        ChDataSet4->setFiltered(false);
        if (!any) {
            S_SQL =
                QStringLiteral("没有设置全能项目比赛项目，") + QStringLiteral("请在参数中设置。");
            return false;
        }
    }
    // Recorded under the row id for the checks at save; the athlete limit is kept only for an
    // individual event with a positive limit.
    m_entryLimits.record(
        I_JLID, {I_XMDM, IXM_ID, S_xmmc, counts, I_YDYID, individual && limit > 0 ? limit : 0});
    return true;
}

// The per-athlete event limit is the level's FN_MR_XMS when F_int1 is 1, a level row exists and
// the value is nonzero; otherwise it is F_int3.
int Tathreg_FM::athleteEventLimit()
{
    const bool levelLimits =
        F_int1 == 1 && ClientDataSet3->fieldCount() > 0 && ClientDataSet3->recordCount() > 0;
    const int level =
        levelLimits ? ClientDataSet3->field(QStringLiteral("FN_MR_XMS")).asInteger() : 0;
    return F_int1 == 1 && level != 0 ? level : F_int3;
}

// Counts the events in rows that weigh against the athlete limit, skipping the row whose FN_ID
// equals skip, and moves the current row of both rows and ChDataSet4. Unnamed rows and names
// missing from the event list count nothing. Kind 1 counts 1 only when F_int7 is 1 and kind 2
// never counts; any other kind counts 1 when individual, or otherwise only when F_int6 is 1.
int Tathreg_FM::athleteEventSum(kvl::DataSet &rows, qint64 skip)
{
    int sum = 0;
    for (int i = 0; i < rows.recordCount(); ++i) {
        rows.setRecNo(i + 1);
        if (rows.field(QStringLiteral("FN_ID")).asInt64() == skip)
            continue;
        const QString name = rows.field(Name).asString();
        if (name.isEmpty() || !findEvent(ChDataSet4, name))
            continue;
        const int kind = ChDataSet4->field(QStringLiteral("FN_ISQNXM")).asInteger();
        if (kind == 1)
            sum += F_int7 == 1 ? 1 : 0;
        else if (kind != 2) {
            const int code = ChDataSet4->field(QStringLiteral("FN_CSXM_DM")).asInteger();
            sum += isIndividual(code) ? 1 : (F_int6 == 1 ? 1 : 0);
        }
    }
    return sum;
}

// Writes the event accepted by CheckEntryAllowed, taken from its members, into the row with id
// I_JLID, and only the name into its ChDataSet2 twin; the save flag is raised even when the row is
// not found.
void Tathreg_FM::storeAcceptedEvent()
{
    If_bc_xm = true;
    if (!ClientDataSet2->locate(QStringLiteral("FN_ID"), I_JLID))
        return;
    ClientDataSet2->edit();
    ClientDataSet2->field(QStringLiteral("gridmark")).setValue(1);
    ClientDataSet2->field(QStringLiteral("FN_CSXM_DM")).setValue(I_XMDM);
    ClientDataSet2->field(QStringLiteral("FN_CSXM_ID")).setValue(IXM_ID);
    ClientDataSet2->field(Name).setValue(S_xmmc);
    ClientDataSet2->post();
    if (ChDataSet2->locate(QStringLiteral("FN_ID"), I_JLID)) {
        ChDataSet2->edit();
        ChDataSet2->field(Name).setValue(S_xmmc);
        ChDataSet2->post();
    }
    // Only kind 1 brings sub-events.
    if (I_QNLX != 1)
        return;
    const QString range = codeRange(I_XMDM);
    if (!range.isEmpty())
        addSubEventRows(range);
    // addSubEventRows moves the cursor, so this puts it back on the event just chosen.
    ClientDataSet2->locate(Name, S_xmmc);
}

// Adds a registration row for each sub-event in the range that the list does not already hold by
// name, so choosing the event again adds no duplicates. It gives false when the range selects
// nothing or an id cannot be had, and rows added before that point stay.
bool Tathreg_FM::addSubEventRows(const QString &range)
{
    if (!G_ComIF->bp_Data_cx(u16(range), ChDataSet4)) {
        ChDataSet4->setFiltered(false);
        return false;
    }
    struct Sub
    {
        QString name;
        int code;
        qint64 id;
    };
    QList<Sub> subs;
    // The filtered rows are copied out first, so the filter can be dropped before any row is
    // added.
    for (int i = 0; i < ChDataSet4->recordCount(); ++i) {
        ChDataSet4->setRecNo(i + 1);
        subs.append({ChDataSet4->field(Name).asString(),
                     ChDataSet4->field(QStringLiteral("FN_CSXM_DM")).asInteger(),
                     ChDataSet4->field(QStringLiteral("FN_ID")).asInt64()});
    }
    ChDataSet4->setFiltered(false);
    for (const Sub &s : subs) {
        if (ClientDataSet2->locate(Name, s.name))
            continue;
        const qint64 id = G_UniDataIF->GetUUID();
        if (id == 0) {
            warn(QStringLiteral("无法取得新的记录编号，项目未添加。"));
            return false;
        }
        m_newEntries.add(id);
        AppendEntryRow(ClientDataSet2, id);
        ClientDataSet2->edit();
        ClientDataSet2->field(Name).setValue(s.name);
        ClientDataSet2->field(QStringLiteral("FN_CSXM_DM")).setValue(s.code);
        ClientDataSet2->field(QStringLiteral("FN_CSXM_ID")).setValue(s.id);
        ClientDataSet2->post();
        AppendEntryRow(ChDataSet2, id);
        ChDataSet2->edit();
        ChDataSet2->field(Name).setValue(s.name);
        ChDataSet2->post();
    }
    return true;
}

// Accepts any value for another registration column; a changed text is reported to the services
// together with the save flag, and the column name is left in S_SQL.
bool Tathreg_FM::XMNR_ColumnPropertiesValidate(const QString &field, const QVariant &entered)
{
    S_SQL = field;
    if (ClientDataSet2->field(field).asString() != entered.toString())
        G_ComIF->FeildChanged(ClientDataSet2, If_bc_xm);
    return true;
}

// Keeps the qualifying result both as the text entered and as the number the services convert it
// to; the row is put into edit state only when it is browsing, because it may already be in edit.
bool Tathreg_FM::ydy_zgcj_ColumnPropertiesValidate(const QString &entered)
{
    const QString old = ClientDataSet2->field(QStringLiteral("FC_ZGS_CJ")).asString();
    if (entered == old)
        return true;
    // A result the services cannot read raises before anything is stored.
    const double value = G_ComIF->BscjToInt2(u16(entered));
    if (ClientDataSet2->state() == kvl::DataSet::State::Browse)
        ClientDataSet2->edit();
    ClientDataSet2->field(QStringLiteral("FD_ZGS_CJ")).setValue(value);
    ClientDataSet2->field(QStringLiteral("gridmark")).setValue(1);
    ClientDataSet2->field(QStringLiteral("FC_ZGS_CJ")).setValue(entered);
    ClientDataSet2->post();
    If_bc_xm = true;
    return true;
}

// Scans every physical row of the athlete list by value, so filters and the current row make no
// difference and nothing moves; an athlete who is not found gives empty quotes and no number.
QString Tathreg_FM::athleteWho(qint64 athlete) const
{
    const kvl::DataSet &ds = *ClientDataSet1;
    const int idColumn = ds.fieldIndex(QStringLiteral("FN_ID"));
    QString name, number;
    for (qsizetype r = 0; idColumn >= 0 && r < ds.rowCountAll(); ++r) {
        if (ds.valueAt(r, idColumn).toLongLong() != athlete)
            continue;
        name = ds.valueAt(r, ds.fieldIndex(QStringLiteral("FC_YDY_XM"))).toString().trimmed();
        number = ds.valueAt(r, ds.fieldIndex(QStringLiteral("FC_YDY_ID"))).toString().trimmed();
        break;
    }
    QString who = QStringLiteral("运动员“") + name + QStringLiteral("”");
    if (!number.isEmpty())
        who += QStringLiteral("（") + number + QStringLiteral("）");
    return who;
}

namespace {

QString entryWho(const QString &event, const QString &athlete)
{
    return QStringLiteral("“") + event + QStringLiteral("”：") + athlete;
}

const QString NotSaved = QStringLiteral("参赛项目未保存，数据库中的记录未改变。");
const QString ReadAgain = QStringLiteral("重新读取该运动员的参赛项目吗？其他项目的修改将保留。");

} // namespace

// Deletes the current registration. An unnamed row just leaves, from the database too if it is
// stored; a named row with an unknown event stays. A kind 1 event takes its sub-events with it,
// through a second statement in the database and through the range filter in the form.
void Tathreg_FM::yxm_sc_ButtonClick()
{
    if (ClientDataSet2->fieldCount() == 0 || ClientDataSet2->recordCount() == 0 ||
        !G_ComIF->SCTS(nullptr)) {
        ydy_xm_Grid->setFocus();
        return;
    }
    const QString name = ClientDataSet2->field(Name).asString();
    const qint64 id = ClientDataSet2->field(QStringLiteral("FN_ID")).asInt64();
    const QString deleteRow = fromServiceText(
        G_ComIF->GetSXsql1(11, u16(QStringLiteral("kvl_ydybsxmb")), u16(QString::number(id))));
    // A stored row that another station deleted meanwhile is named, and leaves the list.
    const QString gone =
        entryWho(name.trimmed(),
                 athleteWho(ClientDataSet2->field(QStringLiteral("FN_YDY_ID2")).asInt64())) +
        QStringLiteral("的这项报名已被另一工作站删除。");
    // Forgets each id in the tracking lists and removes it from both datasets wherever it is
    // found.
    const auto dropRows = [this](const QList<qint64> &ids) {
        for (qint64 g : ids) {
            m_newEntries.remove(g);
            m_entriesAsRead.forget(g);
            if (ClientDataSet2->locate(QStringLiteral("FN_ID"), g))
                ClientDataSet2->deleteRecord();
            if (ChDataSet2->locate(QStringLiteral("FN_ID"), g))
                ChDataSet2->deleteRecord();
        }
    };
    // Runs the delete and any sub-event statements in one transaction, with rowsGone for this row
    // passed as the probe. When the failure reports the row already gone, the row leaves the form
    // too; any other failure keeps it.
    const auto removeStored = [&](const QStringList &sql) {
        kvl::plugin::TransactionFailure failure;
        // A row left in doubt by a lost answer may never have been stored: no gone check.
        kvl::plugin::SqlStatements statements{m_newEntries.inDoubt(id)
                                                  ? kvl::plugin::SqlStatement(sql.first())
                                                  : kvl::plugin::SqlStatement(sql.first(), gone)};
        statements << kvl::plugin::SqlStatements(sql.mid(1));
        if (kvl::plugin::runInTransaction(
                statements, &failure, {},
                kvl::plugin::rowsGone(QStringLiteral("kvl_ydybsxmb"), {id})))
            return true;
        if (!failure.gone.isEmpty()) {
            dropRows({id});
            warn(failure.gone);
        } else {
            warn(QStringLiteral("删除失败，报名记录未删除。"));
        }
        return false;
    };
    if (name.trimmed().isEmpty()) {
        // A row whose event was never chosen holds nothing to check: it just goes, from the
        // database too should it be stored.
        if (!m_newEntries.contains(id) && !removeStored({deleteRow})) {
            ydy_xm_Grid->setFocus();
            return;
        }
        dropRows({id});
        ydy_xm_Grid->setFocus();
        return;
    }
    if (!findEvent(ChDataSet4, name)) {
        ydy_xm_Grid->setFocus();
        return;
    }
    const int kind = ChDataSet4->field(QStringLiteral("FN_ISQNXM")).asInteger();
    const int code = ChDataSet4->field(QStringLiteral("FN_CSXM_DM")).asInteger();
    // The range matters only for kind 1; an empty range deletes the row on its own.
    const QString range = kind == 1 ? codeRange(code) : QString();
    QStringList sql{deleteRow};
    if (!range.isEmpty())
        sql << athreg::GetAthleteSql(8, QString::number(I_YDYID), range);
    if (m_newEntries.contains(id)) {
        // Not stored: only its sub-events may be.
        if (sql.size() > 1 && !kvl::plugin::runInTransaction(sql.mid(1))) {
            warn(QStringLiteral("删除失败，报名记录未删除。"));
            return;
        }
    } else if (!removeStored(sql)) {
        ydy_xm_Grid->setFocus();
        return;
    }
    QList<qint64> rows{id};
    if (!range.isEmpty()) {
        // The range filter on ClientDataSet2 picks the sub-event rows that go with it, and both
        // the filter and its text are cleared afterwards.
        ClientDataSet2->setFilter(range);
        ClientDataSet2->setFiltered(true);
        for (int i = 0; i < ClientDataSet2->recordCount(); ++i) {
            ClientDataSet2->setRecNo(i + 1);
            rows << ClientDataSet2->field(QStringLiteral("FN_ID")).asInt64();
        }
        ClientDataSet2->setFiltered(false);
        ClientDataSet2->setFilter({});
    }
    dropRows(rows);
    ydy_xm_Grid->setFocus();
}

// Saves through SaveIfChanged, passing the registration list's save flag.
void Tathreg_FM::yxm_bc_ButtonClick()
{
    SaveIfChanged(2, 0, If_bc_xm);
}

// Before a save, probes each marked row whose earlier save ended in doubt. A row handled as stored
// stops being new. A row not found is added again when its athlete is also being inserted;
// otherwise it is listed, and the operator decides whether it goes in as new. An unknown probe
// result or a No answer stops the save with false.
bool Tathreg_FM::settleEntriesInDoubt()
{
    kvl::DataSet *ds = ClientDataSet2;
    if (ds->fieldCount() == 0)
        return true;
    QList<qint64> missing;
    QStringList named;
    const int idColumn = ds->fieldIndex(QStringLiteral("FN_ID"));
    for (qsizetype r = 0; r < ds->rowCountAll(); ++r) {
        const qint64 id = ds->valueAt(r, idColumn).toLongLong();
        if (!m_newEntries.inDoubt(id) ||
            ds->valueAt(r, ds->fieldIndex(QStringLiteral("gridmark"))).toInt() != 1)
            continue;
        // The probe's read waits for a transaction of the lost session the server still ends.
        switch (kvl::plugin::rowsGone(QStringLiteral("kvl_ydybsxmb"), {id})()) {
        case kvl::plugin::CommitState::NotStored: // there: a stored row, written as one
            m_newEntries.remove(id);
            break;
        case kvl::plugin::CommitState::Stored: // not there
            // His athlete goes in again with this save, as the operator agreed: so does he.
            if (m_newAthletes.contains(
                    ds->valueAt(r, ds->fieldIndex(QStringLiteral("FN_YDY_ID2"))).toLongLong())) {
                m_newEntries.add(id);
                break;
            }
            missing << id;
            named << entryWho(
                ds->valueAt(r, ds->fieldIndex(Name)).toString().trimmed(),
                athleteWho(
                    ds->valueAt(r, ds->fieldIndex(QStringLiteral("FN_YDY_ID2"))).toLongLong()));
            break;
        case kvl::plugin::CommitState::Unknown:
            return false;
        }
    }
    if (missing.isEmpty())
        return true;
    const auto answer = kvl::Dialogs::instance().ask(
        QStringLiteral("提示"),
        QStringLiteral("上次保存时无法确定是否已保存的参赛项目，数据库中没有（未保存，"
                       "或已被另一工作站删除）：\n") +
            named.join(QLatin1Char('\n')) + QStringLiteral("\n重新添加并保存吗？"),
        kvl::Dialogs::Icon::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes) {
        m_failureShown = true; // the box said it all; the rows stay as they are
        return false;
    }
    for (qint64 id : missing)
        m_newEntries.add(id);
    return true;
}

// Writes every marked registration in one pass of saveMarkedRows, run through saveMindingNumbers;
// rows, written, athletes and athletesStored describe the last attempt and drive the tracking
// updates afterwards.
bool Tathreg_FM::SaveEntryRows()
{
    kvl::DataSet *ds = ClientDataSet2;
    m_entryRefusal.clear();
    m_entryConflict = false;
    m_goneAthlete = 0;
    if (!settleEntriesInDoubt())
        return false;
    QList<qint64> rows;                    // the rows written
    QList<std::pair<qint64, int>> written; // row id, event code
    QSet<qint64> athletes;                 // stored athletes registrations are written for
    QSet<qint64> athletesStored;           // added here, stored with their first registrations
    kvl::plugin::TransactionFailure last;
    // Clears its lists and restarts both read-back trackers at the start of each run, so only the
    // run whose result counts is reflected.
    const auto save = [&](kvl::plugin::TransactionFailure &failure) {
        rows.clear();
        written.clear();
        athletes.clear();
        athletesStored.clear();
        m_entriesAsRead.begin();
        m_athletesRead.begin(); // the athletes it stores are then the list's as stored
        const bool done = kvl::plugin::saveMarkedRows(
            *ds, PBar,
            [&](kvl::DataSet &row) {
                kvl::plugin::SqlStatements sql;
                const QString name = row.field(Name).asString().trimmed();
                // An unnamed row writes nothing.
                if (name.isEmpty())
                    return sql;
                const qint64 athlete = row.field(QStringLiteral("FN_YDY_ID2")).asInt64();
                // An athlete who is new or in doubt is inserted once, ahead of his first
                // registration, and tracked in athletesStored; a stored athlete goes into
                // athletes, to be locked.
                if ((m_newAthletes.contains(athlete) || m_newAthletes.inDoubt(athlete)) &&
                    !athletesStored.contains(athlete)) {
                    const QString insert = athleteInsert(athlete);
                    if (insert.isEmpty())
                        return sql; // no registration without its athlete
                    sql << kvl::plugin::rowWrite(
                        m_newAthletes, athlete, QStringLiteral("kvl_ydyb"),
                        fromServiceText(G_ComIF->GetSXsql1(11, u16(QStringLiteral("kvl_ydyb")),
                                                           u16(QString::number(athlete)))),
                        {}, insert);
                    athletesStored.insert(athlete);
                    m_athletesRead.written(athlete);
                } else if (!athletesStored.contains(athlete)) {
                    athletes.insert(athlete);
                }
                QString code = row.field(QStringLiteral("FN_CSXM_DM")).asString();
                QString eventId = row.field(QStringLiteral("FN_CSXM_ID")).asString();
                // Events of kind 1 and 2 keep the row's own code and id; every other event takes
                // both from the event list.
                if (findEvent(ChDataSet4, name)) {
                    const int kind = ChDataSet4->field(QStringLiteral("FN_ISQNXM")).asInteger();
                    if (kind != 1 && kind != 2) {
                        code = ChDataSet4->field(QStringLiteral("FN_CSXM_DM")).asString();
                        eventId = ChDataSet4->field(QStringLiteral("FN_ID")).asString();
                    }
                }
                const qint64 id = row.field(QStringLiteral("FN_ID")).asInt64();
                const QString insert = athreg::GetInsertSql(&row, 2, code, eventId);
                rows << id;
                written.append({id, code.toInt()});
                m_entriesAsRead.written(id);
                if (m_newEntries.contains(id)) {
                    // Only inserted: deleting a key that is not there yet takes a gap lock,
                    // where two stations' saves deadlock.
                    sql << kvl::plugin::SqlStatement::newRow(insert, QStringLiteral("kvl_ydybsxmb"),
                                                             id);
                    return sql;
                }
                // A stored row keeps the team link and the athlete number the server holds;
                // one another station deleted meanwhile is not brought back.
                const QString who = entryWho(name, athleteWho(athlete));
                const QString gone =
                    who + QStringLiteral("的这项报名已被另一工作站删除。") + NotSaved + ReadAgain;
                m_entriesAsRead.expect(id, who + QStringLiteral("的这项报名"), gone);
                // Order matters: the link is kept before the delete and restored after the insert,
                // and the delete carries the message that a row already gone produces.
                sql << athreg::KeepEntryLinkSql(id)
                    << kvl::plugin::SqlStatement(
                           fromServiceText(G_ComIF->GetSXsql1(
                               11, u16(QStringLiteral("kvl_ydybsxmb")), u16(QString::number(id)))),
                           gone)
                    << insert << athreg::RestoreEntryLinkSql(id);
                return sql;
            },
            &failure, [&] { return entriesHold(written); },
            [&] { return entryLocksTaken(written, athletes); });
        last = failure;
        return done;
    };
    const bool saved = saveMindingNumbers(save, &athletesStored, 2);
    m_entriesAsRead.finish(saved, last);
    m_athletesRead.finish(saved, last);
    // A refusal from the checks replaces the general failure text; otherwise a text that ends with
    // ReadAgain marks a conflict on a stored row.
    if (!saved) {
        if (!m_entryRefusal.isEmpty())
            m_saveFailure = m_entryRefusal;
        else if (m_saveFailure.endsWith(ReadAgain))
            m_entryConflict = true; // a stored row's DELETE found it gone
    }
    // Returns true once the gone athlete's rows have been discarded.
    if (!saved && m_goneAthlete != 0) {
        // His registrations cannot be stored: they leave the form, so nothing offers them again.
        warn(m_saveFailure);
        discardEntries();
        return true;
    }
    // On a conflict the operator is shown the failure text, and Yes reads the stored registrations
    // again; the result is false either way.
    if (!saved && m_entryConflict) {
        m_failureShown = true;
        const auto answer = kvl::Dialogs::instance().ask(
            QStringLiteral("提示"), m_saveFailure, kvl::Dialogs::Icon::Warning,
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer == QMessageBox::Yes)
            rereadEntries();
        return false;
    }
    // Only a save that went through clears the new-row, limit and proposed-number tracking for
    // what it wrote and brings the as-read snapshot up to date.
    if (saved) {
        If_bc_xm = false;
        for (qint64 id : rows) {
            m_newEntries.remove(id);
            m_entryLimits.forget(id);
        }
        for (qint64 id : athletesStored) {
            m_newAthletes.remove(id);
            m_proposedNumbers.remove(id);
        }
        m_entriesAsRead.applyStored(*ds);
    }
    return saved;
}

// Refusals leave their text in m_entryRefusal and the gone athlete in m_goneAthlete for
// SaveEntryRows; any lock read that fails gives Failed.
kvl::plugin::CheckOutcome Tathreg_FM::entryLocksTaken(const QList<std::pair<qint64, int>> &written,
                                                      const QSet<qint64> &athletes)
{
    using kvl::plugin::CheckOutcome;
    m_entryRefusal.clear();
    m_entryConflict = false;
    m_goneAthlete = 0;
    // Every station takes these in one order, so that saves of the same events and athletes
    // wait for each other instead of deadlocking: the events' rows (the lock of their counts),
    // the athletes, then the stored rows.
    for (qint64 event : m_entryLimits.eventsToLock(written)) {
        kvl::DataSet lock;
        if (!kvl::plugin::readDataSet(athreg::LockEventSql(event), lock))
            return CheckOutcome::Failed;
    }
    QList<qint64> ids = athletes.values();
    // Sorting gives every station the same order over the athletes.
    std::sort(ids.begin(), ids.end());
    for (qint64 athlete : ids) {
        kvl::DataSet held;
        if (!kvl::plugin::readDataSet(athreg::LockAthleteSql(athlete), held))
            return CheckOutcome::Failed;
        // A lock read that returns no row means the athlete was deleted, so his registrations
        // cannot be written.
        if (held.recordCount() == 0) {
            m_goneAthlete = athlete;
            m_entryRefusal = athleteWho(athlete) + QStringLiteral("已被另一工作站删除，") +
                             NotSaved +
                             QStringLiteral("他的参赛项目已从列表中清除。"
                                            "请按“确定”重新读取运动员列表。");
            return CheckOutcome::Refuse;
        }
    }
    const CheckOutcome rows = m_entriesAsRead.before()();
    if (rows == CheckOutcome::Refuse) {
        // In the registrations' own words: what stays unchanged, and the way out.
        m_entryConflict = true;
        m_entryRefusal = m_entriesAsRead.refusal();
        const QString tail = QStringLiteral("，保存未完成，数据库中的记录未改变。");
        // When no row is missing, the tracker's general ending is cut off and replaced by a full
        // stop, NotSaved and ReadAgain, and SaveEntryRows then recognises that ending as a
        // conflict.
        if (m_entriesAsRead.missing() == 0 && m_entryRefusal.endsWith(tail)) {
            m_entryRefusal.chop(tail.size());
            m_entryRefusal += QStringLiteral("。") + NotSaved + ReadAgain;
        }
    }
    return rows;
}

// Rechecks after the writes in this order: the recorded counts, each athlete's event sum read
// under FOR UPDATE against his limit, then the athlete and row read-backs; the first result other
// than Pass is returned.
kvl::plugin::CheckOutcome Tathreg_FM::entriesHold(const QList<std::pair<qint64, int>> &written)
{
    using kvl::plugin::CheckOutcome;
    const CheckOutcome counts = entryCountsHold(written);
    if (counts != CheckOutcome::Pass)
        return counts;
    for (const athreg::EntryLimits::AthleteDue &due : m_entryLimits.athletesDue(written)) {
        kvl::DataSet held;
        if (!kvl::plugin::readDataSet(athreg::GetAthleteSql(3, QString::number(due.athlete)) +
                                          QStringLiteral(" FOR UPDATE"),
                                      held))
            return CheckOutcome::Failed;
        // The sum covers every row read for the athlete, the rows just written included: a limit
        // of 3 with four individual events read gives 4 > 3 and is refused.
        if (athleteEventSum(held, 0) > due.limit) {
            m_entryRefusal = QStringLiteral("“") + due.eventName + QStringLiteral("”：") +
                             QStringLiteral("一个运动员只能报\"") + QString::number(due.limit) +
                             QStringLiteral("\"个个人比赛项目。") + NotSaved +
                             QStringLiteral("请删除或更换该项目后再保存。");
            return CheckOutcome::Refuse;
        }
    }
    if (const CheckOutcome athletes = m_athletesRead.readBack()(); athletes != CheckOutcome::Pass)
        return athletes;
    return m_entriesAsRead.readBack()();
}

// Reruns each recorded count query for the written rows and refuses when a count goes over its
// limit; for example the limit-1 count for an athlete and event refuses at 2, and an entrant cap
// of 3 refuses at 4.
kvl::plugin::CheckOutcome Tathreg_FM::entryCountsHold(const QList<std::pair<qint64, int>> &written)
{
    using kvl::plugin::CheckOutcome;
    m_entryRefusal.clear();
    for (const athreg::EntryLimits::Due &due : m_entryLimits.due(written)) {
        // No lock of its own: every save that adds to the count holds the event's row, taken
        // first. Locking the athletes the count joins would make two stations' saves of
        // different events wait on each other.
        kvl::DataSet held;
        if (!kvl::plugin::readDataSet(due.count.sql, held))
            return CheckOutcome::Failed;
        held.first();
        // No row counts as 0.
        const int count = held.recordCount() > 0 ? held.field(QStringLiteral("CN")).asInteger() : 0;
        if (count > due.count.limit) {
            m_entryRefusal = QStringLiteral("“") + due.eventName + QStringLiteral("”：") +
                             due.count.reason + NotSaved +
                             QStringLiteral("请删除或更换该项目后再保存。");
            return CheckOutcome::Refuse;
        }
    }
    return CheckOutcome::Pass;
}

// Reads the registrations for I_RCID again and merges them into ClientDataSet2, keeping rows that
// are new or in doubt, then copies the result to ChDataSet2 so the two stay alike; nothing happens
// when I_RCID is 0 or the read fails.
void Tathreg_FM::rereadEntries()
{
    kvl::DataSet fresh;
    if (I_RCID == 0 ||
        !kvl::plugin::readDataSetOrWarn(athreg::GetAthleteSql(3, QString::number(I_RCID)), fresh,
                                        QStringLiteral("参赛项目")))
        return;
    // m_busy is raised for the merge and then set back to its earlier value rather than cleared,
    // so an outer busy phase stays marked.
    const bool wasBusy = std::exchange(m_busy, true);
    m_entriesAsRead.mergeReread(*ClientDataSet2, fresh, [this](qint64 id) {
        return m_newEntries.contains(id) || m_newEntries.inDoubt(id);
    });
    ChDataSet2->copyFrom(*ClientDataSet2);
    m_busy = wasBusy;
}

// The caption of a registration column: the configured one when set, otherwise fixed texts for the
// event columns and the qualifying result, else empty.
QString Tathreg_FM::entryCaption(const QString &column) const
{
    const QString shown = fieldCaption(column, 2);
    if (!shown.isEmpty())
        return shown;
    if (column.startsWith(QStringLiteral("FN_CSXM")))
        return QStringLiteral("参赛项目");
    return column == QStringLiteral("FD_ZGS_CJ") ? QStringLiteral("资格赛成绩") : QString();
}
