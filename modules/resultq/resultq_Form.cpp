/*
 * Shows a meet's results in a read-only grid, filtered by sex, level, unit, athlete, event, round,
 * group and heat, with a chosen ordering and optional re-ranking. The lists load in a cascade.
 * FormCreate loads levels, and a sex or level change reloads units and events. A unit loads its
 * athletes. An event, given a definite sex and level, offers rounds; a round offers groups, and a
 * group offers heats. Each load rebuilds the shared SQLStrs with FillSqlParams just before
 * GetResultSql reads it. The if_change flag, raised by an operator's entry, lets only
 * operator-made changes run a step.
 */
#include "resultq_Form.h"

#include "DataRead.h"
#include "F_Common.h"
#include "FormParts.h"
#include "ResultRanking.h"
#include "ResultSql.h"
#include "SkinFont.h"
#include "choicecombobox.h"
#include "datagrid.h"
#include "dataset.h"
#include "datasource.h"
#include "flowlayout.h"
#include "gridcolumn.h"
#include "gridview.h"
#include "lookupcombobox.h"
#include "reportentry.h"
#include "skincontroller.h"
#include "stylecontroller.h"
#include "utf16text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <vector>

using kvl::u16;
using namespace kvl::plugin;

namespace {

// The placeholder entry appended to every lookup list. Choosing it means "no filter", because
// isSet treats it as unset.
const QString None = QStringLiteral("无");

// The ids of the four ordering radio buttons. FillSqlParams sends the checked id as item 8, and
// the results statement turns it into its last sort key.
enum Ordering
{
    ByResult = 0,
    ByPlace = 1,
    ByPoints = 2,
    ByTotal = 3
};

// A box counts as set when its trimmed text is neither empty nor "无".
bool isSet(const QComboBox *box)
{
    const QString text = box->currentText().trimmed();
    return !text.isEmpty() && text != None;
}

// Unlike isSet, a box showing the placeholder counts as filled here. So choosing the placeholder
// still hides that box's grid column in showFilteredColumns.
bool isEmptyBox(const QComboBox *box)
{
    return box->currentText().trimmed().isEmpty();
}

} // namespace

Tresultq_FM::Tresultq_FM(QWidget *page) : PluginForm(page)
{
    setObjectName(QStringLiteral("resultq_FM"));
    ClientDataSet1 = namedDataSet(this, "ClientDataSet1");
    ClientDataSet2 = namedDataSet(this, "ClientDataSet2");
    ClientDataSet3 = namedDataSet(this, "ClientDataSet3");
    ClientDataSet4 = namedDataSet(this, "ClientDataSet4");
    ClientDataSet5 = namedDataSet(this, "ClientDataSet5");
    DataSetTemp = namedDataSet(this, "DataSetTemp");
    DataSource1 = namedDataSource(this, "DataSource1", ClientDataSet1);
    DataSource2 = namedDataSource(this, "DataSource2", ClientDataSet2);
    DataSource3 = namedDataSource(this, "DataSource3", ClientDataSet3);
    DataSource4 = namedDataSource(this, "DataSource4", ClientDataSet4);
    DataSource5 = namedDataSource(this, "DataSource5", ClientDataSet5);
    makeFormStyle(this, FM_Style, SkinController);

    auto *layout = new QVBoxLayout(this);
    buildFilterStrip();
    buildGrid();
    // The strip is found by the object name set in buildFilterStrip. Renaming it in only one place
    // would make findChild return null.
    layout->addWidget(findChild<QWidget *>(QStringLiteral("filterStrip")));
    layout->addWidget(cjl_Grid, 1);
}

Tresultq_FM::~Tresultq_FM() = default;

void Tresultq_FM::buildFilterStrip()
{
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("filterStrip"));
    // The strip wraps on a narrow page, so the form never widens the main window.
    auto *row = new kvl::FlowLayout(strip);
    // Each lookup box lists one named field of its source's dataset and widens to fit its entries.
    // It is at least six characters wide.
    auto lookup = [strip](const char *name, kvl::DataSource *source, const char *field) {
        auto *box = new kvl::LookupComboBox(QLatin1String(name), strip);
        box->setListSource(source, QLatin1String(field));
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        box->setMinimumContentsLength(6);
        box->setWheelIgnored(true);
        return box;
    };
    auto choice = [strip](const char *name) {
        auto *box = new kvl::ChoiceComboBox(QLatin1String(name), false, strip);
        box->setMinimumContentsLength(3);
        box->setWheelIgnored(true);
        return box;
    };
    xb_Label = namedLabel(strip, "xb_Label", QStringLiteral("性别"));
    cj_xb_CB = choice("cj_xb_CB");
    cj_xb_CB->addItems({QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("全")});
    // Nothing is chosen at start. roundsApply needs one definite sex, while the third item ("全")
    // keeps both sexes and shows the sex column.
    cj_xb_CB->clearChoice();
    jb_Label = namedLabel(strip, "jb_Label", QStringLiteral("级别"));
    cj_jb_LKCB = lookup("cj_jb_LKCB", DataSource1, "FC_CSJB_NAME");
    dw_Label = namedLabel(strip, "dw_Label", QStringLiteral("单位"));
    cj_dw_LKCB = lookup("cj_dw_LKCB", DataSource2, "FC_DW_MC");
    cj_dw_LKCB->setMinimumContentsLength(10);
    ydy_Label = namedLabel(strip, "ydy_Label", QStringLiteral("运动员"));
    cxcj_ydy_LKCB = lookup("cxcj_ydy_LKCB", DataSource3, "FC_YDY_XM");
    xm_Label = namedLabel(strip, "xm_Label", QStringLiteral("项目"));
    cj_xm_LKCB = lookup("cj_xm_LKCB", DataSource4, "FC_CSXM_NAME");
    cj_xm_LKCB->setMinimumContentsLength(8);
    X_Label1 = namedLabel(strip, "X_Label1", QStringLiteral("赛次"));
    cj_sc_CB = choice("cj_sc_CB");
    X_Label2 = namedLabel(strip, "X_Label2", QStringLiteral("组数"));
    cj_zs_CB = choice("cj_zs_CB");
    X_Label3 = namedLabel(strip, "X_Label3", QStringLiteral("轮次"));
    cj_ls_CB = choice("cj_ls_CB");
    // Round, group and heat start hidden. offerItems shows each pair once its list has entries,
    // and ResetSubCombo hides it again. showFilteredColumns treats a visible heat box as heat
    // mode.
    for (QWidget *w : {static_cast<QWidget *>(X_Label1), static_cast<QWidget *>(cj_sc_CB),
                       static_cast<QWidget *>(X_Label2), static_cast<QWidget *>(cj_zs_CB),
                       static_cast<QWidget *>(X_Label3), static_cast<QWidget *>(cj_ls_CB)})
        w->hide();

    pxlx_RadioGroup = new QGroupBox(QStringLiteral("排序："), strip);
    pxlx_RadioGroup->setObjectName(QStringLiteral("pxlx_RadioGroup"));
    pxlx_Buttons = new QButtonGroup(pxlx_RadioGroup);
    auto *radios = new QGridLayout(pxlx_RadioGroup);
    const QString orderings[] = {QStringLiteral("成绩"), QStringLiteral("名次"),
                                 QStringLiteral("分数"), QStringLiteral("总分")};
    // Button ids 0 to 3 equal the Ordering values, laid out two per row: i = 3 goes to row 1,
    // column 1.
    for (int i = 0; i < 4; ++i) {
        auto *r = new QRadioButton(orderings[i], pxlx_RadioGroup);
        pxlx_Buttons->addButton(r, i);
        radios->addWidget(r, i / 2, i % 2);
    }
    // One button is checked from the start, so checkedId always gives one of the four orderings.
    pxlx_Buttons->button(ByResult)->setChecked(true);
    auto *rerankBox = new QWidget(strip);
    auto *rerankLayout = new QVBoxLayout(rerankBox);
    rerankLayout->setContentsMargins(0, 0, 0, 0);
    cpmc_CB = new QCheckBox(QStringLiteral("重排"), rerankBox);
    cpmc_CB->setObjectName(QStringLiteral("cpmc_CB"));
    rerankLayout->addWidget(cpmc_CB);
    rerankLayout->addWidget(namedLabel(rerankBox, "cpmc_Label", QStringLiteral("名次")), 0,
                            Qt::AlignHCenter);
    qd_Button = namedButton(strip, "qd_Button", QStringLiteral("确定"));
    DY_Button = namedButton(strip, "DY_Button", QStringLiteral("打印"));

    for (QWidget *w :
         {static_cast<QWidget *>(xb_Label),        static_cast<QWidget *>(cj_xb_CB),
          static_cast<QWidget *>(jb_Label),        static_cast<QWidget *>(cj_jb_LKCB),
          static_cast<QWidget *>(dw_Label),        static_cast<QWidget *>(cj_dw_LKCB),
          static_cast<QWidget *>(ydy_Label),       static_cast<QWidget *>(cxcj_ydy_LKCB),
          static_cast<QWidget *>(xm_Label),        static_cast<QWidget *>(cj_xm_LKCB),
          static_cast<QWidget *>(X_Label1),        static_cast<QWidget *>(cj_sc_CB),
          static_cast<QWidget *>(X_Label2),        static_cast<QWidget *>(cj_zs_CB),
          static_cast<QWidget *>(X_Label3),        static_cast<QWidget *>(cj_ls_CB),
          static_cast<QWidget *>(pxlx_RadioGroup), rerankBox,
          static_cast<QWidget *>(qd_Button),       static_cast<QWidget *>(DY_Button)})
        row->addWidget(w);

    // Only these boxes and the round and group boxes arm if_change. The sex handler runs without
    // it, and the heat box has no handler.
    for (QComboBox *box :
         {static_cast<QComboBox *>(cj_jb_LKCB), static_cast<QComboBox *>(cj_dw_LKCB),
          static_cast<QComboBox *>(cj_xm_LKCB)})
        connect(static_cast<kvl::LookupComboBox *>(box), &kvl::LookupComboBox::entered, this,
                &Tresultq_FM::OB_LKCBEnter);
    for (kvl::ChoiceComboBox *box : {cj_sc_CB, cj_zs_CB})
        connect(box, &kvl::ChoiceComboBox::entered, this, &Tresultq_FM::OB_LKCBEnter);
    connect(cj_xb_CB, &kvl::ChoiceComboBox::editValueChanged, this,
            &Tresultq_FM::cj_xb_CBPropertiesEditValueChanged);
    connect(cj_jb_LKCB, &kvl::LookupComboBox::editValueChanged, this,
            &Tresultq_FM::cj_jb_LKCBPropertiesEditValueChanged);
    connect(cj_dw_LKCB, &kvl::LookupComboBox::editValueChanged, this,
            &Tresultq_FM::cj_dw_LKCBPropertiesEditValueChanged);
    connect(cj_xm_LKCB, &kvl::LookupComboBox::editValueChanged, this,
            &Tresultq_FM::cj_xm_LKCBPropertiesEditValueChanged);
    connect(cj_sc_CB, &kvl::ChoiceComboBox::editValueChanged, this,
            &Tresultq_FM::cj_sc_CBPropertiesEditValueChanged);
    connect(cj_zs_CB, &kvl::ChoiceComboBox::editValueChanged, this,
            &Tresultq_FM::cj_zs_CBPropertiesEditValueChanged);
    connect(qd_Button, &QPushButton::clicked, this, &Tresultq_FM::qd_ButtonClick);
    connect(DY_Button, &QPushButton::clicked, this, &Tresultq_FM::DY_ButtonClick);
}

void Tresultq_FM::buildGrid()
{
    cjl_Grid = new kvl::DataGrid(QStringLiteral("cjl_Grid"), this);
    cjl_View = cjl_Grid->addView(QStringLiteral("cjl_View"));
    cjl_View->setDataSource(DataSource5);
    cjl_View->setReadOnly(true);
    cjl_View->setColumnsFillWidth(true);
    struct Column
    {
        const char *name;
        const char *caption;
        const char *field;
        int width;
    };
    // Each field is a column name or alias of the results statement. showFilteredColumns and
    // showPointsColumns find the columns by these object names.
    static const Column columns[] = {{"cxcj_jb_Column", "级别", "FC_CSJB_NAME", 70},
                                     {"cxcj_xb_Column", "性别", "FC_XB", 40},
                                     {"cxcj_dw_Column", "单位", "FC_CSDW_NAME", 140},
                                     {"cxcj_na_Column", "姓名", "FC_NAME", 110},
                                     {"cxcj_xm_Column", "比赛项目", "FC_CSXM_NAME", 100},
                                     {"cxcj_sc_Column", "赛次", "FN_SC", 40},
                                     {"cxcj_fz_Column", "分组", "FN_FZ_BH", 40},
                                     {"cxcj_ls_Column", "轮次", "FN_BSLS", 40},
                                     {"cxcj__Column", "成绩", "FC_BS_CJ", 70},
                                     {"cxcj_mc_Column", "名次", "FN_BS_MC", 40},
                                     {"cxcj_fs_Column", "分数", "FN_BS_FS", 50},
                                     {"cxcj_zs_Column", "总分", "FN_BS_JF", 50},
                                     {"cxcj_sf_Column", "胜负", "FC_HS", 40},
                                     {"cxcj_db_Column", "达标", "FC_DB", 40},
                                     {"cxcj_jl_Column", "纪录", "FC_JLMC", 100}};
    for (const Column &c : columns) {
        kvl::GridColumn *column = cjl_View->addColumn(
            QLatin1String(c.name), QString::fromUtf8(c.caption), QLatin1String(c.field));
        column->setWidth(c.width);
    }
}

void Tresultq_FM::FormCreate()
{
    // A skin package that cannot be read is reported once the form is set up, so the level
    // list and the report library are there all the same.
    const std::exception_ptr skinError = tryLoadFormSkin(*SkinController);
    // The report library is loaded even when the skin failed, so printing does not depend on the
    // skin.
    m_report.load();
    SQLStrs.clear();
    S_SQL.clear();
    if_change = false;
    kvl::plugin::ApplySkinFont(FM_Style, 1);
    kvl::plugin::ApplySkinFont(qd_Button, 2);
    kvl::plugin::ApplySkinFont(DY_Button, 2);
    kvl::plugin::ApplySkinFont(cjl_Grid, 3);
    S_SQL = kvl::plugin::fromServiceText(G_ComIF->GetSXsql1(
        31, u16(QStringLiteral("FN_ID,FN_JB_DM,FC_CSJB_NAME")), u16(QStringLiteral("KVL_CSJBB"))));
    kvl::plugin::readDataSetOrWarn(S_SQL, *ClientDataSet1, QStringLiteral("级别"));
    // When the read fails and leaves no name field, a minimal three-field structure is made, so
    // the placeholder row can still be appended.
    if (!ClientDataSet1->hasField(QStringLiteral("FC_CSJB_NAME")))
        ClientDataSet1->setFields({{QStringLiteral("FN_ID"), kvl::FieldType::Int64},
                                   {QStringLiteral("FN_JB_DM"), kvl::FieldType::Int64},
                                   {QStringLiteral("FC_CSJB_NAME"), kvl::FieldType::Text}});
    ClientDataSet1->append();
    // The placeholder row gets a generated id. chosenRow rejects the placeholder text, so this id
    // never reaches a statement.
    ClientDataSet1->field(QStringLiteral("FN_ID")).setValue(qint64(G_UniDataIF->GetUUID()));
    ClientDataSet1->field(QStringLiteral("FC_CSJB_NAME")).setValue(None);
    ClientDataSet1->post();
    ClientDataSet1->first();
    // No level is chosen at first. The unit, event and athlete lists stay unloaded until the
    // operator picks a level.
    cj_jb_LKCB->clearChoice();
    if (skinError)
        std::rethrow_exception(skinError);
}

void Tresultq_FM::FormClose()
{
    // Clearing the parameters keeps a later opening from reusing the last query's items.
    SQLStrs.clear();
    m_report.close();
}

// Raised by an operator's entry into a box. It is the one step that lets the next edit-value
// handler run.
void Tresultq_FM::OB_LKCBEnter()
{
    if_change = true;
}

// Reports whether the flag was raised and lowers it, so each entry runs at most one handler. Value
// changes that follow without an entry find the flag down and stop.
bool Tresultq_FM::disarm()
{
    if (!if_change)
        return false;
    if_change = false;
    return true;
}

// The caller must have filled SQLStrs for this kind. If the read fails, the dataset gets the name
// field alone. Either way the placeholder row is appended and the cursor returns to the first row.
void Tresultq_FM::loadList(int kind, kvl::DataSet *ds, const QString &nameField,
                           const QString &what)
{
    S_SQL = resultq::GetResultSql(kind, SQLStrs);
    kvl::plugin::readDataSetOrWarn(S_SQL, *ds, what);
    if (!ds->hasField(nameField))
        ds->setFields({{nameField, kvl::FieldType::Text}});
    ds->append();
    ds->field(nameField).setValue(None);
    ds->post();
    ds->first();
}

// Returns false when there is no list, when the placeholder or empty text is showing, or when the
// index falls outside the list. Despite being const, it moves the list's cursor: setRecNo is
// 1-based, so entry 0 selects record 1.
bool Tresultq_FM::chosenRow(kvl::LookupComboBox *box) const
{
    kvl::DataSet *ds = box->listSource() ? box->listSource()->dataSet() : nullptr;
    const int index = box->currentIndex();
    if (!ds || !isSet(box) || index < 0 || index >= ds->recordCount())
        return false;
    // The box's entry is the row of the same position; its change comes before the list's
    // cursor follows a click.
    ds->setRecNo(index + 1);
    return true;
}

QString Tresultq_FM::chosenValue(kvl::LookupComboBox *box, const QString &field) const
{
    // With nothing chosen the value is empty, so the matching optional filter is dropped from the
    // statement.
    if (!chosenRow(box))
        return {};
    return box->listSource()->dataSet()->field(field).asString();
}

int Tresultq_FM::eventCode() const
{
    // An empty value converts to 0.
    return chosenValue(cj_xm_LKCB, QStringLiteral("FN_CSXM_ID")).toInt();
}

// Rebuilds SQLStrs for one step. Its kind numbers are not those of GetResultSql. 0 gives [level,
// sex], for units and events. 2 adds unit, for athletes. 3 gives [level, sex, event, "1"], and 4
// puts the chosen round in place of "1". 5 adds the group. 6 gives [level, sex, unit, athlete,
// event, round, group, heat, ordering, direction].
void Tresultq_FM::FillSqlParams(int kind)
{
    SQLStrs.clear();
    SQLStrs << chosenValue(cj_jb_LKCB, QStringLiteral("FN_ID"));
    const QString sex = cj_xb_CB->currentText().trimmed();
    // "男" sends 1 and "女" sends 0. "全" or nothing sends empty text, which drops the sex filter.
    SQLStrs << (sex == QStringLiteral("男")   ? QStringLiteral("1")
                : sex == QStringLiteral("女") ? QStringLiteral("0")
                                              : QString());
    if (kind == 2 || kind == 6)
        SQLStrs << chosenValue(cj_dw_LKCB, QStringLiteral("FN_DW_ID"));
    if (kind == 6)
        SQLStrs << chosenValue(cxcj_ydy_LKCB, QStringLiteral("FN_YDY_ID1"));
    if (kind >= 3 && kind <= 6) {
        SQLStrs << chosenValue(cj_xm_LKCB, QStringLiteral("FN_CSXM_ID"));
        // The round list reads FN_ZSC from round 1's groupings, because no round has been chosen
        // yet.
        SQLStrs << (kind == 3 ? QStringLiteral("1") : cj_sc_CB->currentText().trimmed());
    }
    if (kind == 5 || kind == 6)
        SQLStrs << cj_zs_CB->currentText().trimmed();
    if (kind == 6) {
        SQLStrs << cj_ls_CB->currentText().trimmed();
        SQLStrs << QString::number(pxlx_Buttons->checkedId());
        const bool eventSet = isSet(cj_xm_LKCB);
        // "0" is sent only when an event is chosen and its ranking type is 0. That sorts results
        // by FD_BSCJ descending; any other case sorts ascending.
        SQLStrs << (eventSet && G_UniDataIF->GetICJPXLX(eventCode()) == 0 ? QStringLiteral("0")
                                                                          : QString());
    }
}

void Tresultq_FM::cj_xb_CBPropertiesEditValueChanged()
{
    // The sex box arms nothing, yet its change reloads boxes whose own handlers must not run.
    if_change = false;
    // Rounds, groups and heats were offered for the old sex, so they are cleared first.
    resetRoundGroupHeat();
    // Without a level chosen no list was loaded for the old sex.
    if (!isEmptyBox(cj_jb_LKCB))
        reloadLevelLists();
}

void Tresultq_FM::cj_jb_LKCBPropertiesEditValueChanged()
{
    // A level change made by code, rather than by an operator's entry, stops here and reloads
    // nothing.
    if (!disarm())
        return;
    resetRoundGroupHeat();
    reloadLevelLists();
}

void Tresultq_FM::reloadLevelLists()
{
    // Unit, athlete and event were chosen from the lists of the old level and sex: all three
    // go, and the athletes wait for a unit of the new lists.
    ClientDataSet3->setFields({});
    for (kvl::LookupComboBox *box : {cj_dw_LKCB, cxcj_ydy_LKCB, cj_xm_LKCB})
        box->clearChoice();
    // Level and sex alone: units and events both use items 0 and 1.
    FillSqlParams(0);
    loadList(1, ClientDataSet2, QStringLiteral("FC_DW_MC"), QStringLiteral("单位"));
    loadList(2, ClientDataSet4, QStringLiteral("FC_CSXM_NAME"), QStringLiteral("项目"));
    // Cleared again after the loads, so the new lists start with no entry chosen.
    for (kvl::LookupComboBox *box : {cj_dw_LKCB, cj_xm_LKCB})
        box->clearChoice();
}

void Tresultq_FM::loadAthletes()
{
    FillSqlParams(2);
    loadList(3, ClientDataSet3, QStringLiteral("FC_YDY_XM"), QStringLiteral("运动员"));
}

void Tresultq_FM::resetRoundGroupHeat()
{
    ResetSubCombo(cj_sc_CB, X_Label1);
    ResetSubCombo(cj_zs_CB, X_Label2);
    ResetSubCombo(cj_ls_CB, X_Label3);
}

// Rounds need one definite sex, plus a level and an event that are not the placeholder. Rounds,
// groups and heats are all required items of their statements.
bool Tresultq_FM::roundsApply() const
{
    const QString sex = cj_xb_CB->currentText().trimmed();
    return (sex == QStringLiteral("男") || sex == QStringLiteral("女")) && isSet(cj_jb_LKCB) &&
           isSet(cj_xm_LKCB);
}

void Tresultq_FM::cj_dw_LKCBPropertiesEditValueChanged()
{
    // Only an operator's choice of unit loads athletes, filtered by level, sex and that unit.
    if (!disarm())
        return;
    loadAthletes();
}

void Tresultq_FM::ResetSubCombo(kvl::ChoiceComboBox *box, QLabel *label)
{
    // Entries and choice both go, so offerItems later fills an empty box.
    box->clear();
    box->clearChoice();
    box->hide();
    label->hide();
}

// Offers first through last inclusive: first 0 and last 2 gives "0", "1", "2". If last is below
// first, the box is shown empty.
void Tresultq_FM::offerNumbers(kvl::ChoiceComboBox *box, QLabel *label, int first, int last)
{
    QStringList items;
    for (int n = first; n <= last; ++n)
        items << QString::number(n);
    offerItems(box, label, items);
}

void Tresultq_FM::offerItems(kvl::ChoiceComboBox *box, QLabel *label, const QStringList &items)
{
    box->addItems(items);
    // Filling an empty box must not choose its first entry: nothing is chosen yet.
    box->clearChoice();
    label->show();
    box->show();
}

void Tresultq_FM::cj_xm_LKCBPropertiesEditValueChanged()
{
    if (!disarm())
        return;
    resetRoundGroupHeat();
    if (roundsApply())
        offerRounds();
}

// The first row's FN_ZSC sets the round list, starting at 0. For example, FN_ZSC 3 offers "0" to
// "3". If the read fails or returns no rows, the round box stays hidden.
void Tresultq_FM::offerRounds()
{
    FillSqlParams(3);
    S_SQL = resultq::GetResultSql(4, SQLStrs);
    if (kvl::plugin::readDataSetOrWarn(S_SQL, *DataSetTemp, QStringLiteral("赛次")) &&
        DataSetTemp->recordCount() > 0) {
        DataSetTemp->first();
        offerNumbers(cj_sc_CB, X_Label1, 0,
                     DataSetTemp->field(QStringLiteral("FN_ZSC")).asInteger());
    }
}

void Tresultq_FM::cj_sc_CBPropertiesEditValueChanged()
{
    // An empty round box or a missing sex, level or event stops here, because the statement needs
    // all four items.
    if (!disarm() || isEmptyBox(cj_sc_CB) || !roundsApply())
        return;
    FillSqlParams(4);
    // The old group and heat belong to the previous round, so they go before the new count is
    // read.
    ResetSubCombo(cj_zs_CB, X_Label2);
    ResetSubCombo(cj_ls_CB, X_Label3);
    S_SQL = resultq::GetResultSql(4, SQLStrs);
    if (kvl::plugin::readDataSetOrWarn(S_SQL, *DataSetTemp, QStringLiteral("组数")) &&
        DataSetTemp->recordCount() > 0) {
        DataSetTemp->first();
        // Groups are numbered from 1: FN_BS_FZ 4 offers "1" to "4".
        offerNumbers(cj_zs_CB, X_Label2, 1,
                     DataSetTemp->field(QStringLiteral("FN_BS_FZ")).asInteger());
    }
}

void Tresultq_FM::cj_zs_CBPropertiesEditValueChanged()
{
    // The round and group are both required items of the heats statement, so an empty one stops
    // here.
    if (!disarm() || isEmptyBox(cj_zs_CB) || isEmptyBox(cj_sc_CB) || !roundsApply())
        return;
    FillSqlParams(5);
    ResetSubCombo(cj_ls_CB, X_Label3);
    S_SQL = resultq::GetResultSql(5, SQLStrs);
    if (!kvl::plugin::readDataSetOrWarn(S_SQL, *DataSetTemp, QStringLiteral("轮次")) ||
        DataSetTemp->recordCount() == 0)
        return;
    // The heats held, by number: a heat that was not run is not offered.
    std::vector<qint64> heats;
    const kvl::Field heat = DataSetTemp->field(QStringLiteral("FN_BSLS"));
    for (DataSetTemp->first(); !DataSetTemp->eof(); DataSetTemp->next())
        heats.push_back(heat.asInt64());
    // The statement has no ORDER BY, so the numbers are sorted here. Heats 3 and 1 are offered as
    // "1", "3".
    std::sort(heats.begin(), heats.end());
    QStringList items;
    for (const qint64 h : heats)
        items << QString::number(h);
    offerItems(cj_ls_CB, X_Label3, items);
}

// A filter column shows only while its box is empty, because a filled filter gives the same value
// on every row. In heat mode, the heat column shows until a heat is chosen, the win/loss column
// shows, and the standard and record columns hide.
void Tresultq_FM::showFilteredColumns()
{
    auto show = [this](const char *column, bool visible) {
        cjl_View->column(QLatin1String(column))->setVisible(visible);
    };
    show("cxcj_jb_Column", isEmptyBox(cj_jb_LKCB));
    show("cxcj_dw_Column", isEmptyBox(cj_dw_LKCB));
    show("cxcj_na_Column", isEmptyBox(cxcj_ydy_LKCB));
    show("cxcj_xm_Column", isEmptyBox(cj_xm_LKCB));
    show("cxcj_sc_Column", isEmptyBox(cj_sc_CB));
    show("cxcj_fz_Column", isEmptyBox(cj_zs_CB));
    show("cxcj_xb_Column", cj_xb_CB->currentText().trimmed() == QStringLiteral("全"));
    const bool heats = !cj_ls_CB->isHidden();
    show("cxcj_ls_Column", heats && isEmptyBox(cj_ls_CB));
    show("cxcj_sf_Column", heats);
    show("cxcj_db_Column", !heats);
    show("cxcj_jl_Column", !heats);
}

void Tresultq_FM::showPointsColumns(bool firstRowHasPoints)
{
    const int ordering = pxlx_Buttons->checkedId();
    // Points orderings always show both columns. Otherwise the columns show only when the first
    // row's FN_fzzl is 2 or more.
    const bool points = ordering == ByPoints || ordering == ByTotal || firstRowHasPoints;
    cjl_View->column(QStringLiteral("cxcj_fs_Column"))->setVisible(points);
    cjl_View->column(QStringLiteral("cxcj_zs_Column"))->setVisible(points);
}

// Returns 0 for points and totals. The results statement also reads 0 as descending. For other
// orderings it returns the event's ranking type, or 1 when no event is chosen.
int Tresultq_FM::rankingDirection(int ordering) const
{
    // Points and totals: most first, whatever way the event's results rank.
    if (ordering == ByPoints || ordering == ByTotal)
        return 0;
    return isSet(cj_xm_LKCB) ? G_UniDataIF->GetICJPXLX(eventCode()) : 1;
}

// Sorts the loaded rows with the common service, then numbers places in that row order. A row gets
// a place only if both the ranking field and FD_BSCJ are valid. With points ordering, a row with
// FN_BS_FS 10 but no valid FD_BSCJ gets 9999.
void Tresultq_FM::rerank()
{
    const int ordering = pxlx_Buttons->checkedId();
    const QString field = ordering == ByPoints  ? QStringLiteral("FN_BS_FS")
                          : ordering == ByTotal ? QStringLiteral("FN_BS_JF")
                                                : QStringLiteral("FD_BSCJ");
    G_ComIF->BSCJPX(ClientDataSet5, rankingDirection(ordering), u16(field));
    resultq::numberPlaces(*ClientDataSet5, field);
}

void Tresultq_FM::qd_ButtonClick()
{
    showFilteredColumns();
    ClientDataSet5->disableControls();
    // The grid follows its list again however the steps below end.
    const auto attach = qScopeGuard([this] { ClientDataSet5->enableControls(); });
    // The previous index is cleared before the new rows come in.
    G_ComIF->ClearIndex(ClientDataSet5);
    FillSqlParams(6);
    S_SQL = resultq::GetResultSql(6, SQLStrs);
    if (!kvl::plugin::readDataSetOrWarn(S_SQL, *ClientDataSet5, QStringLiteral("成绩"))) {
        // On a failed read, the points columns still follow the chosen ordering.
        showPointsColumns(false);
        return;
    }
    ClientDataSet5->first();
    // The eof check keeps an empty result from reading a field of no row.
    showPointsColumns(!ClientDataSet5->eof() &&
                      ClientDataSet5->field(QStringLiteral("FN_fzzl")).asInteger() >= 2);
    if (cpmc_CB->isChecked())
        rerank();
}

void Tresultq_FM::DY_ButtonClick()
{
    // Only category 1 has a report. For any other category the button does nothing.
    if (G_ComIF->GetBSXMLB() == 1)
        m_report.doReport(ReportResults);
}
