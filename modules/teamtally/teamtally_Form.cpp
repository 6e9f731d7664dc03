/*
 * Builds and drives the team tally form: one grid holds four read-only views, one per tally table,
 * and a side panel grid shows the per-event detail of a table-3 unit. The radio group picks a
 * table. Its handler binds ZF_DS to that view alone, drops ZF_DATA's fields and refills ZF_DATA
 * through LoadTallyTable, which turns a load kind into a GetTallySql statement. FormShow sets
 * int_bl1, int_bl2 and SS_fzmc, which the table-1 statement and the column captions use, before
 * table 1 is first loaded. On table 3, focus moves lead to loadDetail, which fills ClientDataSet6
 * and uses I_ID and m_tried to avoid reading one unit twice.
 */
#include "teamtally_Form.h"

#include "DataRead.h"
#include "DictSetting.h"
#include "ErrorBox.h"
#include "F_Common.h"
#include "FormParts.h"
#include "SkinFont.h"
#include "TallySql.h"
#include "converterror.h"
#include "datagrid.h"
#include "dataset.h"
#include "datasource.h"
#include "dialogs.h"
#include "gridcolumn.h"
#include "gridview.h"
#include "skincontroller.h"
#include "stylecontroller.h"
#include "tallyplaces.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

using namespace kvl::plugin;

namespace {

// Table 1 has at most this many group columns, so loadGroupNames caps int_bl2 here and a group
// name past this count gets no column.
constexpr int GroupColumns = 10;
// Width in pixels that showDetailPanel gives the detail panel when it opens; the grid takes the
// rest.
constexpr int DetailWidth = 454;

QString groupField(int i)
{
    // Table 1's group fields FN_zf1 to FN_zf10, one per name in SS_fzmc order;
    // showPlaceAndGroupColumns finds the columns again by this same name.
    return QStringLiteral("FN_zf%1").arg(i);
}

kvl::GridColumn *column(kvl::GridView *view, const QString &caption, const QString &field,
                        int width, int band = -1)
{
    // The object name joins the view's name and the field, for example TZFB1_View_FN_BSF, so one
    // field used in several views still gets a distinct name per view.
    kvl::GridColumn *c =
        view->addColumn(view->objectName() + QLatin1Char('_') + field, caption, field);
    c->setWidth(width);
    c->setBand(band);
    return c;
}

void groupedColumn(kvl::GridView *view, const QString &caption, const QString &field)
{
    kvl::GridColumn *c = column(view, caption, field, 100);
    // The column itself stays hidden; the view groups its rows by this field instead.
    c->setVisible(false);
    view->addGrouping(c);
    // The groups come in the statement's order (by group number), as the reports list them.
    view->setGroupsInRowOrder(true);
}

void placeColumns(kvl::GridView *view)
{
    // Every place column starts hidden; showPlaceAndGroupColumns later shows the first int_bl1 of
    // them.
    for (int i = 1; i <= kvl::TallyPlaceColumns; ++i)
        column(view, kvl::tallyPlaceCaption(i), kvl::tallyPlaceField(i), 60)->setVisible(false);
}

// A band "（男）", "（女）", "合计" over the three fields under one parent band.
void sexBands(kvl::GridView *view, int parent, const QString &men, const QString &women,
              const QString &sum)
{
    column(view, {}, men, 70, view->addBand(QStringLiteral("（男）"), parent));
    column(view, {}, women, 70, view->addBand(QStringLiteral("（女）"), parent));
    column(view, {}, sum, 70, view->addBand(QStringLiteral("合计"), parent));
}

kvl::GridView *tallyView(kvl::DataGrid *grid, const char *name)
{
    // Every view on this form only displays data: it is read-only and in grid mode.
    kvl::GridView *v = grid->addView(QLatin1String(name));
    v->setReadOnly(true);
    v->setGridMode(true);
    return v;
}

} // namespace

// Build order matters: the data sources exist before buildDetail binds DataSource6, the grid and
// Panel1 exist before the splitter takes them, and showDetailPanel runs last because it needs
// zf_Splitter.
Tteamtally_FM::Tteamtally_FM(QWidget *page) : PluginForm(page)
{
    setObjectName(QStringLiteral("teamtally_FM"));
    ZF_DATA = namedDataSet(this, "ZF_DATA");
    ClientDataSet6 = namedDataSet(this, "ClientDataSet6");
    DataSet1 = namedDataSet(this, "DataSet1");
    ZF_DS = namedDataSource(this, "ZF_DS", ZF_DATA);
    DataSource6 = namedDataSource(this, "DataSource6", ClientDataSet6);
    makeFormStyle(this, FM_Style, SkinController);

    auto *layout = new QVBoxLayout(this);
    buildTopBar();
    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setObjectName(QStringLiteral("tallyArea"));
    m_split->setChildrenCollapsible(false);
    TTZF_Grid = new kvl::DataGrid(QStringLiteral("TTZF_Grid"), m_split);
    // The levels in the grid's order: table 1, table 3, table 2, the medal table.
    buildTableOne();
    buildTableThree();
    buildTableTwo();
    buildTableFour();
    buildDetail();
    m_split->addWidget(TTZF_Grid);
    m_split->addWidget(Panel1);
    m_split->setStretchFactor(0, 1);
    m_split->setStretchFactor(1, 0);
    // Handle 1 lies between the grid and the detail panel; showDetailPanel hides it together with
    // the panel.
    zf_Splitter = m_split->handle(1);
    zf_Splitter->setObjectName(QStringLiteral("zf_Splitter"));
    // buildTopBar places the radio group inside its bar, so its parent, the bar, is what goes into
    // the layout.
    layout->addWidget(bb_RadioGroup->parentWidget());
    layout->addWidget(m_split, 1);
    // The form opens on table 1, which has no detail panel.
    showDetailPanel(false);
}

Tteamtally_FM::~Tteamtally_FM() = default;

void Tteamtally_FM::buildTopBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("topBar"));
    auto *row = new QHBoxLayout(bar);
    bb_RadioGroup = new QWidget(bar);
    bb_RadioGroup->setObjectName(QStringLiteral("bb_RadioGroup"));
    bb_Buttons = new QButtonGroup(bb_RadioGroup);
    auto *radios = new QHBoxLayout(bb_RadioGroup);
    const QString items[] = {QStringLiteral("表一"), QStringLiteral("表二"), QStringLiteral("表三"),
                             QStringLiteral("表四")};
    // The button ids 0 to 3 are the table indexes that tableChoice returns and the radio handler
    // uses to index its table list.
    for (int i = 0; i < 4; ++i) {
        auto *r = new QRadioButton(items[i], bb_RadioGroup);
        r->setObjectName(QStringLiteral("bb_Item%1").arg(i));
        bb_Buttons->addButton(r, i);
        radios->addWidget(r);
    }
    // The button is checked before the signal below is connected, so no load runs here.
    bb_Buttons->button(0)->setChecked(true);
    YL_Button = namedButton(bar, "YL_Button", QStringLiteral("报表预览"));
    row->addWidget(bb_RadioGroup);
    row->addWidget(YL_Button);
    row->addStretch();
    // idToggled fires for the button turned off as well as the one turned on; only the newly
    // checked button triggers a reload, so one switch loads once.
    connect(bb_Buttons, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            kvl::plugin::guarded([this] { bb_RadioGroupPropertiesEditValueChanged(); });
    });
    connect(YL_Button, &QPushButton::clicked, this,
            [this] { kvl::plugin::guarded([this] { YL_ButtonClick(); }); });
}

void Tteamtally_FM::buildTableOne()
{
    TZFB1_View = tallyView(TTZF_Grid, "TZFB1_View");
    column(TZFB1_View, QStringLiteral("单位名称"), QStringLiteral("FC_dwmc"), 180);
    column(TZFB1_View, QStringLiteral("比赛分"), QStringLiteral("FN_BSF"), 70);
    column(TZFB1_View, QStringLiteral("加减分"), QStringLiteral("FN_JJF"), 70);
    column(TZFB1_View, QStringLiteral("总分"), QStringLiteral("FN_JFHJ"), 70);
    column(TZFB1_View, QStringLiteral("名次"), QStringLiteral("FN_zfmc"), 50);
    column(TZFB1_View, QStringLiteral("纪录分"), QStringLiteral("FN_pjljf"), 70);
    // Ten hidden group columns, which showPlaceAndGroupColumns later shows and captions from the
    // group names.
    for (int i = 1; i <= GroupColumns; ++i)
        column(TZFB1_View, {}, groupField(i), 90)->setVisible(false);
    placeColumns(TZFB1_View);
}

void Tteamtally_FM::buildTableTwo()
{
    TZFB2_View = tallyView(TTZF_Grid, "TZFB2_View");
    groupedColumn(TZFB2_View, QStringLiteral("统计分组"), QStringLiteral("FC_tjzffz"));
    column(TZFB2_View, QStringLiteral("单位名称"), QStringLiteral("FC_dwmc"), 180);
    column(TZFB2_View, QStringLiteral("比赛分"), QStringLiteral("FN_BSF"), 70);
    column(TZFB2_View, QStringLiteral("加减分"), QStringLiteral("FN_JJF"), 70);
    column(TZFB2_View, QStringLiteral("总分"), QStringLiteral("FN_JFHJ"), 70);
    column(TZFB2_View, QStringLiteral("纪录分"), QStringLiteral("FN_pjljf"), 70);
    column(TZFB2_View, QStringLiteral("名次"), QStringLiteral("FN_zfmc"), 50);
    placeColumns(TZFB2_View);
}

void Tteamtally_FM::buildTableThree()
{
    kvl::GridView *v = TZFB3_View = tallyView(TTZF_Grid, "TZFB3_View");
    v->setColumnHeadersVisible(false);
    v->setBandHeadersVisible(true);
    column(v, {}, QStringLiteral("FC_dwmc"), 180, v->addBand(QStringLiteral("参赛单位")));
    sexBands(v, v->addBand(QStringLiteral("比赛项目分")), QStringLiteral("FN_nxjf"),
             QStringLiteral("FN_fxjf"), QStringLiteral("FN_xmjfxj"));
    sexBands(v, v->addBand(QStringLiteral("其中破纪录分")), QStringLiteral("FN_nxjlf"),
             QStringLiteral("FN_fxjlf"), QStringLiteral("FN_jljfxj"));
    column(v, {}, QStringLiteral("FN_JJF"), 70, v->addBand(QStringLiteral("加减分")));
    column(v, {}, QStringLiteral("FN_JFHJ"), 70, v->addBand(QStringLiteral("总分")));
    column(v, {}, QStringLiteral("FN_zfmc"), 50, v->addBand(QStringLiteral("名次")));
    groupedColumn(v, QStringLiteral("统计分组"), QStringLiteral("FC_tjzffz"));
    // The radio handler moves the cursor while it binds and loads; m_loading keeps those moves
    // from starting a detail read, because the handler reads the first unit's detail itself.
    connect(v, &kvl::GridView::focusedRecordChanged, this, [this] {
        if (!m_loading)
            kvl::plugin::guarded([this] { TZFB3_ViewFocusedRecordChanged(); });
    });
    // A group row is no unit: the view's record stays where it was, so the row itself is
    // watched here.
    connect(v->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // An invalid index, such as the one reported when the view is cleared, starts
                // nothing.
                if (!m_loading && current.isValid())
                    kvl::plugin::guarded([this, row = current.row()] { focusedRowChanged(row); });
            });
}

void Tteamtally_FM::buildTableFour()
{
    kvl::GridView *v = TZFB4_View = tallyView(TTZF_Grid, "TZFB4_View");
    v->setColumnsFillWidth(true);
    groupedColumn(v, QStringLiteral("团体总分统计分组"), QStringLiteral("FC_tjzffz"));
    column(v, QStringLiteral("名次"), QStringLiteral("FN_zfmc"), 50);
    column(v, QStringLiteral("单位"), QStringLiteral("FC_dwmc"), 180);
    column(v, QStringLiteral("金牌数"), QStringLiteral("FN_jps"), 60);
    column(v, QStringLiteral("银牌数"), QStringLiteral("FN_yps"), 60);
    column(v, QStringLiteral("铜牌数"), QStringLiteral("FN_tps"), 60);
    column(v, QStringLiteral("奖牌总数"), QStringLiteral("FN_jpzs"), 70);
    column(v, QStringLiteral("比赛分"), QStringLiteral("FN_bsf"), 70);
    column(v, QStringLiteral("加减分"), QStringLiteral("FN_jjf"), 70);
    column(v, QStringLiteral("团体总分"), QStringLiteral("FN_ttzf"), 70);
    column(v, QStringLiteral("破纪录数"), QStringLiteral("FN_pjls"), 70);
}

void Tteamtally_FM::buildDetail()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *v = new QVBoxLayout(Panel1);
    v->setContentsMargins(0, 0, 0, 0);
    gxmjf_Grid = new kvl::DataGrid(QStringLiteral("gxmjf_Grid"), Panel1);
    kvl::GridView *d = gxmjf_View1 = tallyView(gxmjf_Grid, "gxmjf_View1");
    d->setColumnsFillWidth(true); // the panel is narrow: every band stays in sight
    d->setColumnHeadersVisible(false);
    d->setBandHeadersVisible(true);
    column(d, {}, QStringLiteral("FC_xm_mc"), 110, d->addBand(QStringLiteral("比赛项目")));
    sexBands(d, d->addBand(QStringLiteral("比赛项目积分")), QStringLiteral("FN_xmmjf"),
             QStringLiteral("FN_xmfjf"), QStringLiteral("FN_xmjfxj"));
    sexBands(d, d->addBand(QStringLiteral("其中破纪录积分")), QStringLiteral("FN_jlmjf"),
             QStringLiteral("FN_jlfjf"), QStringLiteral("FN_jljfxj"));
    column(d, {}, QStringLiteral("FN_jfhj"), 60)->setVisible(false);
    // The detail grid is bound once, to DataSource6 over ClientDataSet6; each detail read refills
    // that dataset in place.
    d->setDataSource(DataSource6);
    v->addWidget(gxmjf_Grid);
}

void Tteamtally_FM::FormCreate()
{
    // A skin package that cannot be read is reported once the form is set up, so the report
    // library and the fonts are in place all the same.
    const std::exception_ptr skinError = tryLoadFormSkin(*SkinController);
    m_report.load();
    kvl::plugin::ApplySkinFont(FM_Style, 1);
    kvl::plugin::ApplySkinFont(TTZF_Grid, 3);
    kvl::plugin::ApplySkinFont(gxmjf_Grid, 3);
    if (skinError)
        std::rethrow_exception(skinError);
}

void Tteamtally_FM::FormShow()
{
    // All per-show state is reset, so showing the form again rebuilds SS_fzmc instead of adding
    // the names a second time.
    SS_fzmc.clear();
    I_ID = 0;
    int_bl1 = 0;
    int_bl2 = 0;
    // A setting that cannot be read is shown, and the form opens without place columns
    // instead of stopping half set up.
    try {
        // int_bl1 keeps 0 if the setting fails, so no place column is shown.
        int_bl1 = readPlaceCount();
    } catch (const kvl::ConvertError &error) {
        kvl::plugin::showException(error);
    }
    loadGroupNames();
    showPlaceAndGroupColumns();
    // Table 1 is shown at once, as the radio group starts on it.
    const QSignalBlocker quiet(bb_Buttons);
    bb_Buttons->button(0)->setChecked(true);
    bb_RadioGroupPropertiesEditValueChanged();
}

void Tteamtally_FM::FormClose()
{
    m_report.close();
}

int Tteamtally_FM::readPlaceCount() const
{
    // An empty or non-integer setting throws ConvertError; FormShow catches it and shows it.
    const QString lemma = kvl::plugin::settingText(102011);
    if (lemma.isEmpty())
        throw kvl::ConvertError(QStringLiteral("字典中没有设置102011（名次列数），名次列不显示。"));
    bool ok = false;
    const int value = lemma.toInt(&ok);
    if (!ok)
        throw kvl::ConvertError(
            QStringLiteral("字典设置102011（名次列数）“%1”不是整数，名次列不显示。").arg(lemma));
    // The count is clamped into 0..kvl::TallyPlaceColumns, so -2 becomes 0 and any larger value
    // becomes kvl::TallyPlaceColumns; showPlaceAndGroupColumns never asks for a column it did not
    // build.
    return std::clamp(value, 0, kvl::TallyPlaceColumns);
}

void Tteamtally_FM::loadGroupNames()
{
    S_SQL = teamtally::GetTallySql(1);
    // If the read fails, a warning is shown and SS_fzmc stays empty, so no group column appears.
    if (kvl::plugin::readDataSetOrWarn(S_SQL, *DataSet1, QStringLiteral("统计分组"))) {
        const int name = DataSet1->fieldIndex(QStringLiteral("FC_fzm"));
        for (int r = 0; r < DataSet1->recordCount(); ++r)
            SS_fzmc << DataSet1->visibleValue(r, name).toString();
    }
    // For example, 12 group names give 10 group columns; names past the tenth stay in SS_fzmc
    // unused.
    int_bl2 = std::min<int>(int(SS_fzmc.size()), GroupColumns);
}

void Tteamtally_FM::showPlaceAndGroupColumns()
{
    for (int i = 1; i <= kvl::TallyPlaceColumns; ++i) {
        TZFB1_View->columnOfField(kvl::tallyPlaceField(i))->setVisible(i <= int_bl1);
        TZFB2_View->columnOfField(kvl::tallyPlaceField(i))->setVisible(i <= int_bl1);
    }
    for (int i = 1; i <= GroupColumns; ++i) {
        kvl::GridColumn *c = TZFB1_View->columnOfField(groupField(i));
        c->setVisible(i <= int_bl2);
        // Hidden columns get an empty caption, so a name from an earlier show does not stay on a
        // column that is no longer used.
        c->setCaption(i <= int_bl2 ? SS_fzmc.at(i - 1) : QString());
    }
}

int Tteamtally_FM::tableChoice() const
{
    // checkedId gives -1 when no button is checked, and the radio handler ignores that value.
    return bb_Buttons->checkedId();
}

void Tteamtally_FM::chooseTable(int item)
{
    // click() checks the button and emits the same signals as a user click, so the connected load
    // runs; an unknown item does nothing.
    if (QAbstractButton *b = bb_Buttons->button(item))
        b->click();
}

void Tteamtally_FM::bb_RadioGroupPropertiesEditValueChanged()
{
    // Each table's view paired with the LoadTallyTable kind that fills it, listed in button-id
    // order.
    struct Table
    {
        kvl::GridView *view;
        int load;
    };
    const Table tables[] = {{TZFB1_View, 1}, {TZFB2_View, 6}, {TZFB3_View, 8}, {TZFB4_View, 17}};
    const int item = tableChoice();
    if (item < 0 || item > 3)
        return;
    const Table &chosen = tables[item];
    m_detailRead.reset();
    m_loading = true;
    // m_loading stays set through the whole switch, including the first detail read, and the guard
    // clears it on every return or exception.
    const auto done = qScopeGuard([this] { m_loading = false; });
    // The tables have different columns, so the old field list is dropped and the next read
    // defines a new one.
    ZF_DATA->setFields({});
    // Only the chosen view keeps ZF_DS; the others are unbound so they never show ZF_DATA's rows,
    // which now have another shape.
    for (const Table &t : tables)
        t.view->setDataSource(t.view == chosen.view ? ZF_DS : nullptr);
    TTZF_Grid->setActiveView(chosen.view);
    // Item 2 is table 3, the only table with a detail panel.
    showDetailPanel(item == 2);
    const bool rows = LoadTallyTable(chosen.load);
    if (item != 2)
        return;
    // I_ID and m_tried are cleared so the first unit is read even if its id matches the unit shown
    // before.
    I_ID = 0;
    m_tried = 0;
    if (rows) {
        // The cursor goes to the first row, and loadDetail reads that unit's detail.
        ZF_DATA->first();
        loadDetail();
    } else {
        // No unit, no detail: nothing of a unit seen before stays beside the empty table.
        ClientDataSet6->clearRows();
    }
    gxmjf_Grid->setActiveView(gxmjf_View1);
}

void Tteamtally_FM::showDetailPanel(bool on)
{
    Panel1->setVisible(on);
    zf_Splitter->setVisible(on);
    if (on) {
        const int total = m_split->width();
        // For example, a 1200-pixel splitter gives 746 pixels to the grid and 454 to the panel;
        // the max keeps the grid at least 1 pixel wide when the splitter is narrower than the
        // panel.
        m_split->setSizes({std::max(total - DetailWidth, 1), DetailWidth});
    }
}

QString Tteamtally_FM::currentRowId() const
{
    const int id = ZF_DATA->fieldIndex(QStringLiteral("FN_ID"));
    // recNo counts from 1. A missing FN_ID field or no current record gives an empty id, which
    // callers treat as no unit.
    const int row = ZF_DATA->recNo() - 1;
    if (id < 0 || row < 0 || row >= ZF_DATA->recordCount())
        return {};
    return ZF_DATA->visibleValue(row, id).toString();
}

bool Tteamtally_FM::LoadTallyTable(int kind)
{
    kvl::DataSet *into = ZF_DATA;
    QString what;
    switch (kind) {
    case 1:
        // The statement for table 1 receives the shown place and group column counts as text, for
        // example "3" and "5".
        S_SQL = teamtally::GetTallySql(5, QString::number(int_bl1), QString::number(int_bl2));
        what = QStringLiteral("团体总分表一");
        break;
    case 6:
        // "*" selects every column of the named table.
        S_SQL = teamtally::GetTallySql(9, QStringLiteral("*"), QStringLiteral("kvl_ttzfb2"));
        what = QStringLiteral("团体总分表二");
        break;
    case 8:
        S_SQL = teamtally::GetTallySql(9, QStringLiteral("*"), QStringLiteral("kvl_ttzfb3"));
        what = QStringLiteral("团体总分表三");
        break;
    case 9: {
        const QString id = currentRowId();
        // No current unit means no query is run.
        if (id.isEmpty())
            return false;
        S_SQL = teamtally::GetTallySql(10, id);
        into = ClientDataSet6;
        what = QStringLiteral("单位项目积分");
        break;
    }
    case 17:
        S_SQL = teamtally::GetTallySql(16, QStringLiteral("*"), QStringLiteral("kvl_ttzfb5"));
        what = QStringLiteral("奖牌统计表");
        break;
    default:
        return false;
    }
    // Detail reads go through m_detailRead and all other reads through readDataSetOrWarn; both
    // report whether the read succeeded.
    const bool read = into == ClientDataSet6 ? m_detailRead.read(S_SQL, *into, what)
                                             : kvl::plugin::readDataSetOrWarn(S_SQL, *into, what);
    // A read that succeeds but returns no rows still gives false.
    return read && into->recordCount() > 0;
}

void Tteamtally_FM::TZFB3_ViewFocusedRecordChanged()
{
    const QString text = currentRowId();
    // The grid and the row watch may both report one move: one read for it.
    if (text.isEmpty() || text.toLongLong() == I_ID || text.toLongLong() == m_tried)
        return;
    loadDetail();
}

void Tteamtally_FM::loadDetail()
{
    // m_tried is set before the read, so a second report of the same move is skipped even if this
    // read fails.
    const qint64 id = currentRowId().toLongLong();
    m_tried = id;
    // The returned value is not used; the field count below decides whether the read worked.
    LoadTallyTable(9);
    // A failed read leaves the list without columns: the unit is not taken as shown, so
    // focusing it again tries again.
    I_ID = ClientDataSet6->fieldCount() > 0 ? id : 0;
}

void Tteamtally_FM::focusedRowChanged(int row)
{
    // A group row carries no FN_ID of its own.
    if (TZFB3_View->isGroupRow(row)) {
        // No unit's detail beside a group row.
        ClientDataSet6->clearRows();
        I_ID = 0;
        m_tried = 0;
        return;
    }
    // A unit row takes the same path as the grid's focus signal, and the id checks there stop a
    // double read.
    TZFB3_ViewFocusedRecordChanged();
}

void Tteamtally_FM::YL_ButtonClick()
{
    // Without a bound report library, or when GetBSXMLB does not give 1, the click does nothing.
    if (!m_report.bound() || G_ComIF->GetBSXMLB() != 1)
        return;
    // Four standard buttons are relabelled as the four tables; their standard roles only tell the
    // answers apart.
    const kvl::Dialogs::LabelledButtons buttons = {{QMessageBox::Yes, QStringLiteral("表一")},
                                                   {QMessageBox::No, QStringLiteral("表二")},
                                                   {QMessageBox::Ok, QStringLiteral("表三")},
                                                   {QMessageBox::Cancel, QStringLiteral("表四")}};
    const QMessageBox::StandardButton choice = kvl::Dialogs::instance().askLabelled(
        QStringLiteral("选择打印报表"), QStringLiteral("请选择要打印的报表："),
        kvl::Dialogs::Icon::None, buttons, QMessageBox::Ok, QMessageBox::Cancel);
    switch (choice) {
    case QMessageBox::Yes:
        m_report.doReport(ReportTally1);
        break;
    case QMessageBox::No:
        m_report.doReport(ReportTally2);
        break;
    case QMessageBox::Ok:
        m_report.doReport(ReportTally3);
        break;
    // Every answer other than the first three, Cancel included, prints ReportMedals.
    default:
        m_report.doReport(ReportMedals);
        break;
    }
}
