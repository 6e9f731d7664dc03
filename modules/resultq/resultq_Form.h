#pragma once

#include "FormTypes.h"
#include "PluginForm.h"
#include "ReportLibrary.h"

#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The results query form: the results of the current meet and category narrowed by sex, level,
// unit, athlete and event (then round, group and heat), listed in an ordering, re-ranked in
// memory on request and printed. It only reads. Handlers are public so the module's tests run
// exactly what the boxes and buttons run.
class Tresultq_FM : public kvl::plugin::PluginForm
{
    Q_OBJECT
public:
    explicit Tresultq_FM(QWidget *page);
    ~Tresultq_FM() override;
    Q_DISABLE_COPY_MOVE(Tresultq_FM)

    void OB_LKCBEnter();
    void cj_xb_CBPropertiesEditValueChanged();
    void cj_jb_LKCBPropertiesEditValueChanged();
    void cj_dw_LKCBPropertiesEditValueChanged();
    void cj_xm_LKCBPropertiesEditValueChanged();
    void cj_sc_CBPropertiesEditValueChanged();
    void cj_zs_CBPropertiesEditValueChanged();
    void qd_ButtonClick();
    void DY_ButtonClick();

    void FillSqlParams(int kind);
    // The re-ranking step of "确定": the listed results ordered by the ranking field of the
    // ordering alone and numbered in that order.
    void rerank();
    // The direction "重排" ranks in (1 ascending, else descending): points and totals most
    // first; values in the chosen event's direction, ascending without an event.
    int rankingDirection(int ordering) const;

    kvl::DataSet *ClientDataSet1, *ClientDataSet2, *ClientDataSet3, *ClientDataSet4,
        *ClientDataSet5, *DataSetTemp;
    QStringList SQLStrs;
    QString S_SQL;
    bool if_change = false;

    // Components named as the form declares them.
    QLabel *xb_Label, *jb_Label, *dw_Label, *ydy_Label, *xm_Label, *X_Label1, *X_Label2, *X_Label3;
    kvl::ChoiceComboBox *cj_xb_CB, *cj_sc_CB, *cj_zs_CB, *cj_ls_CB;
    kvl::LookupComboBox *cj_jb_LKCB, *cj_dw_LKCB, *cxcj_ydy_LKCB, *cj_xm_LKCB;
    QGroupBox *pxlx_RadioGroup;
    QButtonGroup *pxlx_Buttons;
    QCheckBox *cpmc_CB;
    QPushButton *qd_Button, *DY_Button;
    kvl::DataGrid *cjl_Grid;
    kvl::GridView *cjl_View;
    kvl::DataSource *DataSource1, *DataSource2, *DataSource3, *DataSource4, *DataSource5;
    kvl::StyleController *FM_Style;
    kvl::SkinController *SkinController;

protected:
    void FormCreate() override;
    void FormClose() override;

private:
    void buildFilterStrip();
    void buildGrid();
    // The handler's arming test: true when armed, and disarmed from then on.
    bool disarm();
    // Reads a list of the given kind and ends it with the memory row "无".
    void loadList(int kind, kvl::DataSet *ds, const QString &nameField, const QString &what);
    void ResetSubCombo(kvl::ChoiceComboBox *box, QLabel *label);
    void offerNumbers(kvl::ChoiceComboBox *box, QLabel *label, int first, int last);
    void offerItems(kvl::ChoiceComboBox *box, QLabel *label, const QStringList &items);
    // A change of sex or level: the unit and event lists anew, nothing chosen in them.
    void reloadLevelLists();
    void loadAthletes();
    void offerRounds();
    // Round, group and heat cleared and hidden: they belong to the old choices.
    void resetRoundGroupHeat();
    // Rounds are offered only for one sex, a level and an event, all chosen.
    bool roundsApply() const;
    // The chosen row of a lookup box made current in its list; false when none is chosen or
    // the box reads empty or "无".
    bool chosenRow(kvl::LookupComboBox *box) const;
    QString chosenValue(kvl::LookupComboBox *box, const QString &field) const;
    int eventCode() const;
    void showFilteredColumns();
    void showPointsColumns(bool firstRowHasPoints);

    kvl::plugin::ReportLibrary m_report;
};
