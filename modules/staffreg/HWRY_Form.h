#pragma once

#include "FormTypes.h"
#include "NewRowIds.h"
#include "PluginForm.h"
#include "ReportLibrary.h"
#include "SqlTransaction.h"
#include "StoredRowGuard.h"

#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

// The meet staff form: the officials and assistants the signed-on unit sends to the current
// meet, edited in place in a grid, saved into kvl_hwryb and printed as report 120001.
// Handlers are public so the module's tests drive exactly what the buttons and cells run.
class THWRY_FM : public kvl::plugin::PluginForm
{
    Q_OBJECT
public:
    explicit THWRY_FM(QWidget *page);
    ~THWRY_FM() override;
    Q_DISABLE_COPY_MOVE(THWRY_FM)

    void hw_tj_cxButtonClick(); // 添加
    void hw_sc_cxButtonClick(); // 删除
    void hw_bc_cxButtonClick(); // 保存
    void hw_yl_cxButtonClick(); // 预览
    // The validation of every column: `field` is the column's field, `entered` the value about
    // to be stored.
    bool ColumnPropertiesValidate(const QString &field, const QVariant &entered);
    // True when nothing was lost: the changes were written, declined or absent. Declined at
    // the close they are dropped; `keepDeclined` keeps them unsaved and offered again.
    bool SaveIfChanged(bool ask, bool keepDeclined = false);
    bool SaveStaffRows();

    // Printing is on: the report library and its three entries were found.
    bool printingBound() const { return m_report.bound(); }

    QString S_SQL;
    bool if_data_change = false;
    qint64 I_DWID = 0;

    kvl::DataSet *CS_tDataSet;
    kvl::DataSource *CS_Source;
    QLabel *cxLabel_dw;
    QPushButton *hw_tj_cxButton, *hw_sc_cxButton, *hw_bc_cxButton, *hw_yl_cxButton;
    QProgressBar *PBar;
    kvl::DataGrid *hwry_Grid;
    kvl::GridView *hwry_TableView;
    kvl::GridColumn *hwry_ZM_Column, *hwry_XM_Column, *hwry_WWXM_Column, *hwry_XB_Column,
        *hwry_JRF_Column, *hwry_LXDZ_Column, *hwry_LXDH_Column, *hwry_YB_Column;
    kvl::StyleController *FM_Style;
    kvl::SkinController *SkinController;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;

private:
    void buildTopBar();
    void buildGrid();
    kvl::GridColumn *addColumn(const char *name, const QString &caption, const char *field,
                               int width);
    void warn(const QString &text) const;
    // What a failed save tells: the row another station deleted, or the row and field of a
    // value the server refused; empty for the general text.
    QString saveFailureText(const kvl::plugin::TransactionFailure &failure);
    // A save the guard refused: the row another station deleted, one in doubt that is not on
    // the server (the next save adds it again), or a field changed, when the list is read
    // again keeping the operator's other edits.
    QString guardRefusalText();

    // DLL/Report, bound for the form's life.
    kvl::plugin::ReportLibrary m_report;
    // Added here and not stored yet: their save only inserts.
    kvl::plugin::NewRowIds m_newStaff;
    // What the list read of each stored row, for the save's compare with the server.
    kvl::plugin::StoredRowGuard m_stored;
    QString m_saveFailure; // what a failed save tells instead of the general text
};
