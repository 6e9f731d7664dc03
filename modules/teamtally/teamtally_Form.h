#pragma once

#include "DataRead.h"
#include "FormTypes.h"
#include "PluginForm.h"
#include "ReportLibrary.h"

#include <QString>
#include <QStringList>

class QButtonGroup;
class QPushButton;
class QSplitter;

// The team score tally form: the four tally tables of the current meet and category, one at a
// time, the per-event detail of the focused unit beside table 3, and the preview of a table
// through the report library. It only reads. Handlers are public so the module's tests drive
// exactly what the radio group, the grid and the button run.
class Tteamtally_FM : public kvl::plugin::PluginForm
{
    Q_OBJECT
public:
    explicit Tteamtally_FM(QWidget *page);
    ~Tteamtally_FM() override;
    Q_DISABLE_COPY_MOVE(Tteamtally_FM)

    void bb_RadioGroupPropertiesEditValueChanged();
    void TZFB3_ViewFocusedRecordChanged();
    void YL_ButtonClick();

    // Kinds 1 table 1, 6 table 2, 8 table 3, 9 the detail of the current table-3 row, 17 the
    // medal table: true only when the query returned rows. A failed query is told in the
    // warning box; any other kind runs nothing and gives false.
    bool LoadTallyTable(int kind);

    // The radio group's chosen item, 0 for "表一".
    int tableChoice() const;
    void chooseTable(int item); // as the user clicking the item
    bool reportBound() const { return m_report.bound(); }

    // The in-memory lists, by the names the form gives them.
    kvl::DataSet *ZF_DATA, *ClientDataSet6, *DataSet1;
    kvl::DataSource *ZF_DS, *DataSource6;

    QString S_SQL;
    int int_bl1 = 0; // place columns shown, 0 to 10
    int int_bl2 = 0; // tally group columns, 0 to 10
    QStringList SS_fzmc;
    qint64 I_ID = 0; // the table-3 row whose detail is shown

    // Components named as the form declares them.
    QWidget *bb_RadioGroup;
    QButtonGroup *bb_Buttons;
    QPushButton *YL_Button;
    kvl::DataGrid *TTZF_Grid, *gxmjf_Grid;
    kvl::GridView *TZFB1_View, *TZFB2_View, *TZFB3_View, *TZFB4_View, *gxmjf_View1;
    QWidget *Panel1;
    QWidget *zf_Splitter;
    kvl::StyleController *FM_Style;
    kvl::SkinController *SkinController;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;

private:
    void buildTopBar();
    void buildTableOne();
    void buildTableTwo();
    void buildTableThree();
    void buildTableFour();
    void buildDetail();
    int readPlaceCount() const;
    void showPlaceAndGroupColumns();
    void loadGroupNames();
    void showDetailPanel(bool on);
    QString currentRowId() const;
    // The detail of the current table-3 row; I_ID names it once it has been read.
    void loadDetail();
    // Table 3's focused display row, a group row or a unit's.
    void focusedRowChanged(int row);

    QSplitter *m_split = nullptr;
    kvl::plugin::ReportLibrary m_report;
    bool m_loading = false; // a table is being bound and loaded: cursor moves are not user moves
    qint64 m_tried = 0;     // the table-3 row whose detail was last asked for
    kvl::plugin::FollowingRead m_detailRead; // table 3's detail of the focused unit
};
