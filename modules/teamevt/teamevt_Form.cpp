/*
 * Builds the team entries form's widgets and runs its open and show steps. The constructor creates
 * the named lists and sources first, then the top bar, the team grid and the member area inside a
 * vertical splitter. FormCreate applies the skin fonts and takes the signed-on unit's name, id and
 * number from the common services. FormShow resets the per-show state, reads the event and level
 * lists and the settings, and regroups the grid. It then reads every unit's teams with m_busy set,
 * records them in m_stored for the save's compare, and refreshes the focused-team handler once.
 * followAccess enables the member moves and the delete only for the unit's own teams.
 */
#include "teamevt_Form.h"

#include "ColumnLengths.h"
#include "DataRead.h"
#include "DictSetting.h"
#include "F_Common.h"
#include "FormParts.h"
#include "SaveRefusal.h"
#include "SkinFont.h"
#include "TeamSql.h"
#include "choicecombobox.h"
#include "datagrid.h"
#include "dataset.h"
#include "datasource.h"
#include "gridcolumn.h"
#include "gridview.h"
#include "lookupcombobox.h"
#include "skincontroller.h"
#include "stylecontroller.h"
#include "utf16text.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <exception>

using kvl::u16;
using namespace kvl::plugin;

namespace {

// One of the two athlete lists: number, name and both results, never edited.
kvl::GridView *athleteList(kvl::DataGrid *grid, const char *view, kvl::DataSource *source,
                           const char *const names[4])
{
    // The caller's four names become the columns' object names, so the free and member lists share
    // one layout but keep distinct column names.
    kvl::GridView *v = grid->addView(QLatin1String(view));
    v->setDataSource(source);
    v->setGridMode(true);
    v->setColumnsFillWidth(true);
    v->setReadOnly(true);
    namedColumn(v, names[0], QStringLiteral("比赛号"), "FC_YDY_ID", 60);
    namedColumn(v, names[1], QStringLiteral("运动员姓名"), "FC_YDY_XM", 90);
    namedColumn(v, names[2], QStringLiteral("报名成绩"), "FC_BMCJ", 70);
    namedColumn(v, names[3], QStringLiteral("最好成绩"), "FC_ZHCJ", 70);
    return v;
}

} // namespace

// m_stored's caption callback reads ttxm_View, which buildTeamGrid sets later in this constructor,
// so the callback must not run before the constructor ends.
Tteamevt_FM::Tteamevt_FM(QWidget *page)
    : PluginForm(page),
      m_stored(QStringLiteral("kvl_ttxmb"),
               {QStringLiteral("FC_DBD_MC"), QStringLiteral("FC_BMCJ"), QStringLiteral("FC_ZHCJ"),
                QStringLiteral("FC_ZGS_CJ"), QStringLiteral("FD_ZGS_CJ"), QStringLiteral("FN_SFZZ"),
                QStringLiteral("FN_SFQR"), QStringLiteral("FC_BZ")},
               [this](const QString &column) { return captionOfField(ttxm_View, column); })
{
    setObjectName(QStringLiteral("teamevt_FM"));
    // The lists are created before the sources below, because each source is bound to its list
    // when it is made.
    TTXM_DS = namedDataSet(this, "TTXM_DS");
    ClientDataSet2 = namedDataSet(this, "ClientDataSet2");
    ClientDataSet3 = namedDataSet(this, "ClientDataSet3");
    XM_DataSet = namedDataSet(this, "XM_DataSet");
    ClientDataSet4 = namedDataSet(this, "ClientDataSet4");
    ClientDataSet5 = namedDataSet(this, "ClientDataSet5");
    DataSource1 = namedDataSource(this, "DataSource1", TTXM_DS);
    DataSource2 = namedDataSource(this, "DataSource2", ClientDataSet2);
    DataSource3 = namedDataSource(this, "DataSource3", ClientDataSet3);
    DataSource4 = namedDataSource(this, "DataSource4", ClientDataSet4);
    DataSource5 = namedDataSource(this, "DataSource5", ClientDataSet5);
    makeFormStyle(this, FM_Style, SkinController);

    auto *layout = new QVBoxLayout(this);
    // buildTopBar creates cxGroupBox6, which is added to the layout further down, so it must run
    // first.
    buildTopBar();
    cxSplitter1 = new QSplitter(Qt::Vertical, this);
    cxSplitter1->setObjectName(QStringLiteral("cxSplitter1"));
    cxGroupBox2 = new QGroupBox(QStringLiteral("团体参赛项目"), cxSplitter1);
    cxGroupBox2->setObjectName(QStringLiteral("cxGroupBox2"));
    cxGroupBox1 = new QGroupBox(QStringLiteral("团体项目参赛运动员"), cxSplitter1);
    cxGroupBox1->setObjectName(QStringLiteral("cxGroupBox1"));
    buildTeamGrid(cxGroupBox2);
    buildMemberArea(cxGroupBox1);
    // Of the spare height, the team grid takes three parts and the member area two.
    cxSplitter1->setStretchFactor(0, 3);
    cxSplitter1->setStretchFactor(1, 2);
    layout->addWidget(cxGroupBox6);
    layout->addWidget(cxSplitter1, 1);
}

Tteamevt_FM::~Tteamevt_FM() = default;

void Tteamevt_FM::buildTopBar()
{
    cxGroupBox6 = new QWidget(this);
    cxGroupBox6->setObjectName(QStringLiteral("cxGroupBox6"));
    auto *row = new QHBoxLayout(cxGroupBox6);
    QWidget *bar = cxGroupBox6;
    cxLabel_dw = namedLabel(bar, "cxLabel_dw", QStringLiteral("单位"));
    cxLabel15 = namedLabel(bar, "cxLabel15", QStringLiteral("级别"));
    ttc_jb_ComboBox = new kvl::LookupComboBox(QStringLiteral("ttc_jb_ComboBox"), bar);
    ttc_jb_ComboBox->setListSource(DataSource2, QStringLiteral("FC_CSJB_NAME"));
    // The width is measured from a sample label text, so a long level name is not cut off.
    ttc_jb_ComboBox->setMinimumWidth(
        ttc_jb_ComboBox->fontMetrics().horizontalAdvance(QStringLiteral("高中组组")) + 40);
    cxLabel2 = namedLabel(bar, "cxLabel2", QStringLiteral("比赛项目"));
    ttc_xm_CB = new kvl::LookupComboBox(QStringLiteral("ttc_xm_CB"), bar);
    ttc_xm_CB->setListSource(DataSource3, QStringLiteral("FC_CSXM_NAME"));
    ttc_xm_CB->setMinimumWidth(
        ttc_xm_CB->fontMetrics().horizontalAdvance(QStringLiteral("男子4×100米接力")) + 40);
    cxLabel1 = namedLabel(bar, "cxLabel1", QStringLiteral("代表队名称"));
    ttc_mc_TE = new QLineEdit(bar);
    ttc_mc_TE->setObjectName(QStringLiteral("ttc_mc_TE"));
    ttc_mc_TE->setMinimumWidth(160);
    limitToColumn(ttc_mc_TE, QStringLiteral("kvl_ttxmb"), QStringLiteral("FC_DBD_MC"));
    cxLabel3 = namedLabel(bar, "cxLabel3", QStringLiteral("性别"));
    ttc_xb_CB = new kvl::ChoiceComboBox(QStringLiteral("ttc_xb_CB"), false, bar);
    ttc_xb_CB->addItems({QStringLiteral("男"), QStringLiteral("女")});
    // No sex is chosen at first, so an add cannot silently take the first item.
    ttc_xb_CB->clearChoice();
    // Empty at start, so its size hint would leave no room for the chosen text.
    ttc_xb_CB->setMinimumWidth(ttc_xb_CB->fontMetrics().horizontalAdvance(QStringLiteral("男男")) +
                               40);
    ttxm_tj_Button = namedButton(bar, "ttxm_tj_Button", QStringLiteral("添加"));
    ttxm_sc_Button = namedButton(bar, "ttxm_sc_Button", QStringLiteral("删除"));
    ttxm_bc_Button = namedButton(bar, "ttxm_bc_Button", QStringLiteral("保存"));
    PBar = new QProgressBar(bar);
    PBar->setObjectName(QStringLiteral("PBar"));
    PBar->setRange(0, 100);
    for (QWidget *w : std::initializer_list<QWidget *>{
             cxLabel_dw, cxLabel15, ttc_jb_ComboBox, cxLabel2, ttc_xm_CB, cxLabel1, ttc_mc_TE,
             cxLabel3, ttc_xb_CB, ttxm_tj_Button, ttxm_sc_Button, ttxm_bc_Button, PBar})
        row->addWidget(w);
    // Index 1 falls between the unit label (index 0) and the level label, so the unit name stands
    // 16 pixels apart from the controls.
    row->insertSpacing(1, 16);
    row->addStretch();
    connect(ttxm_tj_Button, &QPushButton::clicked, this, &Tteamevt_FM::ttxm_tj_ButtonClick);
    connect(ttxm_sc_Button, &QPushButton::clicked, this, &Tteamevt_FM::ttxm_sc_ButtonClick);
    connect(ttxm_bc_Button, &QPushButton::clicked, this, &Tteamevt_FM::ttxm_bc_ButtonClick);
}

void Tteamevt_FM::buildTeamGrid(QWidget *area)
{
    auto *v = new QVBoxLayout(area);
    ttxm_Grid = new kvl::DataGrid(QStringLiteral("ttxm_Grid"), area);
    ttxm_View = ttxm_Grid->addView(QStringLiteral("ttxm_View"));
    ttxm_View->setDataSource(DataSource1);
    ttxm_View->setGridMode(true);
    ttxm_View->setColumnsFillWidth(true);
    // The level column is kept in a member because groupRows removes it when levels are off and
    // adds it again when they come back.
    tt_jb_Column =
        namedColumn(ttxm_View, "tt_jb_Column", QStringLiteral("级别"), "FC_CSJB_NAME", 80);
    tt_jb_Column->setVisible(false);
    namedColumn(ttxm_View, "tt_dw_Column", QStringLiteral("单位"), "FC_CSDW_NAME", 80)
        ->setVisible(false);
    // The event, team name and sex cells are never edited in the grid.
    for (auto [name, caption, field, width] :
         {std::tuple{"tt_xm_Column", "参赛项目", "FC_TT_XM", 140},
          std::tuple{"tt_dmc_Column", "代表队名称", "FC_DBD_MC", 160},
          std::tuple{"tt_xb_Column", "性别", "FC_CXB", 50}})
        namedColumn(ttxm_View, name, QString::fromUtf8(caption), field, width)->setReadOnly(true);
    kvl::GridColumn *bmcj =
        resultColumn(ttxm_View, "tt_bmcj_Column", QStringLiteral("报名成绩"), "FC_BMCJ", 80);
    kvl::GridColumn *zhcj =
        resultColumn(ttxm_View, "tt_zhcj_Column", QStringLiteral("最好成绩"), "FC_ZHCJ", 80);
    kvl::GridColumn *zgscj =
        resultColumn(ttxm_View, "tt_zgscj_Column", QStringLiteral("资格赛成绩"), "FC_ZGS_CJ", 80);
    // The qualifying result's validator gets the entered value by reference, so it can rewrite
    // what goes into the cell, not just accept or refuse it.
    zgscj->setValidator([this](const QVariant &, QVariant &entered) {
        return tt_zgscj_ColumnPropertiesValidate(entered);
    });
    kvl::GridColumn *zzpm =
        namedColumn(ttxm_View, "tt_zzpm_Column", QStringLiteral("种子排名"), "FN_SFZZ", 60);
    maskColumn(zzpm, QStringLiteral("\\d+"));
    kvl::GridColumn *qrf =
        namedColumn(ttxm_View, "tt_qrf_Column", QStringLiteral("确认"), "FN_SFQR", 40);
    qrf->setEditor(kvl::GridColumn::Editor::CheckBox);
    qrf->setCheckValues(1, 0);
    kvl::GridColumn *bz =
        namedColumn(ttxm_View, "tt_bz_Column", QStringLiteral("备注"), "FC_BZ", 160);
    // Each lambda captures its own copy of the field name, so one shared validator method knows
    // which column it is checking.
    for (kvl::GridColumn *c : {bmcj, zhcj, zzpm, qrf, bz}) {
        const QString field = c->fieldName();
        c->setValidator([this, field](const QVariant &, QVariant &entered) {
            return tt_ColumnPropertiesValidate(field, entered);
        });
    }
    limitToColumns(ttxm_View, QStringLiteral("kvl_ttxmb"));
    // Loads, counts and saves set m_busy while they move the cursor, so only a user's focus change
    // reaches the handler.
    connect(ttxm_View, &kvl::GridView::focusedRecordChanged, this, [this] {
        if (!m_busy)
            ttxm_ViewFocusedRecordChanged();
    });
    v->addWidget(ttxm_Grid);
}

void Tteamevt_FM::buildMemberArea(QWidget *area)
{
    auto *h = new QHBoxLayout(area);
    tt_wfydy_Grid = new kvl::DataGrid(QStringLiteral("tt_wfydy_Grid"), area);
    static const char *const freeNames[4] = {"tt_ydybh_Column", "tt_ydyxm_Column",
                                             "tt_ydycj_Column", "tt_ydybz_Column"};
    // The left list shows ClientDataSet4 and the right list shows ClientDataSet5, the focused
    // team's members.
    wfydy_View = athleteList(tt_wfydy_Grid, "wfydy_View", DataSource4, freeNames);
    tt_yfydy_Grid = new kvl::DataGrid(QStringLiteral("tt_yfydy_Grid"), area);
    static const char *const memberNames[4] = {"cxGridDBColumn1", "cxGridDBColumn2",
                                               "cxGridDBColumn3", "cxGridDBColumn4"};
    yfydy_View = athleteList(tt_yfydy_Grid, "yfydy_View", DataSource5, memberNames);
    // The free athletes on the left, the members on the right, the moves between them.
    auto *buttons = new QVBoxLayout;
    tj_Button = namedButton(area, "tj_Button", QStringLiteral("<--添加"));
    sc_Button = namedButton(area, "sc_Button", QStringLiteral("删除-->"));
    qbtj_Button = namedButton(area, "qbtj_Button", QStringLiteral("<<--全部添加"));
    qbsc_Button = namedButton(area, "qbsc_Button", QStringLiteral("全部删除-->>"));
    buttons->addStretch();
    for (QPushButton *b : {tj_Button, sc_Button, qbtj_Button, qbsc_Button})
        buttons->addWidget(b);
    buttons->addStretch();
    h->addWidget(tt_wfydy_Grid, 1);
    h->addLayout(buttons);
    h->addWidget(tt_yfydy_Grid, 1);
    connect(tj_Button, &QPushButton::clicked, this, &Tteamevt_FM::tj_ButtonClick);
    connect(sc_Button, &QPushButton::clicked, this, &Tteamevt_FM::sc_ButtonClick);
    connect(qbtj_Button, &QPushButton::clicked, this, &Tteamevt_FM::qbtj_ButtonClick);
    connect(qbsc_Button, &QPushButton::clicked, this, &Tteamevt_FM::qbsc_ButtonClick);
}

void Tteamevt_FM::FormCreate()
{
    // A skin package that cannot be read is reported once the form is set up, so the form
    // still knows its unit.
    const std::exception_ptr skinError = tryLoadFormSkin(*SkinController);
    // Style fonts come from skin slot 1, buttons from slot 2 and grids from slot 3.
    kvl::plugin::ApplySkinFont(FM_Style, 1);
    for (QPushButton *b : {ttxm_tj_Button, ttxm_sc_Button, ttxm_bc_Button, tj_Button, qbtj_Button,
                           sc_Button, qbsc_Button})
        kvl::plugin::ApplySkinFont(b, 2);
    for (kvl::DataGrid *g : {ttxm_Grid, tt_wfydy_Grid, tt_yfydy_Grid})
        kvl::plugin::ApplySkinFont(g, 3);
    ttc_jb_ComboBox->setWheelIgnored(true);
    ttc_xm_CB->setWheelIgnored(true);
    ttc_xb_CB->setWheelIgnored(true);
    PBar->hide();
    // currentTeamEditable compares I_DWID with each row's FN_DW_ID. FormShow puts the unit name,
    // S_DWM, into the team name edit as its default.
    S_DWM = fromServiceText(G_ComIF->Getstring(6));
    cxLabel_dw->setText(S_DWM);
    I_DWID = G_ComIF->GetCSDWID();
    I_DWH = G_ComIF->GetCSDWBH();
    if (skinError)
        std::rethrow_exception(skinError);
}

void Tteamevt_FM::FormShow()
{
    // Every show starts from empty state, so a team added and left unsaved on an earlier show is
    // not carried over.
    SQLStrs.clear();
    S_Sql.clear();
    I_JLID = I_JBID = I_JBID2 = I_DWID2 = 0;
    I_JBH = I_XBH2 = I_XMH2 = 0;
    I_XMRS = 0;
    m_unsaved.clear();
    m_newTeams.clear();
    ttc_jb_ComboBox->clearChoice();
    ttc_xm_CB->clearChoice();
    ttc_xb_CB->clearChoice();
    // Nothing is edited until the list and the settings are known.
    SetEditButtonsVisible(false);
    kvl::plugin::readDataSetOrWarn(teamevt::GetTeamSql(3, {}), *ClientDataSet3,
                                   QStringLiteral("团体项目"));
    // XM_DataSet keeps its own copy of the team events, apart from the list that feeds the event
    // box.
    XM_DataSet->copyFrom(*ClientDataSet3);
    ttc_xm_CB->clearChoice();
    F_int2 = kvl::plugin::integerSetting(102021);
    ttxm_View->column(QStringLiteral("tt_qrf_Column"))
        ->setVisible(kvl::plugin::integerSetting(102027) == 1);
    ttxm_View->column(QStringLiteral("tt_zzpm_Column"))->setVisible(G_ComIF->GetBSXMLB() != 1);
    I_JBZT = kvl::plugin::integerSetting(102013);
    // With I_JBZT at 0, the level label and box are hidden and the level list gets no fields, so
    // the level box offers nothing.
    cxLabel15->setVisible(I_JBZT != 0);
    ttc_jb_ComboBox->setVisible(I_JBZT != 0);
    if (I_JBZT != 0)
        RunTeamSql(2);
    else
        ClientDataSet2->setFields({});
    ttc_jb_ComboBox->clearChoice();
    // The grouping is set before the read, so the rows arrive already grouped.
    groupRows();
    // m_busy covers the read, so the cursor moves it makes do not run the focus handler on
    // half-loaded rows.
    m_busy = true;
    kvl::plugin::readDataSetOrWarn(teamevt::GetTeamSql(4, {}), *TTXM_DS,
                                   QStringLiteral("代表队列表"));
    // m_stored holds what this read returned for each stored team, which the save later compares
    // with the server.
    m_stored.takeList(*TTXM_DS);
    m_busy = false;
    ttxm_View->expandAll();
    // A user role of 0 or above shows the edit buttons, and a negative one hides them.
    m_editButtons = G_ComIF->GetUserRole() >= 0;
    SetEditButtonsVisible(m_editButtons);
    If_data_change = false;
    ttc_mc_TE->setText(S_DWM);
    // The follow-up read is reset, so a member list that fails again after this show warns once
    // more.
    m_teamListsRead.reset();
    // Called directly because m_busy kept the load's cursor moves from triggering it, and it fills
    // the member lists for the first team.
    ttxm_ViewFocusedRecordChanged();
}

void Tteamevt_FM::groupRows()
{
    // Grouping is cleared first, so a show repeated with a changed level setting does not stack
    // groupings.
    ttxm_View->clearGrouping();
    if (I_JBZT != 0) {
        if (!tt_jb_Column) {
            tt_jb_Column =
                ttxm_View->addColumn(QStringLiteral("tt_jb_Column"), QStringLiteral("级别"),
                                     QStringLiteral("FC_CSJB_NAME"));
            tt_jb_Column->setVisible(false);
        }
        // The level grouping is added before the unit grouping, so units are grouped inside each
        // level.
        ttxm_View->addGrouping(tt_jb_Column);
    } else if (tt_jb_Column) {
        ttxm_View->removeColumn(tt_jb_Column);
        tt_jb_Column = nullptr;
    }
    ttxm_View->addGrouping(ttxm_View->column(QStringLiteral("tt_dw_Column")));
}

void Tteamevt_FM::SetEditButtonsVisible(bool visible)
{
    for (QPushButton *b : {ttxm_tj_Button, ttxm_sc_Button, ttxm_bc_Button, tj_Button, qbtj_Button,
                           sc_Button, qbsc_Button})
        b->setVisible(visible);
}

// Kinds 2 and 5 both build the text and read it. Kinds 3 and 4 only leave the text in S_Sql for
// the caller. Any other kind leaves S_Sql as it was.
void Tteamevt_FM::RunTeamSql(int kind, qint64 id)
{
    switch (kind) {
    case 2:
        S_Sql = fromServiceText(
            G_ComIF->GetSXsql1(31, u16(QStringLiteral("*")), u16(QStringLiteral("KVL_CSJBB"))));
        kvl::plugin::readDataSetOrWarn(S_Sql, *ClientDataSet2, QStringLiteral("级别"));
        break;
    case 3:
        S_Sql = fromServiceText(
            G_ComIF->GetSXsql1(11, u16(QStringLiteral("kvl_ttxmb")), u16(QString::number(id))));
        break;
    case 4:
        S_Sql = teamevt::GetTeamSql(2, QString::number(id));
        break;
    case 5:
        S_Sql = teamevt::GetTeamSql(1, QString::number(id));
        // The member read goes through m_teamListsRead, so repeated failures while moving between
        // teams give one warning.
        m_teamListsRead.read(S_Sql, *ClientDataSet5, QStringLiteral("代表队成员"));
        break;
    default:
        break;
    }
}

bool Tteamevt_FM::currentTeamEditable()
{
    // A list with no fields or no rows has no current team, so nothing is editable.
    if (TTXM_DS->fieldCount() == 0 || TTXM_DS->recordCount() == 0)
        return false;
    return m_editButtons && TTXM_DS->field(QStringLiteral("FN_DW_ID")).asInt64() == I_DWID;
}

bool Tteamevt_FM::currentTeamUnsaved()
{
    if (TTXM_DS->fieldCount() == 0 || TTXM_DS->recordCount() == 0)
        return false;
    // m_unsaved is keyed by the row's FN_ID, so only rows added and not yet written match.
    return m_unsaved.contains(TTXM_DS->field(QStringLiteral("FN_ID")).asInt64());
}

void Tteamevt_FM::followAccess()
{
    // Other units' teams are shown, never changed from this unit's station.
    const bool editable = currentTeamEditable();
    ttxm_View->setReadOnly(!editable);
    // The add-team and save buttons are not in this list, so they stay usable whichever unit's row
    // has focus.
    for (QPushButton *b : {ttxm_sc_Button, tj_Button, qbtj_Button, sc_Button, qbsc_Button})
        b->setEnabled(editable);
}

void Tteamevt_FM::warn(const QString &text) const
{
    G_ComIF->DIS_Message(u16(text));
}

bool Tteamevt_FM::FormCloseQuery()
{
    return SaveIfChanged(true); // a failed save keeps the form open, rows and marks kept
}

void Tteamevt_FM::FormClose()
{
    // Clears any statements still gathered when the form closes.
    SQLStrs.clear();
}
