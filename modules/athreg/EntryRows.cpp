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
#include "gridview.h"
#include "sqlquote.h"
#include "utf16text.h"

#include <QProgressBar>
#include <QSet>

using kvl::u16;
using kvl::plugin::fromServiceText;
using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;

namespace {

const QString Name = QStringLiteral("FC_CSXM_NAME");

// The row of `events` named exactly `name`, made current; false when there is none.
bool findEvent(kvl::DataSet *events, const QString &name)
{
    return events->fieldCount() > 0 && !name.isEmpty() && events->locate(Name, name);
}

QString codeRange(int eventCode)
{
    return fromServiceText(
               G_UniDataIF->SC_QN_XMDM(eventCode, u16(QStringLiteral("FN_CSXM_DM")), nullptr))
        .trimmed();
}

} // namespace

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
    if (id == 0) {
        warn(QStringLiteral("无法取得新的记录编号，项目未添加。"));
        return;
    }
    m_newEntries.add(id);
    AppendEntryRow(ClientDataSet2, id);
    AppendEntryRow(ChDataSet2, id);
    If_bc_xm = true;
    update();
}

void Tathreg_FM::ydy_bsxm_ColumnPropertiesCloseUp()
{
    If_xmnr_change = false;
}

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

bool Tathreg_FM::isIndividual(int eventCode) const
{
    return fromServiceText(G_UniDataIF->GetDATAFM(eventCode, u16(QStringLiteral("X")))) ==
           QStringLiteral("个人");
}

std::optional<int> Tathreg_FM::countOf(const QString &sql)
{
    if (!kvl::plugin::readDataSet(sql, *Temp_DataSet))
        return std::nullopt;
    if (Temp_DataSet->recordCount() == 0)
        return 0;
    Temp_DataSet->first();
    return Temp_DataSet->field(QStringLiteral("CN")).asInteger();
}

bool Tathreg_FM::CheckEntryAllowed()
{
    if (findEvent(ChDataSet4, S_xmoldmc)) {
        const int kind = ChDataSet4->field(QStringLiteral("FN_ISQNXM")).asInteger();
        if (kind == 1 || kind == 2) {
            S_SQL = fromServiceText(G_ComIF->GetMessage(7));
            return false;
        }
    }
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
    if (findEvent(ChDataSet2, S_xmmc) &&
        ChDataSet2->field(QStringLiteral("FN_ID")).asInt64() != I_JLID) {
        S_SQL = fromServiceText(G_ComIF->GetMessage(6));
        return false;
    }
    const bool individual = isIndividual(I_XMDM);
    QList<athreg::EntryCount> counts{{athreg::RegistrationCountSql(I_YDYID, I_XMDM), 1,
                                      QStringLiteral("另一工作站已为该运动员报了此项目。")}};
    const bool levelLimits =
        F_int1 == 1 && ClientDataSet3->fieldCount() > 0 && ClientDataSet3->recordCount() > 0;
    if (individual) {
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
        if (perUnit >= 0) {
            if (perUnit == 0) {
                perUnit = levelLimits
                              ? ClientDataSet3->field(QStringLiteral("FN_MDMX_RS")).asInteger()
                              : 0;
                if (perUnit == 0)
                    perUnit = F_int2;
            }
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
    int limit = levelLimits ? ClientDataSet3->field(QStringLiteral("FN_MR_XMS")).asInteger() : 0;
    if (limit == 0)
        limit = F_int3;
    if (F_int1 != 1)
        limit = F_int3;
    int sum = 0;
    if (limit > 0) {
        for (int i = 0; i < ChDataSet2->recordCount(); ++i) {
            ChDataSet2->setRecNo(i + 1);
            if (ChDataSet2->field(QStringLiteral("FN_ID")).asInt64() == I_JLID)
                continue;
            const QString name = ChDataSet2->field(Name).asString();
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
    }
    if (individual)
        ++sum;
    if (limit < sum) {
        S_SQL = QStringLiteral("一个运动员只能报\"") + QString::number(limit) +
                QStringLiteral("\"个个人比赛项目。");
        return false;
    }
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
    m_entryLimits.record(I_JLID, I_XMDM, S_xmmc, counts);
    return true;
}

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
    if (I_QNLX != 1)
        return;
    const QString range = codeRange(I_XMDM);
    if (!range.isEmpty())
        addSubEventRows(range);
    ClientDataSet2->locate(Name, S_xmmc);
}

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

bool Tathreg_FM::XMNR_ColumnPropertiesValidate(const QString &field, const QVariant &entered)
{
    S_SQL = field;
    if (ClientDataSet2->field(field).asString() != entered.toString())
        G_ComIF->FeildChanged(ClientDataSet2, If_bc_xm);
    return true;
}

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
    if (name.trimmed().isEmpty()) {
        // A row whose event was never chosen holds nothing to check: it just goes, from the
        // database too should it be stored.
        if (!m_newEntries.contains(id) &&
            !kvl::plugin::runInTransaction(
                {deleteRow}, nullptr, {},
                kvl::plugin::rowsGone(QStringLiteral("kvl_ydybsxmb"), {id}))) {
            warn(QStringLiteral("删除失败，报名记录未删除。"));
            return;
        }
        m_newEntries.remove(id);
        ClientDataSet2->deleteRecord();
        if (ChDataSet2->locate(QStringLiteral("FN_ID"), id))
            ChDataSet2->deleteRecord();
        ydy_xm_Grid->setFocus();
        return;
    }
    if (!findEvent(ChDataSet4, name)) {
        ydy_xm_Grid->setFocus();
        return;
    }
    const int kind = ChDataSet4->field(QStringLiteral("FN_ISQNXM")).asInteger();
    const int code = ChDataSet4->field(QStringLiteral("FN_CSXM_DM")).asInteger();
    const QString range = kind == 1 ? codeRange(code) : QString();
    QStringList sql{deleteRow};
    if (!range.isEmpty())
        sql << athreg::GetAthleteSql(8, QString::number(I_YDYID), range);
    if (!kvl::plugin::runInTransaction(
            sql, nullptr, {}, kvl::plugin::rowsGone(QStringLiteral("kvl_ydybsxmb"), {id}))) {
        warn(QStringLiteral("删除失败，报名记录未删除。"));
        return;
    }
    QList<qint64> gone{id};
    if (!range.isEmpty()) {
        ClientDataSet2->setFilter(range);
        ClientDataSet2->setFiltered(true);
        for (int i = 0; i < ClientDataSet2->recordCount(); ++i) {
            ClientDataSet2->setRecNo(i + 1);
            gone << ClientDataSet2->field(QStringLiteral("FN_ID")).asInt64();
        }
        ClientDataSet2->setFiltered(false);
        ClientDataSet2->setFilter({});
    }
    for (qint64 g : gone) {
        if (ClientDataSet2->locate(QStringLiteral("FN_ID"), g))
            ClientDataSet2->deleteRecord();
        if (ChDataSet2->locate(QStringLiteral("FN_ID"), g))
            ChDataSet2->deleteRecord();
    }
    ydy_xm_Grid->setFocus();
}

void Tathreg_FM::yxm_bc_ButtonClick()
{
    SaveIfChanged(2, 0, If_bc_xm);
}

bool Tathreg_FM::SaveEntryRows()
{
    kvl::DataSet *ds = ClientDataSet2;
    const bool teamLink =
        ds->hasField(QStringLiteral("FN_TTID")) && ds->hasField(QStringLiteral("FC_TTBH"));
    QList<qint64> inserted;
    QList<std::pair<qint64, int>> written; // row id, event code
    QSet<qint64> athletesStored;           // added here, stored with their first registrations
    const auto save = [&](kvl::plugin::TransactionFailure &failure) {
        inserted.clear();
        written.clear();
        athletesStored.clear();
        return kvl::plugin::saveMarkedRows(
            *ds, PBar,
            [&](kvl::DataSet &row) {
                kvl::plugin::SqlStatements sql;
                const QString name = row.field(Name).asString().trimmed();
                if (name.isEmpty())
                    return sql;
                const qint64 athlete = row.field(QStringLiteral("FN_YDY_ID2")).asInt64();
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
                }
                QString code = row.field(QStringLiteral("FN_CSXM_DM")).asString();
                QString eventId = row.field(QStringLiteral("FN_CSXM_ID")).asString();
                if (findEvent(ChDataSet4, name)) {
                    const int kind = ChDataSet4->field(QStringLiteral("FN_ISQNXM")).asInteger();
                    if (kind != 1 && kind != 2) {
                        code = ChDataSet4->field(QStringLiteral("FN_CSXM_DM")).asString();
                        eventId = ChDataSet4->field(QStringLiteral("FN_ID")).asString();
                    }
                }
                const qint64 id = row.field(QStringLiteral("FN_ID")).asInt64();
                // A new row is only inserted: deleting a key that is not there yet takes a gap
                // lock, where two stations' saves deadlock.
                sql << kvl::plugin::rowWrite(
                    m_newEntries, id, QStringLiteral("kvl_ydybsxmb"),
                    fromServiceText(G_ComIF->GetSXsql1(11, u16(QStringLiteral("kvl_ydybsxmb")),
                                                       u16(QString::number(id)))),
                    {}, athreg::GetInsertSql(&row, 2, code, eventId));
                inserted << id;
                written.append({id, code.toInt()});
                // A rewritten registration stays in its team.
                if (teamLink && (row.field(QStringLiteral("FN_TTID")).asInt64() != 0 ||
                                 !row.field(QStringLiteral("FC_TTBH")).asString().isEmpty())) {
                    sql << QStringLiteral("UPDATE kvl_ydybsxmb SET FN_TTID = ") +
                               kvl::sql::number(row.field(QStringLiteral("FN_TTID")).asInt64()) +
                               QStringLiteral(", FC_TTBH = ") +
                               kvl::sql::quote(row.field(QStringLiteral("FC_TTBH")).asString()) +
                               QStringLiteral(" WHERE FN_ID = ") + kvl::sql::number(id);
                }
                return sql;
            },
            &failure, [&] { return entryCountsHold(written); });
    };
    m_entryRefusal.clear();
    const bool saved = saveMindingNumbers(save, &athletesStored, 2);
    if (!saved && !m_entryRefusal.isEmpty())
        m_saveFailure = m_entryRefusal;
    if (saved) {
        If_bc_xm = false;
        for (qint64 id : inserted) {
            m_newEntries.remove(id);
            m_entryLimits.forget(id);
        }
        for (qint64 id : athletesStored) {
            m_newAthletes.remove(id);
            m_proposedNumbers.remove(id);
        }
    }
    return saved;
}

kvl::plugin::CheckOutcome Tathreg_FM::entryCountsHold(const QList<std::pair<qint64, int>> &written)
{
    using kvl::plugin::CheckOutcome;
    m_entryRefusal.clear();
    for (const athreg::EntryLimits::Due &due : m_entryLimits.due(written)) {
        kvl::DataSet held;
        if (!kvl::plugin::readDataSet(due.count.sql + QStringLiteral(" FOR UPDATE"), held))
            return CheckOutcome::Failed;
        held.first();
        const int count = held.recordCount() > 0 ? held.field(QStringLiteral("CN")).asInteger() : 0;
        if (count > due.count.limit) {
            m_entryRefusal = QStringLiteral("“") + due.eventName + QStringLiteral("”：") +
                             due.count.reason +
                             QStringLiteral("参赛项目未保存，数据库中的记录未改变。"
                                            "请删除或更换该项目后再保存。");
            return CheckOutcome::Refuse;
        }
    }
    return CheckOutcome::Pass;
}
