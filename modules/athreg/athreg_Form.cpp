/*
 * Builds and runs an athlete registration form. A top bar picks a level and sex or runs a search;
 * an upper grid with a detail panel edits athletes in ClientDataSet1, and a lower grid edits each
 * athlete's event entries in ClientDataSet2. FormCreate reads the station's unit, and FormShow
 * resets the state, rereads the level and event lookup lists and applies the settings. The confirm
 * and search buttons, the filter combos and closing the form all write pending edits and offer to
 * save athletes, then entries, before the lists close or are reread. Focusing another athlete
 * reads that athlete's entries, and m_busy stops reads and data-source switches from starting a
 * second read through the focus signal.
 */
#include "athreg_Form.h"

#include "AthleteSql.h"
#include "ColumnLengths.h"
#include "DataRead.h"
#include "DictSetting.h"
#include "F_Common.h"
#include "FormParts.h"
#include "PluginFrame.h"
#include "SkinFont.h"
#include "cellpanel.h"
#include "choicecombobox.h"
#include "datagrid.h"
#include "dataset.h"
#include "datasource.h"
#include "dbcheckbox.h"
#include "dbdateedit.h"
#include "dbtextedit.h"
#include "gridcolumn.h"
#include "gridview.h"
#include "lookupcombobox.h"
#include "skincontroller.h"
#include "sqlquote.h"
#include "stylecontroller.h"
#include "utf16text.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <exception>

using kvl::u16;
using namespace kvl::plugin;

namespace {

// Shows the column as a check box that stores 1 when ticked and 0 when not.
void checkColumn(kvl::GridColumn *c)
{
    c->setEditor(kvl::GridColumn::Editor::CheckBox);
    c->setCheckValues(1, 0);
}

} // namespace

// Datasets and data sources are looked up by name before any widget is built, because the builders
// bind columns and editors to them. DataSource3 to 5 are tied to their lookup lists here.
// DataSource1 and 2 get their lists only in SetEditState.
Tathreg_FM::Tathreg_FM(QWidget *page)
    : PluginForm(page),
      m_athletesRead(QStringLiteral("kvl_ydyb"), athreg::AthleteRowColumns(),
                     [this](const QString &column) { return fieldCaption(column, 1); })
{
    setObjectName(QStringLiteral("athreg_FM"));
    ClientDataSet1 = namedDataSet(this, "ClientDataSet1");
    ChDataSet1 = namedDataSet(this, "ChDataSet1");
    ClientDataSet2 = namedDataSet(this, "ClientDataSet2");
    ChDataSet2 = namedDataSet(this, "ChDataSet2");
    ClientDataSet3 = namedDataSet(this, "ClientDataSet3");
    ClientDataSet4 = namedDataSet(this, "ClientDataSet4");
    ChDataSet4 = namedDataSet(this, "ChDataSet4");
    ClientDataSet5 = namedDataSet(this, "ClientDataSet5");
    Temp_DataSet = namedDataSet(this, "Temp_DataSet");
    DataSource1 = namedDataSource(this, "DataSource1");
    DataSource2 = namedDataSource(this, "DataSource2");
    DataSource3 = namedDataSource(this, "DataSource3", ClientDataSet3);
    DataSource4 = namedDataSource(this, "DataSource4", ClientDataSet4);
    DataSource5 = namedDataSource(this, "DataSource5", ClientDataSet5);
    makeFormStyle(this, FM_Style, SkinController);

    auto *layout = new QVBoxLayout(this);
    buildTopBar();
    ydy_Splitter = new QSplitter(Qt::Vertical, this);
    ydy_Splitter->setObjectName(QStringLiteral("ydy_Splitter"));
    auto *upper = new QWidget(ydy_Splitter);
    auto *lower = new QWidget(ydy_Splitter);
    buildAthleteArea(upper);
    buildEntryArea(lower);
    // The top bar is found again by the object name that buildTopBar gave it, so that name and
    // this lookup must match.
    layout->addWidget(findChild<QWidget *>(QStringLiteral("topBar")));
    layout->addWidget(ydy_Splitter, 1);
}

Tathreg_FM::~Tathreg_FM() = default;

void Tathreg_FM::buildTopBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("topBar"));
    auto *row = new QHBoxLayout(bar);
    // FormCreate replaces this caption with the station's unit name.
    cxLabel_dw = namedLabel(bar, "cxLabel_dw", QStringLiteral("单位"));
    cxLabel5 = namedLabel(bar, "cxLabel5", QStringLiteral("级别"));
    ydy_jb_ComboBox = new kvl::LookupComboBox(QStringLiteral("ydy_jb_ComboBox"), bar);
    ydy_jb_ComboBox->setListSource(DataSource3, QStringLiteral("FC_CSJB_NAME"));
    cxLabel4 = namedLabel(bar, "cxLabel4", QStringLiteral("性别"));
    ydy_xb_ComboBox = new kvl::ChoiceComboBox(QStringLiteral("ydy_xb_ComboBox"), false, bar);
    ydy_xb_ComboBox->addItems({QStringLiteral("男"), QStringLiteral("女")});
    ydy_xb_ComboBox->clearChoice();
    // Empty at start, so its size hint would leave no room for the chosen text.
    ydy_xb_ComboBox->setMinimumWidth(
        ydy_xb_ComboBox->fontMetrics().horizontalAdvance(QStringLiteral("男男")) + 40);
    ydy_qd_Button = namedButton(bar, "ydy_qd_Button", QStringLiteral("确定"));
    ydy_qk1_Button = namedButton(bar, "ydy_qk1_Button", QStringLiteral("清空"));
    ydy_cz_Button = namedButton(bar, "ydy_cz_Button", QStringLiteral("查找"));
    PBar = new QProgressBar(bar);
    PBar->setObjectName(QStringLiteral("PBar"));
    // PBar is hidden in FormCreate, and nothing in this file shows it again.
    PBar->setRange(0, 100);
    for (QWidget *w :
         {static_cast<QWidget *>(cxLabel_dw), static_cast<QWidget *>(cxLabel5),
          static_cast<QWidget *>(ydy_jb_ComboBox), static_cast<QWidget *>(cxLabel4),
          static_cast<QWidget *>(ydy_xb_ComboBox), static_cast<QWidget *>(ydy_qd_Button),
          static_cast<QWidget *>(ydy_qk1_Button), static_cast<QWidget *>(ydy_cz_Button),
          static_cast<QWidget *>(PBar)})
        row->addWidget(w);
    row->addStretch();
    // Both filter combos go to one handler. It offers a save and then closes both lists, so after
    // a level or sex change the grids stay empty until confirm is pressed again.
    connect(ydy_jb_ComboBox, &kvl::LookupComboBox::editValueChanged, this,
            &Tathreg_FM::ydy_dwjbxb_ComboBoxPropertiesEditValueChanged);
    connect(ydy_xb_ComboBox, &kvl::ChoiceComboBox::editValueChanged, this,
            &Tathreg_FM::ydy_dwjbxb_ComboBoxPropertiesEditValueChanged);
    connect(ydy_qd_Button, &QPushButton::clicked, this, &Tathreg_FM::ydy_qd_ButtonClick);
    connect(ydy_qk1_Button, &QPushButton::clicked, this, &Tathreg_FM::ydy_qk1_ButtonClick);
    connect(ydy_cz_Button, &QPushButton::clicked, this, &Tathreg_FM::ydy_cz_ButtonClick);
}

void Tathreg_FM::buildAthleteArea(QWidget *area)
{
    auto *v = new QVBoxLayout(area);
    auto *bar = new QHBoxLayout;
    cxLabel6 = namedLabel(area, "cxLabel6", QStringLiteral("运动员信息表"));
    ydy_tj_Button = namedButton(area, "ydy_tj_Button", QStringLiteral("添加"));
    ydy_sc_Button = namedButton(area, "ydy_sc_Button", QStringLiteral("删除"));
    ydy_bc_Button = namedButton(area, "ydy_bc_Button", QStringLiteral("保存"));
    czlx_RadioGroup = new QWidget(area);
    czlx_RadioGroup->setObjectName(QStringLiteral("czlx_RadioGroup"));
    czlx_Buttons = new QButtonGroup(czlx_RadioGroup);
    auto *radios = new QHBoxLayout(czlx_RadioGroup);
    const QString kinds[] = {QStringLiteral("比赛号"), QStringLiteral("姓  名"),
                             QStringLiteral("项  目")};
    // Button ids 0, 1 and 2 mean search by number, by name and by event; searchCondition and
    // czlx_RadioGroupClick switch on these ids.
    for (int i = 0; i < 3; ++i) {
        auto *r = new QRadioButton(kinds[i], czlx_RadioGroup);
        czlx_Buttons->addButton(r, i);
        radios->addWidget(r);
    }
    // Search by number is the starting choice. Only id 2 swaps the text box for the event combo.
    czlx_Buttons->button(0)->setChecked(true);
    cz_TextEdit = new QLineEdit(area);
    cz_TextEdit->setObjectName(QStringLiteral("cz_TextEdit"));
    xm_ComboBox = new kvl::LookupComboBox(QStringLiteral("xm_ComboBox"), area);
    // Lists the events read into ClientDataSet5 by FormShow. The combo is shown only while
    // searching by event.
    xm_ComboBox->setListSource(DataSource5, QStringLiteral("FC_CSXM_NAME"));
    rs_Label = namedLabel(area, "rs_Label", QStringLiteral("人数"));
    for (QWidget *w : {static_cast<QWidget *>(cxLabel6), static_cast<QWidget *>(ydy_tj_Button),
                       static_cast<QWidget *>(ydy_sc_Button), static_cast<QWidget *>(ydy_bc_Button),
                       czlx_RadioGroup, static_cast<QWidget *>(cz_TextEdit),
                       static_cast<QWidget *>(xm_ComboBox), static_cast<QWidget *>(rs_Label)})
        bar->addWidget(w);
    bar->addStretch();
    v->addLayout(bar);
    connect(czlx_Buttons, &QButtonGroup::idClicked, this, &Tathreg_FM::czlx_RadioGroupClick);
    connect(ydy_tj_Button, &QPushButton::clicked, this, &Tathreg_FM::ydy_tj_ButtonClick);
    connect(ydy_sc_Button, &QPushButton::clicked, this, &Tathreg_FM::ydy_sc_ButtonClick);
    connect(ydy_bc_Button, &QPushButton::clicked, this, &Tathreg_FM::ydy_bc_ButtonClick);

    auto *h = new QHBoxLayout;
    ydy_qk_Grid = new kvl::DataGrid(QStringLiteral("ydy_qk_Grid"), area);
    ydy_qk_View = ydy_qk_Grid->addView(QStringLiteral("ydy_qk_View"));
    ydy_qk_View->setDataSource(DataSource1);
    ydy_qk_View->setGridMode(true);
    ydy_qk_View->setColumnsFillWidth(true);
    // These three hidden columns are the ones that search results get grouped by in
    // ydy_cz_ButtonClick.
    namedColumn(ydy_qk_View, "ydy_jb_Column", QStringLiteral("级别"), "FC_CSJB_NAME", 80)
        ->setVisible(false);
    namedColumn(ydy_qk_View, "ydy_dw_Column", QStringLiteral("单位"), "FC_CSDW_NAME", 80)
        ->setVisible(false);
    namedColumn(ydy_qk_View, "ydy_xb_Column", QStringLiteral("性别"), "FC_XB", 60)
        ->setVisible(false);
    kvl::GridColumn *bh =
        namedColumn(ydy_qk_View, "ydy_bh_Column", QStringLiteral("比赛号"), "FC_YDY_ID", 80);
    maskColumn(bh, QStringLiteral("\\d+"));
    bh->setAlignment(Qt::AlignCenter);
    // The typed text is replaced by storedNumber's form before the check, so the check and the
    // stored cell both see that form rather than what was typed.
    bh->setValidator([this](const QVariant &, QVariant &entered) {
        entered = storedNumber(entered.toString());
        return ydy_bh_ColumnPropertiesValidate(entered.toString());
    });
    connect(bh, &kvl::GridColumn::editValueChanged, this,
            &Tathreg_FM::ydy_bh_ColumnPropertiesEditValueChanged);
    kvl::GridColumn *xm =
        namedColumn(ydy_qk_View, "ydy_xm_Column", QStringLiteral("姓名"), "FC_YDY_XM", 100);
    xm->setAlignment(Qt::AlignCenter);
    kvl::GridColumn *sj =
        namedColumn(ydy_qk_View, "ydy_sj_Column", QStringLiteral("双兼"), "FN_YDY_SJ", 50);
    checkColumn(sj);
    kvl::GridColumn *sfcs =
        namedColumn(ydy_qk_View, "ydy_sfcs_Column", QStringLiteral("测试"), "FN_YDY_SFCS", 50);
    checkColumn(sfcs);
    kvl::GridColumn *csjg =
        namedColumn(ydy_qk_View, "ydy_csjg_Column", QStringLiteral("测试结果"), "FC_YDY_SFJG", 100);
    kvl::GridColumn *ywzg =
        namedColumn(ydy_qk_View, "ydy_ywzg_Column", QStringLiteral("合格"), "FN_YDY_SFYCSZG", 50);
    checkColumn(ywzg);
    // Each of these columns hands its own field name to one shared check, which can accept or
    // refuse the value.
    for (kvl::GridColumn *c : {xm, sj, sfcs, csjg, ywzg}) {
        const QString field = c->fieldName();
        c->setValidator([this, field](const QVariant &, QVariant &entered) {
            return ydy_ColumnPropertiesValidate(field, entered);
        });
    }
    // Reads and data-source switches set m_busy, so cursor moves they cause do not start a second
    // entry read.
    connect(ydy_qk_View, &kvl::GridView::focusedRecordChanged, this, [this] {
        if (!m_busy)
            ydy_qk_ViewFocusedRecordChanged();
    });
    limitToColumns(ydy_qk_View, QStringLiteral("kvl_ydyb"));
    h->addWidget(ydy_qk_Grid, 1);

    ydyxx_ASGrid = new kvl::CellPanel(QStringLiteral("ydyxx_ASGrid"), 6, 5, area);
    // Each text editor is bound to a DataSource1 field, uses that field as its help keyword and
    // reports entries to Object_Enter. Every editor except zch_DBTE also passes each entered value
    // to Object_Validate under its field name. The handler returns true whatever the check finds.
    auto text = [this](const char *name, const char *field, const QString &mask = {}) {
        auto *e = new kvl::DbTextEdit(QLatin1String(name), ydyxx_ASGrid);
        e->bind(DataSource1, QLatin1String(field));
        e->setHelpKeyword(QLatin1String(field));
        e->setAlignment(Qt::AlignCenter);
        limitToColumn(e, QStringLiteral("kvl_ydyb"), QLatin1String(field));
        if (!mask.isEmpty())
            e->setMask(mask);
        connect(e, &kvl::DbTextEdit::entered, this, &Tathreg_FM::Object_Enter);
        // zch_DBTE is left out here because it gets its own handler just below.
        if (qstrcmp(name, "zch_DBTE") != 0) {
            const QString f = QLatin1String(field);
            e->setValidateHandler([this, f](const QVariant &, QVariant &entered) {
                Object_Validate(f, entered.toString());
                return true;
            });
        }
        return e;
    };
    zch_DBTE = text("zch_DBTE", "FC_YDY_ZCM");
    zch_DBTE->setValidateHandler([this](const QVariant &, QVariant &entered) {
        zch_DBTEPropertiesValidate(entered.toString());
        return true;
    });
    wwxm_DBTE = text("wwxm_DBTE", "FC_YDY_WWXM");
    zjh_DBTE = text("zjh_DBTE", "FC_YDY_ZJH");
    // Weight takes two or three digits with up to two decimals. Height takes one digit from 0 to 2
    // with up to two decimals. Bone age takes one to three digits.
    tz_DBMTE = text("tz_DBMTE", "FN_YDY_TZ", QStringLiteral("\\d{2,3}(\\.\\d{1,2})?"));
    sg_DBMTE = text("sg_DBMTE", "FN_YDY_SG", QStringLiteral("[0-2](\\.\\d{1,2})?"));
    gul_DBMTE = text("gul_DBMTE", "FN_YDY_GL", QStringLiteral("\\d{1,3}"));
    // A number the field cannot hold is refused with its unit and an example, never cut.
    tz_DBMTE->setMaskRefusal(QStringLiteral(
        "不是正确的体重，请以公斤为单位输入两到三位数（可带两位小数），例如 65 或 65.5。"));
    sg_DBMTE->setMaskRefusal(
        QStringLiteral("不是正确的身高，请以米为单位输入（0 到 2.99，可带两位小数），例如 1.78。"));
    gul_DBMTE->setMaskRefusal(QStringLiteral("不是正确的骨龄，请输入一到三位整数，例如 15。"));
    xydw_DBTE = text("xydw_DBTE", "FC_YDY_XYDW");
    bz_DBTE = text("bz_DBTE", "FC_YDY_BZ");
    // The date editor is not made by the text helper, so its binding, help keyword and check are
    // set up by hand. The check receives the date as ISO text (year-month-day).
    csrq_DBTE = new kvl::DbDateEdit(QStringLiteral("csrq_DBTE"), ydyxx_ASGrid);
    csrq_DBTE->bind(DataSource1, QStringLiteral("FD_YDY_CSR"));
    csrq_DBTE->setHelpKeyword(QStringLiteral("FD_YDY_CSR"));
    connect(csrq_DBTE, &kvl::DbDateEdit::entered, this, &Tathreg_FM::Object_Enter);
    csrq_DBTE->setValidateHandler([this](const QVariant &, QVariant &entered) {
        Object_Validate(QStringLiteral("FD_YDY_CSR"), entered.toDate().toString(Qt::ISODate));
        return true;
    });
    // The confirmation box stores 1 or 0. layoutDetailPanel places it in the panel only when the
    // meet confirms athletes.
    qrf_CheckB = new kvl::DbCheckBox(QStringLiteral("qrf_CheckB"), {}, ydyxx_ASGrid);
    qrf_CheckB->bind(DataSource1, QStringLiteral("FN_YDY_ZGQR"));
    qrf_CheckB->setHelpKeyword(QStringLiteral("FN_YDY_ZGQR"));
    qrf_CheckB->setCheckValues(1, 0);
    connect(qrf_CheckB, &kvl::DbCheckBox::entered, this, &Tathreg_FM::Object_Enter);
    qrf_CheckB->setValidateHandler([this](const QVariant &, QVariant &entered) {
        Object_Validate(QStringLiteral("FN_YDY_ZGQR"), entered.toString());
        return true;
    });
    h->addWidget(ydyxx_ASGrid, 1);
    v->addLayout(h, 1);
}

void Tathreg_FM::buildEntryArea(QWidget *area)
{
    auto *v = new QVBoxLayout(area);
    auto *bar = new QHBoxLayout;
    cxLabel7 = namedLabel(area, "cxLabel7", QStringLiteral("运动员比赛项目"));
    yxm_tj_Button = namedButton(area, "yxm_tj_Button", QStringLiteral("添加"));
    yxm_sc_Button = namedButton(area, "yxm_sc_Button", QStringLiteral("删除"));
    yxm_bc_Button = namedButton(area, "yxm_bc_Button", QStringLiteral("保存"));
    for (QWidget *w :
         {static_cast<QWidget *>(cxLabel7), static_cast<QWidget *>(yxm_tj_Button),
          static_cast<QWidget *>(yxm_sc_Button), static_cast<QWidget *>(yxm_bc_Button)})
        bar->addWidget(w);
    bar->addStretch();
    v->addLayout(bar);
    connect(yxm_tj_Button, &QPushButton::clicked, this, &Tathreg_FM::yxm_tj_ButtonClick);
    connect(yxm_sc_Button, &QPushButton::clicked, this, &Tathreg_FM::yxm_sc_ButtonClick);
    connect(yxm_bc_Button, &QPushButton::clicked, this, &Tathreg_FM::yxm_bc_ButtonClick);

    ydy_xm_Grid = new kvl::DataGrid(QStringLiteral("ydy_xm_Grid"), area);
    ydy_xm_View = ydy_xm_Grid->addView(QStringLiteral("ydy_xm_View"));
    ydy_xm_View->setDataSource(DataSource2);
    ydy_xm_View->setGridMode(true);
    ydy_xm_View->setColumnsFillWidth(true);
    // Event choices come from ClientDataSet4, which confirm and search reread. The wheel is
    // ignored so that scrolling the grid cannot change a cell's event.
    kvl::GridColumn *bsxm = namedColumn(ydy_xm_View, "ydy_bsxm_Column", QStringLiteral("参赛项目"),
                                        "FC_CSXM_NAME", 200);
    bsxm->setEditor(kvl::GridColumn::Editor::LookupCombo);
    bsxm->setLookup(DataSource4, QStringLiteral("FC_CSXM_NAME"), QStringLiteral("FC_CSXM_NAME"),
                    true);
    bsxm->setWheelIgnored(true);
    bsxm->setValidator([this](const QVariant &, QVariant &entered) {
        return ydy_bsxm_ColumnPropertiesValidate(entered.toString());
    });
    connect(bsxm, &kvl::GridColumn::editValueChanged, this,
            &Tathreg_FM::ydy_bsxm_ColumnPropertiesEditValueChanged);
    connect(bsxm, &kvl::GridColumn::closeUp, this, &Tathreg_FM::ydy_bsxm_ColumnPropertiesCloseUp);
    kvl::GridColumn *bmcj =
        resultColumn(ydy_xm_View, "ydy_bmcj_Column", QStringLiteral("报名成绩"), "FC_BMCJ", 100);
    kvl::GridColumn *zhcj =
        resultColumn(ydy_xm_View, "ydy_zhcj_Column", QStringLiteral("最好成绩"), "FC_ZHCJ", 100);
    kvl::GridColumn *zgcj = resultColumn(ydy_xm_View, "ydy_zgcj_Column",
                                         QStringLiteral("资格赛成绩"), "FC_ZGS_CJ", 100);
    // The qualifying result has its own check. The other result columns and the columns below
    // share XMNR_ColumnPropertiesValidate.
    zgcj->setValidator([this](const QVariant &, QVariant &entered) {
        return ydy_zgcj_ColumnPropertiesValidate(entered.toString());
    });
    kvl::GridColumn *sfzy =
        namedColumn(ydy_xm_View, "ydy_sfzy_Column", QStringLiteral("是否专业"), "FN_SFZY", 70);
    sfzy->setEditor(kvl::GridColumn::Editor::Choice);
    // 是 is stored as 1 and 否 as 0.
    sfzy->setChoices({{QStringLiteral("是"), 1}, {QStringLiteral("否"), 0}});
    kvl::GridColumn *zzpm =
        namedColumn(ydy_xm_View, "ydy_zzpm_Column", QStringLiteral("种子排名"), "FN_SFZZ", 80);
    maskColumn(zzpm, QStringLiteral("\\d+"));
    kvl::GridColumn *xmsj =
        namedColumn(ydy_xm_View, "ydy_xmsj_Column", QStringLiteral("双兼"), "FN_SJ", 40);
    checkColumn(xmsj);
    kvl::GridColumn *xmbz =
        namedColumn(ydy_xm_View, "ydy_xmbz_Column", QStringLiteral("备注"), "FC_BZ", 200);
    for (kvl::GridColumn *c : {bmcj, zhcj, sfzy, zzpm, xmsj, xmbz}) {
        const QString field = c->fieldName();
        c->setValidator([this, field](const QVariant &, QVariant &entered) {
            return XMNR_ColumnPropertiesValidate(field, entered);
        });
    }
    // The entry grid is tied to the entry table kvl_ydybsxmb, as the athlete grid is tied to
    // kvl_ydyb.
    limitToColumns(ydy_xm_View, QStringLiteral("kvl_ydybsxmb"));
    v->addWidget(ydy_xm_Grid, 1);
}

void Tathreg_FM::FormCreate()
{
    // A skin package that cannot be read is reported once the form is set up, so the form
    // still knows its unit.
    const std::exception_ptr skinError = tryLoadFormSkin(*SkinController);
    // Skin fonts go out by role: 1 for the form, 2 for every action button, 3 for both grids.
    kvl::plugin::ApplySkinFont(FM_Style, 1);
    for (QPushButton *b :
         {ydy_qd_Button, ydy_qk1_Button, ydy_tj_Button, ydy_sc_Button, ydy_bc_Button, yxm_tj_Button,
          yxm_sc_Button, yxm_bc_Button, ydy_cz_Button})
        kvl::plugin::ApplySkinFont(b, 2);
    kvl::plugin::ApplySkinFont(ydy_qk_Grid, 3);
    kvl::plugin::ApplySkinFont(ydy_xm_Grid, 3);
    // The filter combos ignore the wheel, because a change closes both lists.
    ydy_jb_ComboBox->setWheelIgnored(true);
    ydy_xb_ComboBox->setWheelIgnored(true);
    PBar->hide();
    // I_DWID is used by the confirm check and as the unit parameter in FillSqlParams. A value of
    // -1 there means no unit filter.
    cxLabel_dw->setText(fromServiceText(G_ComIF->Getstring(6)));
    I_DWID = G_ComIF->GetCSDWID();
    I_DWH = G_ComIF->GetCSDWBH();
    if (skinError)
        std::rethrow_exception(skinError);
}

void Tathreg_FM::FormShow()
{
    // Every opening starts with empty parameters, no current entry owner (I_RCID 0) and no save
    // flags, whatever the last opening left.
    SQLStrs.clear();
    S_SQL.clear();
    S_xmmc.clear();
    S_xmoldmc.clear();
    I_RCID = 0;
    If_cz_zch = If_bc_ydy = If_bc_xm = false;
    If_nr_ch = If_xmnr_change = true;
    m_state = ListState::Idle;
    // The four lists are closed rather than emptied, so fieldCount() reports 0 until each is read
    // again.
    for (kvl::DataSet *ds : {ClientDataSet1, ClientDataSet2, ClientDataSet3, ClientDataSet4})
        closeList(ds);
    ydy_jb_ComboBox->clearChoice();
    ydy_xb_ComboBox->clearChoice();
    // Every list comes through the failed-read warning: an empty list is never a failed one.
    readDataSetOrWarn(fromServiceText(G_ComIF->GetSXsql1(31, u16(QStringLiteral("*")),
                                                         u16(QStringLiteral("kvl_csjbb")))),
                      *ClientDataSet3, QStringLiteral("级别"));
    readDataSetOrWarn(fromServiceText(G_ComIF->GetSXsql1(31, u16(QStringLiteral("*")),
                                                         u16(QStringLiteral("KVL_CSBSXMB")))),
                      *ClientDataSet5, QStringLiteral("比赛项目"));
    // The level choice is cleared again after its list has been reread.
    ydy_jb_ComboBox->clearChoice();
    xm_ComboBox->hide();
    cz_TextEdit->show();
    rs_Label->hide();
    // Editing stays off until the settings are read: a bad setting leaves the form idle.
    EnableEditing(false);
    readSettings();
    layoutDetailPanel();
    // readSettings and layoutDetailPanel only show and hide parts, and editing stays off until a
    // confirm or search.
    EnableEditing(false);
    update();
}

int Tathreg_FM::setting(int code) const
{
    // Every setting goes through this one reader, so the codes below are all integers.
    return kvl::plugin::integerSetting(code);
}

void Tathreg_FM::readSettings()
{
    // Each setting counts as on when it is nonzero. This one shows or hides the 双兼 column in both
    // grids together.
    const bool sj = setting(102005) != 0;
    ydy_qk_View->column(QStringLiteral("ydy_sj_Column"))->setVisible(sj);
    ydy_xm_View->column(QStringLiteral("ydy_xmsj_Column"))->setVisible(sj);
    const bool tested = setting(102018) != 0;
    for (const char *c : {"ydy_sfcs_Column", "ydy_csjg_Column", "ydy_ywzg_Column"})
        ydy_qk_View->column(QLatin1String(c))->setVisible(tested);
    // If_cz_zch is read fresh at each opening from its own setting.
    If_cz_zch = setting(102019) != 0;
    kvl::GridColumn *sfzy = ydy_xm_View->column(QStringLiteral("ydy_sfzy_Column"));
    const bool pro = setting(102022) != 0;
    sfzy->setVisible(pro);
    // The caption is the item text, trimmed, followed by 否.
    if (pro)
        sfzy->setCaption(fromServiceText(G_UniDataIF->GetItem(102023)).trimmed() +
                         QStringLiteral("否"));
    I_sfbsh = setting(102026);
    // Read once per opening, and only where numbers are given or typed at all.
    m_numberWidth = I_sfbsh != 0 ? athreg::AthleteNoWidth() : 0;
    ydy_qk_View->column(QStringLiteral("ydy_bh_Column"))->setReadOnly(I_sfbsh == 0);
    if (G_ComIF->GetBSXMLB() == 1)
        ydy_xm_View->column(QStringLiteral("ydy_zzpm_Column"))->setVisible(false);
    // Among these, F_int1 gates the level parameter, F_int4 the passed flag, F_int5 the confirmed
    // flag and the confirmation box, and F_int8 the sex parameter. Each gate is open only when its
    // value is exactly 1.
    F_int1 = setting(102020);
    F_int2 = setting(102006);
    F_int3 = setting(102007);
    F_int4 = setting(102018);
    F_int5 = setting(102027);
    F_int6 = setting(102028);
    F_int7 = setting(102029);
    F_int8 = setting(102033);
}

void Tathreg_FM::layoutDetailPanel()
{
    kvl::CellPanel *p = ydyxx_ASGrid;
    if (!p->widgetAt(0, 0)) { // laid out at the first show only
        p->addLabel(QStringLiteral("b_L1"), QStringLiteral("注册号"), 0, 0);
        p->addWidget(zch_DBTE, 0, 1, 1, 2);
        p->addLabel(QStringLiteral("b_L2"), QStringLiteral("外文姓名"), 0, 3);
        p->addWidget(wwxm_DBTE, 0, 4, 1, 2);
        p->addLabel(QStringLiteral("b_L3"), QStringLiteral("证件号"), 1, 0);
        p->addWidget(zjh_DBTE, 1, 1, 1, 2);
        p->addLabel(QStringLiteral("b_L4"), QStringLiteral("出生日期"), 1, 3);
        p->addWidget(csrq_DBTE, 1, 4, 1, 2);
        p->addLabel(QStringLiteral("b_L5"), QStringLiteral("体重"), 2, 0);
        p->addWidget(tz_DBMTE, 2, 1);
        p->addLabel(QStringLiteral("b_L6"), QStringLiteral("身高"), 2, 2);
        p->addWidget(sg_DBMTE, 2, 3);
        p->addLabel(QStringLiteral("b_L7"), QStringLiteral("骨龄"), 2, 4);
        p->addWidget(gul_DBMTE, 2, 5);
        p->addLabel(QStringLiteral("b_L8"), QStringLiteral("资格确认"), 3, 0);
        p->addLabel(QStringLiteral("b_L9"), QStringLiteral("协议单位"), 3, 2);
        p->addWidget(xydw_DBTE, 3, 3, 1, 3);
        p->addLabel(QStringLiteral("b_L10"), QStringLiteral("备注"), 4, 0);
        p->addWidget(bz_DBTE, 4, 1, 1, 5);
        // Tab goes through the panel as it reads, row by row; the date editor, made last,
        // would otherwise come after the remark.
        QWidget *order[] = {zch_DBTE, wwxm_DBTE, zjh_DBTE,   csrq_DBTE, tz_DBMTE,
                            sg_DBMTE, gul_DBMTE, qrf_CheckB, xydw_DBTE, bz_DBTE};
        // Starts at 1 so that each editor is chained to the one before it: ten editors give nine
        // links.
        for (std::size_t i = 1; i < std::size(order); ++i)
            QWidget::setTabOrder(order[i - 1], order[i]);
    }
    // Where the meet confirms no athletes, the box and its label both stay away: a label
    // over an empty cell would ask for something that cannot be given.
    const bool confirms = F_int5 == 1;
    // The box is put into its cell the first time confirmations apply. Later openings without them
    // only hide it, leaving it in the cell.
    if (confirms && p->widgetAt(3, 1) != qrf_CheckB)
        p->addWidget(qrf_CheckB, 3, 1);
    qrf_CheckB->setVisible(confirms);
    if (auto *l = p->findChild<QLabel *>(QStringLiteral("b_L8")))
        l->setVisible(confirms);
}

void Tathreg_FM::ydyxx_ASGridResize()
{
    // Only repaints the panel. The cell layout itself is set in layoutDetailPanel.
    ydyxx_ASGrid->update();
}

void Tathreg_FM::EnableEditing(bool on)
{
    // Kind 1 shows or hides the action buttons, and kind 2 binds or unbinds the two lists.
    SetEditState(1, on);
    SetEditState(2, on);
}

void Tathreg_FM::SetEditState(int kind, bool on)
{
    // Any kind other than 1 or 2 does nothing.
    if (kind == 1) {
        for (QPushButton *b : {ydy_tj_Button, ydy_sc_Button, ydy_bc_Button, yxm_tj_Button,
                               yxm_sc_Button, yxm_bc_Button})
            b->setVisible(on);
        return;
    }
    if (kind != 2)
        return;
    // Rebinding or closing the lists moves grid focus, and m_busy keeps that move from reading
    // entries.
    m_busy = true;
    if (on) {
        DataSource1->setDataSet(ClientDataSet1);
        DataSource2->setDataSet(ClientDataSet2);
    } else {
        // Grouping is only added by a search, and it is cleared while the grid is still enabled.
        if (ydy_qk_Grid->isEnabled())
            ydy_qk_View->clearGrouping();
        // The grids are unbound before their lists are closed, so no grid is left showing a list
        // with no fields.
        DataSource1->setDataSet(nullptr);
        DataSource2->setDataSet(nullptr);
        closeList(ClientDataSet1);
        closeList(ClientDataSet2);
        m_state = ListState::Idle;
    }
    m_busy = false;
    // The grids are enabled only after m_busy drops, so focus events from enabling are handled
    // normally.
    ydy_qk_Grid->setEnabled(on);
    ydy_xm_Grid->setEnabled(on);
    ydyxx_ASGrid->setEnabled(on);
}

void Tathreg_FM::closeList(kvl::DataSet *ds)
{
    // An insert or edit still open on the list is cancelled, not posted. Clearing the fields then
    // marks the list as closed (fieldCount() 0).
    if (ds->state() != kvl::DataSet::State::Browse)
        ds->cancel();
    ds->setFields({});
}

void Tathreg_FM::commitPendingEdits()
{
    // A typed value counts as an edit only once its editor writes it; every way out of the
    // lists writes it first, so the save offer knows of it.
    ydy_qk_View->commitPendingEdit();
    // Both grids write their open cell before the focused detail editor does. Only text and date
    // editors need this; the check box writes when clicked.
    ydy_xm_View->commitPendingEdit();
    QWidget *w = focusWidget();
    if (auto *text = qobject_cast<kvl::DbTextEdit *>(w))
        text->commit();
    else if (auto *date = qobject_cast<kvl::DbDateEdit *>(w))
        date->commit();
}

void Tathreg_FM::ydy_dwjbxb_ComboBoxPropertiesEditValueChanged()
{
    commitPendingEdits();
    // The && means entries are offered only once the athlete offer has gone through. A failed save
    // leaves both lists open and untouched.
    if (!SaveIfChanged(1, 1, If_bc_ydy) || !SaveIfChanged(2, 1, If_bc_xm))
        return;
    EnableEditing(false);
}

void Tathreg_FM::ydy_qd_ButtonClick()
{
    m_entriesRead.reset();
    // Unsaved edits are offered for saving before the lists close, never dropped silently;
    // a save that fails leaves the form as it is, every typed value and mark kept.
    commitPendingEdits();
    if (!SaveIfChanged(1, 1, If_bc_ydy) || !SaveIfChanged(2, 1, If_bc_xm))
        return;
    EnableEditing(false);
    const QString level = ydy_jb_ComboBox->currentText().trimmed();
    const QString sex = ydy_xb_ComboBox->currentText().trimmed();
    // With no level or no sex chosen, the lists simply stay closed, with no warning.
    if (level.isEmpty() || sex.isEmpty())
        return;
    closeList(ClientDataSet2);
    // A level that is not in ClientDataSet3, or a closed list, gives I_JBID 0. The check below
    // then warns, after the event lists have been read.
    if (ClientDataSet3->fieldCount() > 0 &&
        ClientDataSet3->locate(QStringLiteral("FC_CSJB_NAME"), level)) {
        I_JBID = ClientDataSet3->field(QStringLiteral("FN_ID")).asInt64();
        I_JBH = ClientDataSet3->field(QStringLiteral("FN_JB_DM")).asInteger();
    } else {
        I_JBID = 0;
        I_JBH = 0;
    }
    QString tag;
    // Any text other than 男 counts as the second sex, with tag [S1]. The combo offers only the two
    // choices.
    if (sex == QStringLiteral("男")) {
        I_XBH = 1;
        tag = QStringLiteral("[S0]");
    } else {
        I_XBH = 0;
        tag = QStringLiteral("[S1]");
    }
    // Without the events no registration can be checked: the lists stay away.
    if (!readDataSetOrWarn(athreg::GetAthleteSql(1, tag), *ChDataSet4,
                           QStringLiteral("比赛项目")) ||
        !readDataSetOrWarn(athreg::GetAthleteSql(2, tag), *ClientDataSet4,
                           QStringLiteral("比赛项目"))) {
        rs_Label->hide();
        return;
    }
    if (I_DWID <= 0 || I_JBID <= 0) {
        warn(QStringLiteral("请选择单位和级别！"));
        rs_Label->hide();
        return;
    }
    // The number range is read only when numbering is on (I_sfbsh 1).
    if (I_sfbsh == 1) {
        I_BHB = G_ComIF->GetCSDWBHB();
        I_BHE = G_ComIF->GetCSDWBHE();
    }
    // Kind 5 passes unit, level and sex, in that order, to the list SQL.
    FillSqlParams(5);
    S_SQL = athreg::GetAthleteListSql(1, SQLStrs);
    // m_newAthletes and m_listSql are reset together with the read, under m_busy.
    m_busy = true;
    m_newAthletes.clear();
    m_listSql = S_SQL;
    const bool read = readDataSetOrWarn(S_SQL, *ClientDataSet1, QStringLiteral("运动员"));
    m_busy = false;
    if (read)
        athletesRead();
    if (!read) {
        rs_Label->hide();
        return;
    }
    showCount();
    // With no athletes there is no focused row to load entries, so the entry list is read for
    // athlete id "0" and kept as read. This way the entry grid still has an open list.
    if (ClientDataSet1->recordCount() == 0) {
        if (!readDataSetOrWarn(athreg::GetAthleteSql(3, QStringLiteral("0")), *ClientDataSet2,
                               QStringLiteral("参赛项目"))) {
            closeList(ClientDataSet1);
            return;
        }
        ChDataSet2->copyFrom(*ClientDataSet2);
        m_entriesAsRead.takeList(*ClientDataSet2);
    }
    // ChDataSet1 holds the athlete list exactly as read.
    ChDataSet1->copyFrom(*ClientDataSet1);
    // With a negative user role the lists are read but never bound, so the grids stay empty and
    // disabled.
    if (G_ComIF->GetUserRole() >= 0) {
        EnableEditing(true);
        m_state = ListState::Editing;
        ydy_xm_View->setReadOnly(false);
        // I_RCID is reset so that the focus handler loads the first athlete's entries even if that
        // athlete owned the entries shown before.
        I_RCID = 0;
        if (ClientDataSet1->recordCount() > 0) {
            ClientDataSet1->first();
            ydy_qk_ViewFocusedRecordChanged();
        }
    }
}

void Tathreg_FM::ydy_qk1_ButtonClick()
{
    ydy_jb_ComboBox->clearChoice();
    // Only the combo choices are cleared here. Any effect on the lists comes through their change
    // signal.
    ydy_xb_ComboBox->clearChoice();
}

void Tathreg_FM::czlx_RadioGroupClick()
{
    // Only id 2 (event) swaps the text box for the event combo.
    const bool byEvent = czlx_Buttons->checkedId() == 2;
    xm_ComboBox->setVisible(byEvent);
    cz_TextEdit->setVisible(!byEvent);
}

QString Tathreg_FM::searchCondition() const
{
    // Returns an SQL condition for the checked search kind, or an empty string when nothing is
    // given, which adds no condition.
    switch (czlx_Buttons->checkedId()) {
    case 0: {
        const QString typed = cz_TextEdit->text().trimmed();
        if (typed.isEmpty())
            return {};
        bool digits = true;
        // isDigit also accepts digits from other scripts, so only ASCII 0-9 passes.
        for (QChar c : typed)
            digits = digits && c.isDigit() && c.unicode() < 128;
        // A text of anything but digits matches no athlete.
        if (!digits)
            return QStringLiteral("1 = 0");
        const auto n = kvl::sql::parseInteger(typed);
        // Digit text that parseInteger cannot turn into a number, such as one too large to hold,
        // also matches nothing.
        if (!n)
            return QStringLiteral("1 = 0");
        // For example, "12" gives the condition A.FC_YDY_ID = 12.
        return QStringLiteral("A.FC_YDY_ID = ") + kvl::sql::number(*n);
    }
    case 1: {
        const QString typed = cz_TextEdit->text().trimmed();
        if (typed.isEmpty())
            return {};
        // The name is quoted as text, so it is compared exactly after trimming, with no wildcard.
        return QStringLiteral("A.FC_YDY_XM = ") + kvl::sql::quote(typed);
    }
    case 2: {
        const QString chosen = xm_ComboBox->currentText().trimmed();
        // The chosen event name is turned into its code through ClientDataSet5. A name not found
        // there gives no condition.
        if (chosen.isEmpty() || ClientDataSet5->fieldCount() == 0 ||
            !ClientDataSet5->locate(QStringLiteral("FC_CSXM_NAME"), chosen))
            return {};
        return QStringLiteral("D.FN_CSXM_DM = ") +
               kvl::sql::number(
                   qint64(ClientDataSet5->field(QStringLiteral("FN_CSXM_DM")).asInt64()));
    }
    default:
        return {};
    }
}

void Tathreg_FM::ydy_cz_ButtonClick()
{
    m_entriesRead.reset();
    commitPendingEdits();
    if (!SaveIfChanged(1, 1, If_bc_ydy) || !SaveIfChanged(2, 1, If_bc_xm))
        return;
    EnableEditing(false);
    // The search reads the events without a sex tag, because its results can cover both sexes.
    if (!readDataSetOrWarn(athreg::GetAthleteSql(2, {}), *ClientDataSet4,
                           QStringLiteral("比赛项目"))) {
        rs_Label->hide();
        return;
    }
    const QString level = ydy_jb_ComboBox->currentText().trimmed();
    // -1 means no filter: FillSqlParams turns it into an empty parameter.
    if (level.isEmpty() || ClientDataSet3->fieldCount() == 0 ||
        !ClientDataSet3->locate(QStringLiteral("FC_CSJB_NAME"), level))
        I_JBID = -1;
    else
        I_JBID = ClientDataSet3->field(QStringLiteral("FN_ID")).asInt64();
    const QString sex = ydy_xb_ComboBox->currentText().trimmed();
    I_XBH = sex.isEmpty() ? -1 : (sex == QStringLiteral("男") ? 1 : 0);
    // S_SQL holds a 1 or 0 flag (search by event or not) only until FillSqlParams(4) puts it first
    // in SQLStrs. After that it is overwritten by the finished SQL.
    S_SQL = czlx_Buttons->checkedId() == 2 ? QStringLiteral("1") : QStringLiteral("0");
    FillSqlParams(4);
    S_SQL = athreg::GetAthleteListSql(2, SQLStrs);
    m_busy = true;
    m_newAthletes.clear();
    m_listSql = S_SQL;
    const bool read = readDataSetOrWarn(S_SQL, *ClientDataSet1, QStringLiteral("运动员"));
    m_busy = false;
    if (read)
        athletesRead();
    if (!read) {
        rs_Label->hide();
        return;
    }
    // An empty result closes the athlete list again and warns 没找到！.
    if (ClientDataSet1->recordCount() == 0) {
        closeList(ClientDataSet1);
        warn(QStringLiteral("没找到！"));
        rs_Label->hide();
        return;
    }
    // Results are grouped by level, unit and sex, using the hidden columns.
    for (const char *c : {"ydy_jb_Column", "ydy_dw_Column", "ydy_xb_Column"})
        ydy_qk_View->addGrouping(ydy_qk_View->column(QLatin1String(c)));
    showCount();
    // Only the lists are bound. Kind 1 is not called, so the add, delete and save buttons stay
    // hidden for search results.
    SetEditState(2, true);
    m_state = ListState::SearchResult;
    // The checks would use the event list of an earlier "确定": registrations are read-only.
    ydy_xm_View->setReadOnly(true);
    I_RCID = 0;
    ClientDataSet1->first();
    ydy_qk_ViewFocusedRecordChanged();
}

void Tathreg_FM::ydy_qk_ViewFocusedRecordChanged()
{
    // A closed or empty athlete list has no current athlete to load entries for.
    if (ClientDataSet1->fieldCount() == 0 || ClientDataSet1->recordCount() == 0)
        return;
    I_YDYID = ClientDataSet1->field(QStringLiteral("FN_ID")).asInt64();
    // A focus move that stays on the athlete whose entries are open does not reread them.
    if (I_YDYID == I_RCID && ClientDataSet2->fieldCount() > 0)
        return;
    // The saved target is needed because returnToUnsavedEntries changes I_YDYID.
    const qint64 target = I_YDYID;
    // When the entry save fails and the cursor can return to the entries' owner, that owner stays
    // current. Otherwise the entries of the target are read.
    if (!SaveIfChanged(2, 1, If_bc_xm) && returnToUnsavedEntries())
        return;
    I_YDYID = target;
    I_RCID = target;
    m_busy = true;
    m_newEntries.clear();
    m_entryLimits.clear();
    // A failed read leaves the list without columns, so the next visit reads it again.
    m_entriesRead.read(athreg::GetAthleteSql(3, QString::number(I_YDYID)), *ClientDataSet2,
                       QStringLiteral("参赛项目"));
    // ChDataSet2 and m_entriesAsRead keep the entries as read, for the next save.
    ChDataSet2->copyFrom(*ClientDataSet2);
    m_entriesAsRead.takeList(*ClientDataSet2);
    m_busy = false;
}

bool Tathreg_FM::returnToUnsavedEntries()
{
    const qint64 owner = I_RCID;
    // Without an owner, or with the entry list closed, there is nothing to return to.
    if (owner == 0 || ClientDataSet2->fieldCount() == 0)
        return false;
    // The grid's focus follows the cursor back; that focus change finds the list loaded.
    I_YDYID = owner;
    // Returns whether the owner was found. If it was not, the caller goes on and reads the
    // target's entries.
    return ClientDataSet1->locate(QStringLiteral("FN_ID"), owner);
}

void Tathreg_FM::showCount()
{
    // A closed list counts as 0. For example, 12 rows give 总共12人, and 0 rows hide the label.
    const int n = ClientDataSet1->fieldCount() > 0 ? ClientDataSet1->recordCount() : 0;
    rs_Label->setText(QStringLiteral("总共") + QString::number(n) + QStringLiteral("人"));
    rs_Label->setVisible(n > 0);
}

void Tathreg_FM::FillSqlParams(int kind)
{
    // Builds the ordered parameters for the list SQL of the given kind. Any filter that is off or
    // -1 becomes an empty string, not a missing entry, so positions never shift.
    SQLStrs.clear();
    // For example, I_DWID 7, I_JBID 3 with F_int1 1, and I_XBH 1 with F_int8 0 give "7", "3", ""
    // for kind 5.
    const QString unit = I_DWID == -1 ? QString() : QString::number(I_DWID);
    const QString level = (I_JBID == -1 || F_int1 != 1) ? QString() : QString::number(I_JBID);
    const QString sex = (I_XBH == -1 || F_int8 != 1) ? QString() : QString::number(I_XBH);
    const QString passed = F_int4 == 1 ? QStringLiteral("1") : QString();
    const QString confirmed = F_int5 == 1 ? QStringLiteral("1") : QString();
    switch (kind) {
    case 5:
        SQLStrs << unit << level << sex;
        break;
    case 4:
        // Kind 4 needs S_SQL to hold the search flag set by ydy_cz_ButtonClick, followed by the
        // condition from searchCondition.
        SQLStrs << S_SQL << unit << level << sex << searchCondition();
        break;
    case 1:
        SQLStrs << S_SQL << level << sex << passed << confirmed;
        break;
    case 2:
        SQLStrs << S_SQL << unit << level << sex << passed << confirmed;
        break;
    // Any other kind leaves SQLStrs empty.
    default:
        break;
    }
}

void Tathreg_FM::warn(const QString &text) const
{
    // Every warning goes out through the common service's message call, as UTF-16 text.
    G_ComIF->DIS_Message(u16(text));
}

bool Tathreg_FM::FormCloseQuery()
{
    // A save that fails keeps the form open with every typed value and mark.
    commitPendingEdits();
    // Returning false keeps the form open. Entries are offered only after the athlete offer goes
    // through.
    return SaveIfChanged(1, 1, If_bc_ydy) && SaveIfChanged(2, 1, If_bc_xm);
}

void Tathreg_FM::FormClose()
{
    // Only the SQL parameters are dropped here. FormShow resets the rest on the next opening.
    SQLStrs.clear();
}
