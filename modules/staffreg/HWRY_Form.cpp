/*
 * Builds the meet staff form and runs its life cycle. The constructor lays out a top bar of four
 * buttons and a progress bar above a grid bound to CS_tDataSet through CS_Source. FormCreate fixes
 * the unit id and skin, and FormShow then reads that unit's staff with GetStaffSql and hands the
 * rows to m_stored, which keeps what each stored row held for the save's compare. Each grid column
 * passes entered values to ColumnPropertiesValidate, which sets if_data_change. Preview and
 * closing both go through SaveIfChanged, and FormClose closes the report library.
 */
#include "HWRY_Form.h"

#include "ColumnLengths.h"
#include "DataRead.h"
#include "F_Common.h"
#include "FormParts.h"
#include "SaveRefusal.h"
#include "SkinFont.h"
#include "StaffSql.h"
#include "datagrid.h"
#include "dataset.h"
#include "datasource.h"
#include "gridcolumn.h"
#include "gridview.h"
#include "skincontroller.h"
#include "stylecontroller.h"
#include "utf16text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

using kvl::u16;
using namespace kvl::plugin;

// m_stored guards the table's eight edited columns and names a column by its grid caption; that
// lambda reads hwry_TableView, so it works only once buildGrid in the body has set the view.
THWRY_FM::THWRY_FM(QWidget *page)
    : PluginForm(page),
      m_stored(QStringLiteral("kvl_hwryb"),
               {QStringLiteral("FC_ZM"), QStringLiteral("FC_XM"), QStringLiteral("FN_XB"),
                QStringLiteral("FN_JR"), QStringLiteral("FC_WW_XM"), QStringLiteral("FC_LXDZ"),
                QStringLiteral("FCLXDH"), QStringLiteral("FN_YB")},
               [this](const QString &column) { return captionOfField(hwry_TableView, column); })
{
    setObjectName(QStringLiteral("HWRY_FM"));
    // The dataset and source exist before buildGrid, which binds the view to CS_Source.
    CS_tDataSet = namedDataSet(this, "CS_tDataSet");
    CS_Source = namedDataSource(this, "CS_Source", CS_tDataSet);
    makeFormStyle(this, FM_Style, SkinController);
    auto *layout = new QVBoxLayout(this);
    buildTopBar();
    buildGrid();
    // The bar is found by the object name buildTopBar gave it; stretch factor 1 lets the grid take
    // the remaining height.
    layout->addWidget(findChild<QWidget *>(QStringLiteral("topBar")));
    layout->addWidget(hwry_Grid, 1);
}

THWRY_FM::~THWRY_FM() = default;

void THWRY_FM::buildTopBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("topBar"));
    auto *row = new QHBoxLayout(bar);
    cxLabel_dw = namedLabel(bar, "cxLabel_dw", QStringLiteral("参赛单位"));
    hw_tj_cxButton = namedButton(bar, "hw_tj_cxButton", QStringLiteral("添加"));
    hw_sc_cxButton = namedButton(bar, "hw_sc_cxButton", QStringLiteral("删除"));
    hw_bc_cxButton = namedButton(bar, "hw_bc_cxButton", QStringLiteral("保存"));
    hw_yl_cxButton = namedButton(bar, "hw_yl_cxButton", QStringLiteral("预览"));
    PBar = new QProgressBar(bar);
    PBar->setObjectName(QStringLiteral("PBar"));
    // A percentage range; FormCreate hides the bar, and the row save in StaffEdit receives it.
    PBar->setRange(0, 100);
    row->addWidget(cxLabel_dw);
    row->addStretch();
    for (QPushButton *b : {hw_tj_cxButton, hw_sc_cxButton, hw_bc_cxButton, hw_yl_cxButton})
        row->addWidget(b);
    row->addWidget(PBar);
    connect(hw_tj_cxButton, &QPushButton::clicked, this, &THWRY_FM::hw_tj_cxButtonClick);
    connect(hw_sc_cxButton, &QPushButton::clicked, this, &THWRY_FM::hw_sc_cxButtonClick);
    connect(hw_bc_cxButton, &QPushButton::clicked, this, &THWRY_FM::hw_bc_cxButtonClick);
    connect(hw_yl_cxButton, &QPushButton::clicked, this, &THWRY_FM::hw_yl_cxButtonClick);
}

// Every column is centred and validated by ColumnPropertiesValidate with its own field name; the
// old value is ignored, and since that method returns true every entry is accepted.
kvl::GridColumn *THWRY_FM::addColumn(const char *name, const QString &caption, const char *field,
                                     int width)
{
    kvl::GridColumn *c = namedColumn(hwry_TableView, name, caption, field, width);
    c->setAlignment(Qt::AlignCenter);
    // Copied into a QString so the lambda holds the field name by value.
    const QString f = QLatin1String(field);
    c->setValidator([this, f](const QVariant &, QVariant &entered) {
        return ColumnPropertiesValidate(f, entered);
    });
    return c;
}

void THWRY_FM::buildGrid()
{
    hwry_Grid = new kvl::DataGrid(QStringLiteral("hwry_Grid"), this);
    hwry_TableView = hwry_Grid->addView(QStringLiteral("hwry_TableView"));
    hwry_TableView->setDataSource(CS_Source);
    hwry_TableView->setColumnsFillWidth(true);
    hwry_ZM_Column = addColumn("hwry_ZM_Column", QStringLiteral("职名"), "FC_ZM", 100);
    // The list for 职名 is filled in FormShow by AddGrigComb.
    hwry_ZM_Column->setEditor(kvl::GridColumn::Editor::ComboList);
    hwry_ZM_Column->setWheelIgnored(true);
    hwry_XM_Column = addColumn("hwry_XM_Column", QStringLiteral("姓名"), "FC_XM", 100);
    hwry_WWXM_Column = addColumn("hwry_WWXM_Column", QStringLiteral("外文姓名"), "FC_WW_XM", 120);
    hwry_XB_Column = addColumn("hwry_XB_Column", QStringLiteral("性别"), "FN_XB", 60);
    hwry_XB_Column->setEditor(kvl::GridColumn::Editor::Choice);
    // Sex is stored as 1 or 0, and 是否兼任 below likewise; the insert reads both through numberOf, so
    // a blank becomes 0.
    hwry_XB_Column->setChoices({{QStringLiteral("男"), 1}, {QStringLiteral("女"), 0}});
    hwry_JRF_Column = addColumn("hwry_JRF_Column", QStringLiteral("是否兼任"), "FN_JR", 70);
    hwry_JRF_Column->setEditor(kvl::GridColumn::Editor::Choice);
    hwry_JRF_Column->setChoices({{QStringLiteral("是"), 1}, {QStringLiteral("否"), 0}});
    hwry_LXDZ_Column = addColumn("hwry_LXDZ_Column", QStringLiteral("联系地址"), "FC_LXDZ", 220);
    hwry_LXDH_Column = addColumn("hwry_LXDH_Column", QStringLiteral("联系电话"), "FCLXDH", 120);
    hwry_YB_Column = addColumn("hwry_YB_Column", QStringLiteral("邮编"), "FN_YB", 80);
    hwry_YB_Column->setEditor(kvl::GridColumn::Editor::Mask);
    // Digits only, so wholeNumber in the insert can parse the postcode.
    hwry_YB_Column->setMask(QStringLiteral("\\d+"));
    limitToColumns(hwry_TableView, QStringLiteral("kvl_hwryb"));
}

void THWRY_FM::FormCreate()
{
    // The unit comes first: the list is never read or written for a unit left unknown, even
    // when the skin package cannot be read (reported once the form is set up).
    I_DWID = G_ComIF->GetCSDWID();
    cxLabel_dw->setText(fromServiceText(G_ComIF->Getstring(6)));
    // The skin error is kept rather than thrown, so the report load, fonts and hidden bar still
    // happen before it is rethrown at the end.
    const std::exception_ptr skinError = tryLoadFormSkin(*SkinController);
    m_report.load();
    kvl::plugin::ApplySkinFont(FM_Style, 1);
    for (QPushButton *b : {hw_tj_cxButton, hw_sc_cxButton, hw_bc_cxButton, hw_yl_cxButton})
        kvl::plugin::ApplySkinFont(b, 2);
    kvl::plugin::ApplySkinFont(hwry_Grid, 3);
    PBar->hide();
    if (skinError)
        std::rethrow_exception(skinError);
}

void THWRY_FM::FormShow()
{
    // Read anew on each show: the pending new-row ids are cleared because the fresh list holds
    // only stored rows, m_stored records each row as read, and the change flag is reset because
    // the grid now matches the server.
    S_SQL = staffreg::GetStaffSql(1, QString::number(I_DWID));
    m_newStaff.clear();
    kvl::plugin::readDataSetOrWarn(S_SQL, *CS_tDataSet, QStringLiteral("会务人员"));
    m_stored.takeList(*CS_tDataSet);
    G_UniDataIF->AddGrigComb(u"会务人员", hwry_ZM_Column, -1);
    if_data_change = false;
}

void THWRY_FM::hw_yl_cxButtonClick()
{
    // Offered in every event category; without the library it does nothing.
    if (!m_report.bound())
        return;
    // The report reads the database: unsaved rows are offered for saving first, as on leaving.
    // A save that failed prints nothing, and the form keeps all it holds.
    // Declined, the edits stay unsaved: leaving offers them again rather than dropping them.
    hwry_TableView->commitPendingEdit();
    // The open cell's edit is committed first so it counts as a change before SaveIfChanged tests
    // the flag.
    if (!SaveIfChanged(true, true))
        return;
    m_report.doReport(ReportStaffList);
}

bool THWRY_FM::FormCloseQuery()
{
    return SaveIfChanged(true); // a failed save keeps the form open, rows and marks kept
}

void THWRY_FM::FormClose()
{
    m_report.close();
}

void THWRY_FM::warn(const QString &text) const
{
    // u16 turns the text into the service's string type.
    G_ComIF->DIS_Message(u16(text));
}
