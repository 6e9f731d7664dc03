// Adding, editing, deleting and saving staff rows.

#include "CommitProbe.h"
#include "DataRead.h"
#include "F_Common.h"
#include "HWRY_Form.h"
#include "LeaveQuestion.h"
#include "MarkedRowSave.h"
#include "SaveRefusal.h"
#include "StaffSql.h"
#include "converterror.h"
#include "dataset.h"
#include "dialogs.h"
#include "gridview.h"
#include "utf16text.h"

using kvl::u16;
using kvl::plugin::fromServiceText;
using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;

namespace {

const QString Table = QStringLiteral("kvl_hwryb");
const QString FailedSave = QStringLiteral("“会务人员”表保存失败，数据库中的记录未改变，请重试。");

QString deleteById(qint64 id)
{
    return fromServiceText(G_ComIF->GetSXsql1(11, u16(Table), u16(QString::number(id))));
}

bool hasRows(kvl::DataSet *ds)
{
    return ds->fieldCount() > 0 && ds->recordCount() > 0;
}

QString staffName(kvl::DataSet &ds)
{
    return QStringLiteral("会务人员“") + ds.field(QStringLiteral("FC_XM")).asString().trimmed() +
           QStringLiteral("”");
}

} // namespace

void THWRY_FM::hw_tj_cxButtonClick()
{
    // The list could not be read (told when the form opened): the server may be back, so it is
    // read again, and a failure is told again.
    if (CS_tDataSet->fieldCount() == 0)
        FormShow();
    if (CS_tDataSet->fieldCount() == 0)
        return;
    const qint64 id = G_UniDataIF->GetUUID();
    if (id == 0) {
        warn(QStringLiteral("无法取得新的记录编号，会务人员未添加。"));
        return;
    }
    if (CS_tDataSet->state() != kvl::DataSet::State::Browse)
        CS_tDataSet->post();
    // Neither marked nor flagged: the row is written only once one of its cells is edited.
    m_newStaff.add(id);
    CS_tDataSet->append();
    CS_tDataSet->field(QStringLiteral("FN_DW_ID")).setValue(I_DWID);
    CS_tDataSet->field(QStringLiteral("FN_ID")).setValue(id);
    CS_tDataSet->post();
    hwry_TableView->viewport()->update();
}

bool THWRY_FM::ColumnPropertiesValidate(const QString &field, const QVariant &entered)
{
    if (CS_tDataSet->state() != kvl::DataSet::State::Browse)
        CS_tDataSet->post();
    S_SQL = field;
    if (CS_tDataSet->field(field).asString() != entered.toString())
        G_ComIF->FeildChanged(CS_tDataSet, if_data_change);
    return true;
}

void THWRY_FM::hw_sc_cxButtonClick()
{
    // Nothing to delete: no statement and no question.
    if (!hasRows(CS_tDataSet))
        return;
    const qint64 id = CS_tDataSet->field(QStringLiteral("FN_ID")).asInt64();
    if (id == 0)
        return;
    if (!G_ComIF->SCTS(nullptr))
        return;
    S_SQL = deleteById(id);
    // A lost answer is settled on the server: the row gone means deleted.
    kvl::plugin::TransactionFailure failure;
    if (!kvl::plugin::runInTransaction({S_SQL}, &failure, {}, kvl::plugin::rowsGone(Table, {id}))) {
        warn(failure.uncertain
                 ? QStringLiteral("删除时与数据库服务器的连接中断，无法确定会务人员记录是否已删除，"
                                  "请重新打开会务人员。")
                 : QStringLiteral("删除失败，会务人员记录未删除。"));
        return;
    }
    m_newStaff.remove(id);
    m_stored.forget(id);
    CS_tDataSet->deleteRecord();
}

void THWRY_FM::hw_bc_cxButtonClick()
{
    SaveIfChanged(false);
}

bool THWRY_FM::SaveIfChanged(bool ask, bool keepDeclined)
{
    if (!if_data_change)
        return true;
    if (ask) {
        const auto answer =
            kvl::plugin::askSaveOnLeave(QStringLiteral("“会务人员”表纪录已修改，保存吗？"));
        if (answer == kvl::plugin::LeaveAnswer::Stay)
            return false;
        if (answer == kvl::plugin::LeaveAnswer::Drop) {
            if_data_change = keepDeclined;
            return true;
        }
    }
    if (CS_tDataSet->state() != kvl::DataSet::State::Browse)
        CS_tDataSet->post();
    QString problem;
    bool saved = false;
    m_saveFailure.clear();
    try {
        saved = SaveStaffRows();
    } catch (const kvl::ConvertError &error) {
        problem = error.message() + QLatin1Char('\n');
    }
    if (!saved) {
        // The rows stay marked and the flag set: the next save offers them again.
        warn(m_saveFailure.isEmpty() ? problem + FailedSave : m_saveFailure);
        return false;
    }
    if_data_change = false;
    return true;
}

QString THWRY_FM::saveFailureText(const kvl::plugin::TransactionFailure &failure)
{
    if (failure.uncertain)
        return kvl::plugin::uncertainSaveText(failure, QStringLiteral("会务人员"));
    if (!failure.gone.isEmpty())
        return failure.gone;
    const QString name =
        kvl::plugin::textAtRow(*CS_tDataSet, failure.recNo, QStringLiteral("FC_XM"));
    return kvl::plugin::refusedValueText(
        failure, QStringLiteral("会务人员"), name, [this](const QString &column) {
            return kvl::plugin::captionOfField(hwry_TableView, column);
        });
}

QString THWRY_FM::guardRefusalText()
{
    const qint64 missing = m_stored.missing();
    if (missing != 0) {
        // Not there after a save in doubt: it is added again only by the operator's next save.
        if (m_newStaff.inDoubt(missing))
            m_newStaff.add(missing);
        return m_stored.refusal();
    }
    kvl::DataSet fresh;
    if (!kvl::plugin::readDataSet(staffreg::GetStaffSql(1, QString::number(I_DWID)), fresh))
        return m_stored.refusal() + QStringLiteral("列表未能重新读取，请重新打开会务人员。");
    m_stored.mergeReread(*CS_tDataSet, fresh, [this](qint64 id) {
        return m_newStaff.contains(id) || m_newStaff.inDoubt(id);
    });
    return m_stored.refusal() + QStringLiteral("列表已重新读取：该项现为另一工作站保存的内容，"
                                               "您的其他修改仍保留，请检查后再保存。");
}

bool THWRY_FM::SaveStaffRows()
{
    // Every marked row's statements run in one transaction for the whole save: a new row is
    // only inserted, a stored one deleted and inserted while the server holds it as this list
    // read it (locked first, in the transaction), and what the save stored is read back.
    QList<qint64> written;
    m_stored.begin();
    kvl::plugin::TransactionFailure failure;
    const bool saved = kvl::plugin::saveMarkedRows(
        *CS_tDataSet, PBar,
        [this, &written](kvl::DataSet &ds) {
            const qint64 id = ds.field(QStringLiteral("FN_ID")).asInt64();
            S_SQL = staffreg::GetStaffInsertSql(ds, 1);
            written << id;
            const QString name = staffName(ds);
            const QString gone =
                name + QStringLiteral("已被另一工作站删除，保存未完成，"
                                      "数据库中的记录未改变。请重新打开会务人员。");
            if (m_newStaff.inDoubt(id))
                m_stored.expect(id, name,
                                name + QStringLiteral("不在数据库中：上次保存时与数据库服务器的"
                                                      "连接中断，未能存入，或已被另一工作站删除。"
                                                      "保存未完成，数据库中的记录未改变。此行仍在"
                                                      "列表中，再保存一次将重新添加。"));
            else if (!m_newStaff.contains(id))
                m_stored.expect(id, name, gone);
            m_stored.written(id);
            return kvl::plugin::rowWrite(m_newStaff, id, Table, deleteById(id), gone, S_SQL);
        },
        &failure, m_stored.readBack(), m_stored.before());
    m_stored.finish(saved, failure);
    if (!saved) {
        m_newStaff.takeFailure(failure);
        m_saveFailure =
            m_stored.refusal().isEmpty() ? saveFailureText(failure) : guardRefusalText();
        return false;
    }
    // The grid shows what was stored (a blank sex is stored as 0, "女").
    m_stored.applyStored(*CS_tDataSet);
    for (qint64 id : written)
        m_newStaff.remove(id);
    return true;
}
