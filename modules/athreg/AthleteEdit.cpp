// Adding, numbering, editing, deleting and saving athletes.

#include "AthleteSql.h"
#include "CommitProbe.h"
#include "DataRead.h"
#include "F_Common.h"
#include "LeaveQuestion.h"
#include "MarkedRowSave.h"
#include "SaveRefusal.h"
#include "SqlTransaction.h"
#include "TextHelpers.h"
#include "UniDataStatus.h"
#include "athreg_Form.h"
#include "dataset.h"
#include "dialogs.h"
#include "gridcolumn.h"
#include "gridview.h"
#include "sqlquote.h"
#include "utf16text.h"

#include <QApplication>
#include <QProgressBar>
#include <QSet>

#include <utility>

using kvl::u16;
using kvl::plugin::fromServiceText;
using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;

namespace {

// Empty text is not a number. Only ASCII 0–9 pass, so signs, spaces and full-width digits are
// refused before any parse.
bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    return true;
}

// Builds, through the common service, the statement the delete paths run for one row of table,
// passing the id as decimal text.
QString deleteById(const QString &table, qint64 id)
{
    return fromServiceText(G_ComIF->GetSXsql1(11, u16(table), u16(QString::number(id))));
}

} // namespace

// Appends one new row to ds, filled from the form's I_DWID, I_DWH, I_JBID, I_JBH and I_XBH values,
// and sets gridmark 1 so the save writes it. The number is set only when I_sfbsh is 1, and
// FN_XMLB_ID only when ds has that field. It is called for both the edited list and its copy so
// that the two stay in step.
void Tathreg_FM::AppendAthleteRow(kvl::DataSet *ds, const QString &number, qint64 id)
{
    ds->append();
    ds->field(QStringLiteral("FN_ID")).setValue(id);
    ds->field(QStringLiteral("FN_KVL_ID")).setValue(qint64(G_ComIF->GetKVLID()));
    if (ds->hasField(QStringLiteral("FN_XMLB_ID")))
        ds->field(QStringLiteral("FN_XMLB_ID")).setValue(int(G_ComIF->GetBSXMLB()));
    if (I_sfbsh == 1)
        ds->field(QStringLiteral("FC_YDY_ID")).setValue(number);
    ds->field(QStringLiteral("FN_YDY_DWID")).setValue(I_DWID);
    ds->field(QStringLiteral("FN_YDY_DWH")).setValue(I_DWH);
    ds->field(QStringLiteral("FN_YDY_JBID")).setValue(I_JBID);
    ds->field(QStringLiteral("FN_YDY_JBH")).setValue(I_JBH);
    ds->field(QStringLiteral("FN_YDY_XBH")).setValue(I_XBH);
    ds->field(QStringLiteral("FN_YDY_SJ")).setValue(0);
    ds->field(QStringLiteral("gridmark")).setValue(1);
    ds->post();
}

// Returns whether number may go to athlete id. It leaves in S_SQL either the refusal text or, on
// success, the number itself, which ydy_bh_ColumnPropertiesEditValueChanged then reads. An id of 0
// asks only whether the number is free: it gets no range check and no text for a taken number.
bool Tathreg_FM::CheckAthleteNo(const QString &number, qint64 id)
{
    // Reset on each call, so takenNumbers and saveMindingNumbers see only this check's failure.
    m_numberLookupFailed = false;
    bool taken = false;
    // The form's copy list answers first. A match there counts as taken when the asker has no id
    // or the row is another athlete's, and the database is then not asked.
    if (ChDataSet1->fieldCount() > 0 && ChDataSet1->locate(QStringLiteral("FC_YDY_ID"), number))
        taken = id == 0 || ChDataSet1->field(QStringLiteral("FN_ID")).asInt64() != id;
    if (!taken) {
        // A number that is not all digits also sets m_numberLookupFailed, so callers stop as they
        // do for a failed lookup. A parsed number goes into the query as a number, not as text.
        const auto n = allDigits(number) ? kvl::sql::parseInteger(number) : std::nullopt;
        if (!n) {
            S_SQL = QStringLiteral("比赛号只能由数字组成。");
            m_numberLookupFailed = true;
            return false;
        }
        // A lookup that failed must not read as a free number.
        if (!kvl::plugin::readDataSet(
                athreg::GetAthleteSql(7, QStringLiteral("FC_YDY_ID = ") + kvl::sql::number(*n)),
                *Temp_DataSet)) {
            S_SQL = QStringLiteral("比赛号查询失败，请重试。");
            m_numberLookupFailed = true;
            return false;
        }
        // Only the first row found is weighed: the number is taken when that row belongs to
        // another athlete.
        if (Temp_DataSet->recordCount() > 0) {
            Temp_DataSet->first();
            taken = Temp_DataSet->field(QStringLiteral("FN_ID")).asInt64() != id;
        }
    }
    // A new athlete gets only free or taken; the range check and the messages below are for an
    // existing row.
    if (id == 0)
        return !taken;
    if (taken) {
        S_SQL = QStringLiteral("比赛号（") + number + QStringLiteral("）已存在!");
        return false;
    }
    // For example, with I_BHB 1 and I_BHE 500, 0501 reads as 501 and is refused as out of range.
    const int value = number.toInt();
    if (value < I_BHB || value > I_BHE) {
        S_SQL = QStringLiteral("所输入的编号已超出编号范围。");
        return false;
    }
    // On success, S_SQL carries the accepted number on to the edit-value handler.
    S_SQL = number;
    return true;
}

// Gives the lowest free number through findFreeNumbers; on failure that method has already warned.
bool Tathreg_FM::findFreeNumber(QString &number)
{
    QStringList numbers;
    if (!findFreeNumbers(1, numbers))
        return false;
    number = numbers.first();
    return true;
}

// Fills numbers with the count lowest numbers in I_BHB..I_BHE that neither the database nor the
// form's copy list holds, each padded to m_numberWidth. On any failure, a partial find included,
// numbers is left empty and a warning is shown.
bool Tathreg_FM::findFreeNumbers(int count, QStringList &numbers)
{
    numbers.clear();
    if (I_BHB > I_BHE) {
        warn(QStringLiteral("运动员数已超出编号范围。"));
        return false;
    }
    // One query over the whole range, compared as numbers like the number check does.
    if (!kvl::plugin::readDataSet(athreg::GetAthleteSql(7, QStringLiteral("FC_YDY_ID BETWEEN ") +
                                                               kvl::sql::number(qint64(I_BHB)) +
                                                               QStringLiteral(" AND ") +
                                                               kvl::sql::number(qint64(I_BHE))),
                                  *Temp_DataSet)) {
        warn(QStringLiteral("比赛号查询失败，请重试。"));
        return false;
    }
    // Numbers are held as integers, so padded and unpadded forms of one number collide.
    QSet<qint64> taken;
    auto collect = [&taken](kvl::DataSet *ds) {
        if (ds->fieldCount() == 0)
            return;
        const kvl::Field no = ds->field(QStringLiteral("FC_YDY_ID"));
        // Text that does not parse as an integer is skipped and so never blocks a number.
        for (ds->first(); !ds->eof(); ds->next())
            if (const auto n = kvl::sql::parseInteger(no.asString().trimmed()))
                taken.insert(*n);
    };
    collect(Temp_DataSet);
    collect(ChDataSet1); // the form's own athletes, saved or not
    // For example, with I_BHB 1, I_BHE 5 and taken {1, 2, 4}, a count of 2 yields 3 and 5, while a
    // count of 3 fails and clears the list.
    for (qint64 n = I_BHB; n <= I_BHE && numbers.size() < count; ++n)
        if (!taken.contains(n))
            numbers << athreg::PadAthleteNo(QString::number(n), m_numberWidth);
    if (numbers.size() == count)
        return true;
    numbers.clear();
    warn(QStringLiteral("运动员数已超出编号范围。"));
    return false;
}

// When I_sfbsh is 1 a free number is needed first; without one nothing is added.
void Tathreg_FM::ydy_tj_ButtonClick()
{
    QString number;
    if (I_sfbsh == 1 && !findFreeNumber(number))
        return;
    // A zero id from the unique-data service counts as no id at all.
    const qint64 id = G_UniDataIF->GetUUID();
    if (id == 0) {
        warn(QStringLiteral("无法取得新的记录编号，运动员未添加。"));
        return;
    }
    // The athlete lives in the form until a save stores him: another station listing now
    // sees no half-made row, and a station that dies leaves none behind.
    m_newAthletes.add(id);
    // Kept as proposed, so a later clash with another station can be offered a new free number
    // instead of being refused. A number the operator types drops this mark.
    if (I_sfbsh == 1)
        m_proposedNumbers.insert(id, number);
    m_busy = true;
    AppendAthleteRow(ClientDataSet1, number, id);
    AppendAthleteRow(ChDataSet1, number, id);
    m_busy = false;
    // Marks the athlete list as changed, so SaveIfChanged writes it on the next save.
    If_bc_ydy = true;
    showCount();
    ydy_qk_ViewFocusedRecordChanged();
    update();
}

QString Tathreg_FM::storedNumber(const QString &typed) const
{
    // Padded as the save writes it, so the row, the check and the registrations all hold the
    // number the database will hold.
    const QString number = typed.trimmed();
    // A blank entry stays blank rather than being padded.
    return number.isEmpty() ? number : athreg::PadAthleteNo(number, m_numberWidth);
}

// Validates a number typed for the focused athlete. An unchanged number passes without a check and
// leaves If_nr_ch false, so the edit-value handler does nothing. Otherwise If_nr_ch holds the
// check's verdict, and a refusal is shown.
bool Tathreg_FM::ydy_bh_ColumnPropertiesValidate(const QString &number)
{
    const QString old = ClientDataSet1->field(QStringLiteral("FC_YDY_ID")).asString().trimmed();
    If_nr_ch = false;
    if (old == number)
        return true;
    If_nr_ch = true;
    If_nr_ch = CheckAthleteNo(number, ClientDataSet1->field(QStringLiteral("FN_ID")).asInt64());
    if (!If_nr_ch)
        warn(S_SQL);
    return If_nr_ch;
}

// Acts only after a validation that accepted a changed number, and clears If_nr_ch so that a
// second change event does nothing. It writes the number kept in S_SQL into both lists, finding
// the copy's row by id.
void Tathreg_FM::ydy_bh_ColumnPropertiesEditValueChanged()
{
    if (!If_nr_ch)
        return;
    If_nr_ch = false;
    If_bc_ydy = true;
    const QString number = S_SQL;
    const qint64 id = ClientDataSet1->field(QStringLiteral("FN_ID")).asInt64();
    m_proposedNumbers.remove(id); // typed: never changed without asking
    // The edited list's position is restored before it is edited, so the number lands on the row
    // that was validated.
    const int here = ClientDataSet1->recNo();
    if (ChDataSet1->locate(QStringLiteral("FN_ID"), id)) {
        ChDataSet1->edit();
        ChDataSet1->field(QStringLiteral("FC_YDY_ID")).setValue(number);
        ChDataSet1->post();
    }
    ClientDataSet1->setRecNo(here);
    ClientDataSet1->edit();
    ClientDataSet1->field(QStringLiteral("FC_YDY_ID")).setValue(number);
    // gridmark 1 is what makes the save write this row.
    ClientDataSet1->field(QStringLiteral("gridmark")).setValue(1);
    ClientDataSet1->post();
    // A stored athlete's registrations take the number with his row, when it is saved; those
    // of one not stored yet are stored with him.
    if (m_newAthletes.contains(id))
        carryNumberIntoEntries(id, number);
}

// Writes number into every registration row of ClientDataSet2 whose FN_YDY_ID2 is id and which
// does not hold it yet. It does nothing when that list is closed or lacks either field.
void Tathreg_FM::carryNumberIntoEntries(qint64 id, const QString &number)
{
    kvl::DataSet *entries = ClientDataSet2;
    if (entries->fieldCount() == 0 || !entries->hasField(QStringLiteral("FN_YDY_ID2")) ||
        !entries->hasField(QStringLiteral("FC_YDY_ID")))
        return;
    // std::exchange keeps the caller's m_busy, so nested calls such as the one from renumber leave
    // it as they found it.
    const bool wasBusy = std::exchange(m_busy, true);
    const int here = entries->recNo();
    entries->disableControls();
    for (entries->first(); !entries->eof(); entries->next()) {
        if (entries->field(QStringLiteral("FN_YDY_ID2")).asInt64() != id ||
            entries->field(QStringLiteral("FC_YDY_ID")).asString() == number)
            continue;
        entries->edit();
        entries->field(QStringLiteral("FC_YDY_ID")).setValue(number);
        entries->post();
    }
    // The earlier record number (1-based) is restored only while it is still in range.
    if (here > 0 && here <= entries->recordCount())
        entries->setRecNo(here);
    entries->enableControls();
    m_busy = wasBusy;
}

// Runs after the athlete list is read. It hands the rows to m_athletesRead and records each stored
// athlete's number as the base later saves compare against.
void Tathreg_FM::athletesRead()
{
    m_athletesRead.takeList(*ClientDataSet1);
    rememberStoredNumbers(*ClientDataSet1);
}

// Rebuilds m_storedNumbers from from, one entry per row with the number padded to the service's
// number width. Athletes never stored, or whose store is in doubt, are skipped. SaveAthleteRows
// compares against this map to decide whether registrations need a new number.
void Tathreg_FM::rememberStoredNumbers(const kvl::DataSet &from)
{
    m_storedNumbers.clear();
    if (from.fieldCount() == 0)
        return;
    const int id = from.fieldIndex(QStringLiteral("FN_ID"));
    const int number = from.fieldIndex(QStringLiteral("FC_YDY_ID"));
    for (int row = 0; row < from.recordCount(); ++row) {
        const qint64 athlete = from.visibleValue(row, id).toLongLong();
        if (!m_newAthletes.contains(athlete) && !m_newAthletes.inDoubt(athlete))
            m_storedNumbers.insert(athlete,
                                   kvl::plugin::PadZeros(from.visibleValue(row, number).toString(),
                                                         G_ComIF->GetBHSize()));
    }
}

// Prefers the number remembered at the last read or save. Otherwise it falls back to the number on
// the athlete's row in the edited list, as that list holds it, and returns empty when neither
// knows the id.
QString Tathreg_FM::storedAthleteNumber(qint64 id) const
{
    if (const auto it = m_storedNumbers.constFind(id); it != m_storedNumbers.cend())
        return *it;
    kvl::DataSet *ds = ClientDataSet1;
    if (ds->fieldCount() == 0)
        return {};
    for (int row = 0; row < ds->recordCount(); ++row)
        if (ds->visibleValue(row, ds->fieldIndex(QStringLiteral("FN_ID"))).toLongLong() == id)
            return ds->visibleValue(row, ds->fieldIndex(QStringLiteral("FC_YDY_ID"))).toString();
    return {};
}

// Records the field name in S_SQL. When the entered value differs from the stored text, it hands
// the list and If_bc_ydy to the common service's change hook. It never refuses the value.
bool Tathreg_FM::ydy_ColumnPropertiesValidate(const QString &field, const QVariant &entered)
{
    S_SQL = field;
    kvl::Field f = ClientDataSet1->field(field);
    if (f.asString() != entered.toString())
        G_ComIF->FeildChanged(ClientDataSet1, If_bc_ydy);
    return true;
}

// Entering a detail editor arms If_nr_ch. The next Object_Validate or zch_DBTEPropertiesValidate
// disarms it through MarkIfChanged, so each entry is compared once.
void Tathreg_FM::Object_Enter()
{
    If_nr_ch = true;
}

// Texts are compared trimmed, so spaces alone are no change. If_nr_ch is disarmed either way.
bool Tathreg_FM::MarkIfChanged(const QString &oldText, const QString &newText, const QString &field)
{
    Q_UNUSED(field);
    If_nr_ch = false;
    if (oldText.trimmed() == newText.trimmed())
        return false;
    G_ComIF->FeildChanged(ClientDataSet1, If_bc_ydy);
    return true;
}

// Returns false when not armed or when the list is closed or empty.
bool Tathreg_FM::Object_Validate(const QString &field, const QString &entered)
{
    if (!If_nr_ch || ClientDataSet1->fieldCount() == 0 || ClientDataSet1->recordCount() == 0)
        return false;
    kvl::Field f = ClientDataSet1->field(field);
    QString current = f.asString();
    // Dates compare as ISO dates (yyyy-MM-dd), so a stored date-time matches a typed date; a null
    // date compares as empty text.
    if (f.type() == kvl::FieldType::Date || f.type() == kvl::FieldType::DateTime)
        current = f.isNull() ? QString() : f.asDateTime().date().toString(Qt::ISODate);
    return MarkIfChanged(current, entered, field);
}

// Besides marking the change, when If_cz_zch is set it looks the entered value up and copies the
// name fields from the first row found. The birth date, FN_YDY_TZ and FN_YDY_SG are copied only
// when not null.
bool Tathreg_FM::zch_DBTEPropertiesValidate(const QString &entered)
{
    if (!If_nr_ch || ClientDataSet1->fieldCount() == 0 || ClientDataSet1->recordCount() == 0)
        return false;
    const bool changed =
        MarkIfChanged(ClientDataSet1->field(QStringLiteral("FC_YDY_ZCM")).asString(), entered,
                      QStringLiteral("FC_YDY_ZCM"));
    if (!changed || !If_cz_zch)
        return changed;
    // A failed read has already warned; like an empty result, it leaves the row as it was.
    if (!kvl::plugin::readDataSetOrWarn(athreg::GetAthleteSql(6, entered.trimmed()), *Temp_DataSet,
                                        QStringLiteral("注册号")) ||
        Temp_DataSet->recordCount() == 0)
        return changed;
    Temp_DataSet->first();
    // The row is put into edit only from Browse, so a row already being edited is kept as it is.
    if (ClientDataSet1->state() == kvl::DataSet::State::Browse)
        ClientDataSet1->edit();
    ClientDataSet1->field(QStringLiteral("FC_YDY_XM"))
        .setValue(Temp_DataSet->field(QStringLiteral("FC_YDY_ZWXM")).asString());
    ClientDataSet1->field(QStringLiteral("FC_YDY_WWXM"))
        .setValue(Temp_DataSet->field(QStringLiteral("FC_YDY_WWXM")).asString());
    // Empty registry values leave the athlete's own values in place.
    kvl::Field birth = Temp_DataSet->field(QStringLiteral("FD_YDY_CSRQ"));
    if (!birth.isNull())
        ClientDataSet1->field(QStringLiteral("FD_YDY_CSR")).setValue(birth.asDateTime().date());
    for (const char *pair : {"FN_YDY_TZ", "FN_YDY_SG"}) {
        kvl::Field src = Temp_DataSet->field(QLatin1String(pair));
        if (!src.isNull())
            ClientDataSet1->field(QLatin1String(pair)).setValue(src.asFloat());
    }
    ClientDataSet1->post();
    // The lookup changed the row, so the list must be saved.
    If_bc_ydy = true;
    return changed;
}

// Closes the registration list and its copy and forgets their new rows and limits. I_RCID is
// cleared, so no athlete owns the registration list any more.
void Tathreg_FM::discardEntries()
{
    // The deleted athlete's unsaved registrations go with him: nothing is written for an
    // athlete that no longer exists.
    If_bc_xm = false;
    closeList(ClientDataSet2);
    closeList(ChDataSet2);
    m_newEntries.clear();
    m_entryLimits.clear();
    I_RCID = 0;
}

// Deletes the focused athlete immediately after confirmation, without waiting for a save. The
// athlete statement and the kvl_ydyb delete run in one transaction, which rowsGone checks for that
// id. Only after success are the lists and every per-id record cleared, so a failed delete leaves
// the form unchanged.
void Tathreg_FM::ydy_sc_ButtonClick()
{
    if (ClientDataSet1->fieldCount() == 0 || ClientDataSet1->recordCount() == 0)
        return;
    if (!G_ComIF->SCTS(u16(
            QStringLiteral("删除运动员记录，将删除运动员及所报的所有项目，删除所选择的记录吗?"))))
        return;
    I_YDYID = ClientDataSet1->field(QStringLiteral("FN_ID")).asInt64();
    if (!kvl::plugin::runInTransaction(
            {athreg::GetAthleteSql(4, QString::number(I_YDYID)),
             deleteById(QStringLiteral("kvl_ydyb"), I_YDYID)},
            nullptr, {}, kvl::plugin::rowsGone(QStringLiteral("kvl_ydyb"), {I_YDYID}))) {
        warn(QStringLiteral("删除失败，运动员记录未删除。"));
        return;
    }
    const qint64 id = I_YDYID;
    m_newAthletes.remove(id);
    m_storedNumbers.remove(id);
    m_athletesRead.forget(id);
    discardEntries();
    m_busy = true;
    ClientDataSet1->deleteRecord();
    // The copy list may lack the row, so it is deleted only when found by id.
    if (ChDataSet1->locate(QStringLiteral("FN_ID"), id))
        ChDataSet1->deleteRecord();
    m_busy = false;
    showCount();
    ydy_qk_ViewFocusedRecordChanged();
}

void Tathreg_FM::ydy_bc_ButtonClick()
{
    // What the focused editor holds is checked and saved, or refused out loud, with the rest.
    commitPendingEdits();
    SaveIfChanged(1, 0, If_bc_ydy);
}

// kind 1 saves athletes and any other kind saves registrations; ask 1 asks first. It returns true
// when nothing is pending, when the operator drops the changes, or after a successful save, and
// false leaves flag set. For example, Stay sets flag back and returns false so the caller stays,
// while Drop returns true with flag false, so the edits remain in the list but are not saved.
bool Tathreg_FM::SaveIfChanged(int kind, int ask, bool &flag)
{
    const QString title = kind == 1 ? QStringLiteral("运动员") : QStringLiteral("参赛项目");
    kvl::DataSet *list = kind == 1 ? ClientDataSet1 : ClientDataSet2;
    if (!flag)
        return true;
    // Cleared before asking, so Drop leaves it cleared; every failing path sets it back.
    flag = false;
    if (ask == 1) {
        const auto answer = kvl::plugin::askSaveOnLeave(QStringLiteral("“") + title +
                                                        QStringLiteral("”表纪录已修改，保存吗？"));
        if (answer == kvl::plugin::LeaveAnswer::Stay) {
            flag = true;
            return false;
        }
        if (answer == kvl::plugin::LeaveAnswer::Drop)
            return true;
    }
    // A row still in edit is posted first, so its values are part of the save.
    if (list->state() != kvl::DataSet::State::Browse)
        list->post();
    // The save paths fill these in; a general message is used only when neither did.
    m_saveFailure.clear();
    m_failureShown = false;
    // Athletes whose earlier commit is in doubt are settled first, for registration saves too, and
    // if that fails nothing is written.
    const bool saved = settleAthletesInDoubt() && (kind == 1 ? SaveAthleteRows() : SaveEntryRows());
    if (!saved) {
        // The rows stay marked: the next save offers them again.
        flag = true;
        if (!m_failureShown)
            warn(!m_saveFailure.isEmpty()
                     ? m_saveFailure
                     : QStringLiteral("“") + title +
                           QStringLiteral("”表保存失败，数据库中的记录未改变，请重试。"));
    }
    return saved;
}

// Writes the marked athlete rows through saveMarkedRows, with retries from saveMindingNumbers. A
// row with a blank name, confirmed beforehand, becomes a delete. Other rows go through rowWrite,
// which inserts new ids, and m_athletesRead checks stored ones against changes by another station.
// Only a successful save updates the lists, the new-athlete marks and the stored numbers.
bool Tathreg_FM::SaveAthleteRows()
{
    kvl::DataSet *ds = ClientDataSet1;
    if (ds->fieldCount() == 0 || ds->recordCount() == 0)
        return true;
    if (!confirmNamelessDeletes()) {
        m_failureShown = true; // declined: nothing written, the form as it is
        return false;
    }
    m_busy = true;
    // Only rows marked here are written: a row merely listed may be another station's
    // athlete in the making, whatever it holds.
    QList<qint64> dropped, inserted;
    // The lambda is rerun on each attempt, so it clears its id lists and restarts m_athletesRead
    // every time. Only the lists from the last, successful run are used below.
    const auto save = [&](kvl::plugin::TransactionFailure &failure) {
        dropped.clear();
        inserted.clear();
        m_athletesRead.begin();
        const bool done = kvl::plugin::saveMarkedRows(
            *ds, PBar,
            [&](kvl::DataSet &row) {
                kvl::plugin::SqlStatements sql;
                const qint64 id = row.field(QStringLiteral("FN_ID")).asInt64();
                const bool stored = !m_newAthletes.contains(id);
                if (row.field(QStringLiteral("FC_YDY_XM")).asString().trimmed().isEmpty()) {
                    // Emptied here (and confirmed): the athlete goes with his registrations;
                    // one never stored just leaves the list.
                    if (stored)
                        sql << athreg::GetAthleteSql(4, QString::number(id))
                            << deleteById(QStringLiteral("kvl_ydyb"), id);
                    dropped << id;
                    return sql;
                }
                // A stored athlete is rewritten only while the server holds him as the list
                // read him (compared under his lock before anything is written); one another
                // station deleted meanwhile is not brought back unasked.
                inserted << id;
                // Only a stored athlete is expected on the server; a new one is only noted as
                // written.
                if (stored)
                    m_athletesRead.expect(id, athleteName(row), goneAthleteText(row));
                m_athletesRead.written(id);
                sql << kvl::plugin::rowWrite(m_newAthletes, id, QStringLiteral("kvl_ydyb"),
                                             deleteById(QStringLiteral("kvl_ydyb"), id), {},
                                             athreg::GetInsertSql(&row, 1, {}, {}));
                // A changed number reaches his stored registrations with his row.
                const QString number = kvl::plugin::PadZeros(
                    row.field(QStringLiteral("FC_YDY_ID")).asString(), G_ComIF->GetBHSize());
                // Padded as rememberStoredNumbers pads, so an unchanged number compares equal
                // however it was typed.
                if (stored && m_storedNumbers.value(id) != number)
                    sql << athreg::GetAthleteSql(5, number, QString::number(id));
                return sql;
            },
            &failure, m_athletesRead.readBack(), m_athletesRead.before());
        m_athletesRead.finish(done, failure);
        return done;
    };
    // With no id filter, every marked row may be renumbered on a clash; kind 1 selects the athlete
    // texts.
    const bool saved = saveMindingNumbers(save, nullptr, 1);
    if (saved) {
        // Inserted athletes are now stored: they are no longer new and their numbers no longer
        // proposed, so a later clash is refused rather than offered.
        for (qint64 id : inserted) {
            m_newAthletes.remove(id);
            m_proposedNumbers.remove(id);
        }
        // Dropped rows leave the list only now, and the old position is clamped to the shorter
        // list.
        const int here = ds->recNo();
        ds->disableControls();
        for (qint64 id : dropped) {
            m_newAthletes.remove(id);
            if (ds->locate(QStringLiteral("FN_ID"), id))
                ds->deleteRecord();
        }
        if (ds->recordCount() > 0)
            ds->setRecNo(qBound(1, here, ds->recordCount()));
        ds->enableControls();
        // If the registrations shown belong to a dropped athlete, they go too.
        if (dropped.contains(I_RCID))
            discardEntries();
        for (qint64 id : dropped)
            m_athletesRead.forget(id);
        // The grid shows what was stored (numbers padded, blanks as 0).
        m_athletesRead.applyStored(*ds);
        // The copy list is rebuilt from the saved list before the stored numbers are, and each
        // written athlete's registrations then take his stored number.
        ChDataSet1->copyFrom(*ds);
        rememberStoredNumbers(*ds);
        for (qint64 id : inserted)
            carryNumberIntoEntries(id, m_storedNumbers.value(id));
    }
    m_busy = false;
    // Count and focus are refreshed only when rows left the list.
    if (saved && !dropped.isEmpty()) {
        showCount();
        ydy_qk_ViewFocusedRecordChanged();
    }
    return saved;
}

// Collects every marked, stored athlete whose name is now blank and asks once to delete them all.
// It returns true when there is nothing to ask. New athletes with blank names are left out, since
// their save only drops them from the list.
bool Tathreg_FM::confirmNamelessDeletes()
{
    kvl::DataSet *ds = ClientDataSet1;
    const int idColumn = ds->fieldIndex(QStringLiteral("FN_ID"));
    const int nameColumn = ds->fieldIndex(QStringLiteral("FC_YDY_XM"));
    const int numberColumn = ds->fieldIndex(QStringLiteral("FC_YDY_ID"));
    const int markColumn = ds->fieldIndex(QStringLiteral("gridmark"));
    QStringList who;
    for (int row = 0; row < ds->recordCount(); ++row) {
        const qint64 id = ds->visibleValue(row, idColumn).toLongLong();
        if (ds->visibleValue(row, markColumn).toInt() != 1 ||
            !ds->visibleValue(row, nameColumn).toString().trimmed().isEmpty() ||
            m_newAthletes.contains(id))
            continue;
        // Named by the name he was read with.
        QString name;
        if (ChDataSet1->fieldCount() > 0 && ChDataSet1->locate(QStringLiteral("FN_ID"), id))
            name = ChDataSet1->field(QStringLiteral("FC_YDY_XM")).asString().trimmed();
        const QString number = ds->visibleValue(row, numberColumn).toString().trimmed();
        who << QStringLiteral("“") + name + QStringLiteral("”") +
                   (number.isEmpty() ? QString()
                                     : QStringLiteral("（") + number + QStringLiteral("）"));
    }
    if (who.isEmpty())
        return true;
    return G_ComIF->SCTS(u16(QStringLiteral("运动员") + who.join(QStringLiteral("、")) +
                             QStringLiteral("的姓名已清空。删除运动员记录，将删除运动员及所报的"
                                            "所有项目，删除这些运动员吗?")));
}

// For example, name X with number 0012 gives the athlete label with X in quotes followed by
// (0012), and a blank number adds nothing.
QString Tathreg_FM::athleteName(kvl::DataSet &row) const
{
    QString who = QStringLiteral("运动员“") +
                  row.field(QStringLiteral("FC_YDY_XM")).asString().trimmed() + QStringLiteral("”");
    const QString number = row.field(QStringLiteral("FC_YDY_ID")).asString().trimmed();
    if (!number.isEmpty())
        who += QStringLiteral("（") + number + QStringLiteral("）");
    return who;
}

QString Tathreg_FM::goneAthleteText(kvl::DataSet &row) const
{
    // Whether another station deleted him or an earlier save never stored him, the server
    // cannot tell: the text says only what is so.
    return athleteName(row) +
           QStringLiteral("在数据库中已不存在（已被另一工作站删除，或以前的保存未能存入），"
                          "保存未完成，数据库中的记录未改变。");
}

// Picks the text in this order: an uncertain commit, then a gone-row text carried by the failure,
// then a refused-value text. That last text names the row at failure.recNo by its name field and
// the column by its caption.
QString Tathreg_FM::saveFailureText(const kvl::plugin::TransactionFailure &failure, int kind)
{
    if (failure.uncertain)
        return kvl::plugin::uncertainSaveText(failure, kind == 1 ? QStringLiteral("运动员")
                                                                 : QStringLiteral("参赛项目"));
    if (!failure.gone.isEmpty())
        return failure.gone;
    kvl::DataSet *list = kind == 1 ? ClientDataSet1 : ClientDataSet2;
    const QString nameField =
        kind == 1 ? QStringLiteral("FC_YDY_XM") : QStringLiteral("FC_CSXM_NAME");
    const QString name = kvl::plugin::textAtRow(*list, failure.recNo, nameField);
    return kvl::plugin::refusedValueText(
        failure, kind == 1 ? QStringLiteral("运动员") : QStringLiteral("参赛项目"), name,
        [this, kind](const QString &column) { return fieldCaption(column, kind); });
}

// The grid's caption comes first. For athletes, fields missing from the grid fall back to the
// panel table, matched case-insensitively; the result is empty when neither knows the field.
QString Tathreg_FM::fieldCaption(const QString &field, int kind) const
{
    const QString grid = kvl::plugin::captionOfField(kind == 1 ? ydy_qk_View : ydy_xm_View, field);
    if (!grid.isEmpty() || kind != 1)
        return grid;
    // The detail panel's fields, by the labels beside them.
    static const QList<std::pair<const char *, const char *>> panel = {
        {"FC_YDY_ZCM", "注册号"},   {"FC_YDY_WWXM", "外文姓名"}, {"FC_YDY_ZJH", "证件号"},
        {"FD_YDY_CSR", "出生日期"}, {"FN_YDY_TZ", "体重"},       {"FN_YDY_SG", "身高"},
        {"FN_YDY_GL", "骨龄"},      {"FN_YDY_ZGQR", "资格确认"}, {"FC_YDY_XYDW", "协议单位"},
        {"FC_YDY_BZ", "备注"},      {"FN_YDY_DWID", "单位"},     {"FN_YDY_DWH", "单位"},
        {"FN_YDY_JBID", "级别"},    {"FN_YDY_JBH", "级别"},      {"FN_YDY_XBH", "性别"}};
    for (const auto &[column, caption] : panel)
        if (field.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(caption);
    return {};
}

// After a failed run the checks go in order. A missing stored athlete is offered to be stored
// again, a change by another station ends with a reread, and only a duplicate key leads to the
// number check. For example, a duplicate key where every clashing number was proposed offers free
// numbers and runs again, while a typed clashing number ends the save.
bool Tathreg_FM::saveMindingNumbers(
    const std::function<bool(kvl::plugin::TransactionFailure &)> &save, const QSet<qint64> *only,
    int kind)
{
    // Offers run again for as long as the operator accepts them: each one reads the numbers
    // afresh, so a refusal names only numbers the list holds. Runs that find no clash (the
    // number another station held has gone again) are few.
    for (int quietRuns = 0;;) {
        kvl::plugin::TransactionFailure failure;
        if (save(failure))
            return true;
        // Both new-row sets take in the failure first, so the text and the next run see the ids
        // whose state it changed.
        m_newAthletes.takeFailure(failure);
        m_newEntries.takeFailure(failure);
        m_saveFailure = saveFailureText(failure, kind);
        if (kind == 1 && m_athletesRead.missing() != 0) {
            if (!offerToStoreAgain(m_athletesRead.missing(), m_athletesRead.refusal()))
                return false;
            continue;
        }
        if (kind == 1 && !m_athletesRead.refusal().isEmpty()) {
            m_saveFailure = changedElsewhereText();
            return false;
        }
        if (failure.errorNo != kvl::mysqlerror::DuplicateKey)
            return false;
        const QList<NumberClash> clashes = takenNumbers(only);
        if (m_numberLookupFailed)
            return false;
        if (clashes.isEmpty()) {
            // A duplicate key with no clash found counts as a quiet run, and after TransactionRuns
            // of them the save gives up.
            if (++quietRuns >= kvl::plugin::TransactionRuns)
                return false;
            continue;
        }
        if (!offerFreeNumbers(clashes))
            return false;
    }
}

// Declining marks the failure as shown, so SaveIfChanged adds no second message. Accepting makes
// the athlete new again, so the next run inserts him, and his read values are forgotten.
bool Tathreg_FM::offerToStoreAgain(qint64 id, const QString &refusal)
{
    const auto answer = kvl::Dialogs::instance().ask(
        QStringLiteral("提示"),
        refusal + QStringLiteral("\n按列表中的内容重新存入该运动员并保存吗？\n"
                                 "选“否”则不保存，列表中的修改仍保留；"
                                 "不要该运动员时，请选中他并按“删除”。"),
        kvl::Dialogs::Icon::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes) {
        m_failureShown = true; // the box said it all; the form stays as it is
        return false;
    }
    // Not on the server: his save inserts him, as for an athlete added here.
    m_newAthletes.add(id);
    m_athletesRead.forget(id);
    return true;
}

// Rereads the athlete list with m_listSql and merges it into the edited list, leaving new and
// in-doubt athletes as they are. Stored numbers are taken from the fresh read, because those are
// what the server now holds. If the reread fails, the text asks the operator to reread.
QString Tathreg_FM::changedElsewhereText()
{
    const QString refusal = m_athletesRead.refusal();
    kvl::DataSet fresh;
    if (m_listSql.isEmpty() || !kvl::plugin::readDataSet(m_listSql, fresh))
        return refusal + QStringLiteral("运动员列表未能重新读取，请按“确定”重新读取。");
    // The other station's values show where it changed them; every other edit and mark stays.
    const bool wasBusy = std::exchange(m_busy, true);
    m_athletesRead.mergeReread(*ClientDataSet1, fresh, [this](qint64 id) {
        return m_newAthletes.contains(id) || m_newAthletes.inDoubt(id);
    });
    ChDataSet1->copyFrom(*ClientDataSet1);
    rememberStoredNumbers(fresh);
    m_busy = wasBusy;
    showCount();
    // Registrations are reloaded only when the focused athlete is not the one they belong to.
    if (ClientDataSet1->recordCount() > 0 &&
        ClientDataSet1->field(QStringLiteral("FN_ID")).asInt64() != I_RCID)
        ydy_qk_ViewFocusedRecordChanged();
    return refusal + QStringLiteral("列表已重新读取：该项现为另一工作站保存的内容，"
                                    "您的其他修改仍保留，请检查后再保存。");
}

bool Tathreg_FM::settleAthletesInDoubt()
{
    // After a save whose COMMIT lost its answer: the server tells which of its new athletes
    // are there. Those are stored rows from now on; one that is not there is named before he
    // is stored again.
    kvl::DataSet *ds = ClientDataSet1;
    if (ds->fieldCount() == 0)
        return true;
    const int idColumn = ds->fieldIndex(QStringLiteral("FN_ID"));
    QList<qint64> doubt;
    QStringList ids;
    for (int row = 0; row < ds->recordCount(); ++row) {
        const qint64 id = ds->visibleValue(row, idColumn).toLongLong();
        if (m_newAthletes.inDoubt(id)) {
            doubt << id;
            ids << QString::number(id);
        }
    }
    if (doubt.isEmpty())
        return true;
    kvl::DataSet there;
    // The IN list is built from the in-doubt ids formatted as decimal numbers.
    if (!kvl::plugin::readDataSet(QStringLiteral("SELECT FN_ID FROM kvl_ydyb WHERE FN_ID IN (") +
                                      ids.join(QLatin1Char(',')) + QLatin1Char(')'),
                                  there)) {
        m_saveFailure = QStringLiteral("运动员查询失败，请重试。");
        return false;
    }
    for (qint64 id : doubt) {
        if (there.locate(QStringLiteral("FN_ID"), id)) {
            m_newAthletes.remove(id); // stored by that save: a stored row now
            continue;
        }
        const int row = [&] {
            for (int r = 0; r < ds->recordCount(); ++r)
                if (ds->visibleValue(r, idColumn).toLongLong() == id)
                    return r;
            return -1;
        }();
        QString who = QStringLiteral("运动员“") +
                      ds->visibleValue(row, ds->fieldIndex(QStringLiteral("FC_YDY_XM")))
                          .toString()
                          .trimmed() +
                      QStringLiteral("”");
        const QString number =
            ds->visibleValue(row, ds->fieldIndex(QStringLiteral("FC_YDY_ID"))).toString().trimmed();
        if (!number.isEmpty())
            who += QStringLiteral("（") + number + QStringLiteral("）");
        // Each missing athlete is asked about in turn, and a No ends the settling and with it the
        // save.
        if (!offerToStoreAgain(id,
                               who + QStringLiteral("不在数据库中：上次保存时与数据库服务器的"
                                                    "连接中断，未能存入，或已被另一工作站删除。")))
            return false;
    }
    return true;
}

// Checks each marked row that has a number, limited to only when given, with CheckAthleteNo. It
// collects the rows refused as already taken, recognised by the start of the refusal text, so
// range refusals are not clashes. A clash counts as proposed when a new athlete still holds the
// number the form offered. The walk stops at the first failed lookup, whose text becomes the save
// failure.
QList<Tathreg_FM::NumberClash> Tathreg_FM::takenNumbers(const QSet<qint64> *only)
{
    QList<NumberClash> clashes;
    kvl::DataSet *ds = ClientDataSet1;
    m_numberLookupFailed = false;
    if (ds->fieldCount() == 0)
        return clashes;
    const bool wasBusy = std::exchange(m_busy, true);
    const int here = ds->recNo();
    ds->disableControls();
    for (ds->first(); !ds->eof() && !m_numberLookupFailed; ds->next()) {
        const qint64 id = ds->field(QStringLiteral("FN_ID")).asInt64();
        const QString number = ds->field(QStringLiteral("FC_YDY_ID")).asString().trimmed();
        if ((only && !only->contains(id)) || number.isEmpty() ||
            ds->field(QStringLiteral("gridmark")).asInteger() != 1)
            continue;
        const int rec = ds->recNo();
        const QString name = ds->field(QStringLiteral("FC_YDY_XM")).asString().trimmed();
        if (!CheckAthleteNo(number, id) && !m_numberLookupFailed &&
            S_SQL.startsWith(QStringLiteral("比赛号（"))) {
            const bool proposed =
                m_newAthletes.contains(id) && m_proposedNumbers.value(id) == number;
            clashes << NumberClash{id, number, name, proposed};
        }
        ds->setRecNo(rec);
    }
    if (m_numberLookupFailed)
        m_saveFailure = S_SQL;
    if (ds->recordCount() > 0)
        ds->setRecNo(qBound(1, here, ds->recordCount()));
    ds->enableControls();
    m_busy = wasBusy;
    return clashes;
}

// Offers free numbers only when every clash is a proposed number. A typed number, or too few free
// numbers, leaves the list of clashes as the failure text.
bool Tathreg_FM::offerFreeNumbers(const QList<NumberClash> &clashes)
{
    QStringList lines;
    bool allProposed = true;
    for (const NumberClash &c : clashes) {
        lines << QStringLiteral("比赛号（") + c.number + QStringLiteral("）已存在!");
        allProposed = allProposed && c.proposed;
    }
    m_saveFailure = lines.join(QLatin1Char('\n'));
    // A number the operator typed is his to change.
    QStringList numbers;
    // For example, clashes 0003 and 0004 with free numbers 0006 and 0007 offer 0003 → 0006 and
    // 0004 → 0007. Yes renumbers both, and the caller runs the save again.
    if (!allProposed || !findFreeNumbers(int(clashes.size()), numbers))
        return false;
    QStringList offers;
    for (qsizetype i = 0; i < clashes.size(); ++i)
        offers << (clashes.at(i).name.isEmpty() ? QString()
                                                : clashes.at(i).name + QStringLiteral("：")) +
                      clashes.at(i).number + QStringLiteral(" → ") + numbers.at(i);
    const QString text = m_saveFailure +
                         QStringLiteral("\n这些比赛号是系统给出的，已被另一工作站使用。"
                                        "改用下一个空号并保存吗？\n") +
                         offers.join(QLatin1Char('\n'));
    const auto answer =
        kvl::Dialogs::instance().ask(QStringLiteral("提示"), text, kvl::Dialogs::Icon::Question,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes) {
        m_failureShown = true; // the box said it all; the form stays as it is
        return false;
    }
    for (qsizetype i = 0; i < clashes.size(); ++i)
        renumber(clashes.at(i).id, numbers.at(i));
    return true;
}

// Writes the new number into both lists and into the athlete's registrations, and marks it
// proposed so a further clash can again be offered a free number. Each list's position is
// restored.
void Tathreg_FM::renumber(qint64 id, const QString &number)
{
    const bool wasBusy = std::exchange(m_busy, true);
    m_proposedNumbers.insert(id, number);
    for (kvl::DataSet *ds : {ClientDataSet1, ChDataSet1}) {
        if (ds->fieldCount() == 0)
            continue;
        const int here = ds->recNo();
        ds->disableControls();
        if (ds->locate(QStringLiteral("FN_ID"), id)) {
            ds->edit();
            ds->field(QStringLiteral("FC_YDY_ID")).setValue(number);
            ds->post();
        }
        if (here > 0 && here <= ds->recordCount())
            ds->setRecNo(here);
        ds->enableControls();
    }
    // His registrations in the list carry his number too.
    carryNumberIntoEntries(id, number);
    m_busy = wasBusy;
}

// Builds the insert statement for athlete id from the edited list, posting any pending edit first.
// It returns empty when the list is closed or lacks the id, and it restores the position and
// m_busy.
QString Tathreg_FM::athleteInsert(qint64 id)
{
    kvl::DataSet *ds = ClientDataSet1;
    if (ds->fieldCount() == 0)
        return {};
    if (ds->state() != kvl::DataSet::State::Browse)
        ds->post();
    const bool wasBusy = std::exchange(m_busy, true);
    const int here = ds->recNo();
    ds->disableControls();
    QString sql;
    if (ds->locate(QStringLiteral("FN_ID"), id))
        sql = athreg::GetInsertSql(ds, 1, {}, {});
    if (here > 0)
        ds->setRecNo(here);
    ds->enableControls();
    m_busy = wasBusy;
    return sql;
}
