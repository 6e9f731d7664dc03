/*
 * Sign-on dialog: the constructor builds the controls once, and each show clears the IFOk outcome,
 * applies skin and fonts, fills the unit combo and the dataset row for row, and focuses OK.
 * Choosing a unit moves the dataset's current record to the matching row and resets the attempt
 * count. OK checks the typed password on the server against that record's FN_ID. Only on a match
 * does it write the unit's data into the common service and accept. Return and Enter in any
 * control post a Tab.
 */
#include "U_xtdl.h"

#include "ErrorBox.h"
#include "F_Common.h"
#include "SignonSql.h"
#include "SkinFont.h"
#include "UniDataRead.h"
#include "signonpicture.h"
#include "skincontroller.h"
#include "sqlquote.h"
#include "stylecontroller.h"
#include "utf16text.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvl::signon {

using kvl::plugin::fromServiceText;
using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;

namespace {

// The only match type offered; signOn compares the chosen text with it to set category 1.
const QString Athletics = QStringLiteral("田径");

// Without the common service the message is dropped.
void message(const QString &text)
{
    if (G_ComIF)
        G_ComIF->DIS_Message(kvl::u16(text));
}

// A number range bound stored as text; what is no whole number counts as 0.
std::int32_t rangeBound(const QString &text)
{
    // A number outside the 32-bit range also counts as 0: "12" gives 12, "3000000000" gives 0.
    const std::optional<qint64> value = kvl::sql::parseInteger(text);
    if (!value || *value < INT32_MIN || *value > INT32_MAX)
        return 0;
    return static_cast<std::int32_t>(*value);
}

} // namespace

TF_xtdl::TF_xtdl(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("F_xtdl"));
    setWindowTitle(QStringLiteral("Korvelia——登录"));
    // Only the system-menu (close) button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    buildComponents();
    setTabOrder();
}

TF_xtdl::~TF_xtdl() = default;

void TF_xtdl::buildComponents()
{
    cxlbl1 = new QLabel(QStringLiteral("运动会名称"), this);
    cxlbl2 = new QLabel(QStringLiteral("请选择报名单位"), this);
    cxlbl3 = new QLabel(QStringLiteral("请输入密码"), this);
    cxlbl6 = new QLabel(QStringLiteral("请选择比赛类型"), this);
    dw_ComboBox = new QComboBox(this);
    upwd_Edit = new QLineEdit(this);
    bslx_ComboBox = new QComboBox(this);
    QD_Button = new QPushButton(QStringLiteral("确  定"), this);
    TC_Button = new QPushButton(QStringLiteral("退  出"), this);
    Image2 = new QLabel(this);
    SkinController = new kvl::SkinController(this);
    main_StyleController = new kvl::StyleController(this);

    cxlbl1->setObjectName(QStringLiteral("cxlbl1"));
    cxlbl2->setObjectName(QStringLiteral("cxlbl2"));
    cxlbl3->setObjectName(QStringLiteral("cxlbl3"));
    cxlbl6->setObjectName(QStringLiteral("cxlbl6"));
    dw_ComboBox->setObjectName(QStringLiteral("dw_ComboBox"));
    upwd_Edit->setObjectName(QStringLiteral("upwd_Edit"));
    bslx_ComboBox->setObjectName(QStringLiteral("bslx_ComboBox"));
    QD_Button->setObjectName(QStringLiteral("QD_Button"));
    TC_Button->setObjectName(QStringLiteral("TC_Button"));
    Image2->setObjectName(QStringLiteral("Image2"));
    SkinController->setObjectName(QStringLiteral("SkinController"));
    main_StyleController->setObjectName(QStringLiteral("main_StyleController"));

    cxlbl1->setAlignment(Qt::AlignCenter);
    dw_ComboBox->setEditable(false);
    upwd_Edit->setEchoMode(QLineEdit::Password);
    bslx_ComboBox->addItem(Athletics);
    Image2->setPixmap(signonPicture(QSize(150, 170)));
    // Enter moves the focus; no button may take it as a click.
    for (QPushButton *button : {QD_Button, TC_Button}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // These labels and editors take skin font 1 through the controller in FormShow; the two
    // buttons get font 2 directly.
    for (QWidget *editor : std::initializer_list<QWidget *>{cxlbl2, cxlbl3, cxlbl6, dw_ComboBox,
                                                            upwd_Edit, bslx_ComboBox})
        main_StyleController->addControl(editor);

    auto *fields = new QGridLayout;
    fields->addWidget(cxlbl2, 0, 0);
    fields->addWidget(dw_ComboBox, 0, 1);
    fields->addWidget(cxlbl3, 1, 0);
    fields->addWidget(upwd_Edit, 1, 1);
    fields->addWidget(cxlbl6, 2, 0);
    fields->addWidget(bslx_ComboBox, 2, 1);
    fields->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(QD_Button);
    buttons->addWidget(TC_Button);
    auto *right = new QVBoxLayout;
    right->addLayout(fields);
    right->addStretch();
    right->addLayout(buttons);
    auto *body = new QHBoxLayout;
    body->addWidget(Image2);
    body->addLayout(right, 1);
    auto *top = new QVBoxLayout(this);
    top->addWidget(cxlbl1);
    top->addLayout(body);
    dw_ComboBox->setMinimumWidth(220);

    connect(QD_Button, &QPushButton::clicked, this, [this] { QD_ButtonClick(); });
    connect(TC_Button, &QPushButton::clicked, this, [this] { TC_ButtonClick(); });
    connect(dw_ComboBox, &QComboBox::currentIndexChanged, this,
            [this] { dw_ComboBoxPropertiesEditValueChanged(); });
    // The form sees key presses before its controls.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

// FormShow puts the focus on OK, so the password comes next in this order.
void TF_xtdl::setTabOrder()
{
    QWidget::setTabOrder(QD_Button, upwd_Edit);
    QWidget::setTabOrder(upwd_Edit, TC_Button);
    QWidget::setTabOrder(TC_Button, dw_ComboBox);
    QWidget::setTabOrder(dw_ComboBox, bslx_ComboBox);
}

// The base runs first; FormShow then repeats on every showing, not only the first.
void TF_xtdl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TF_xtdl::FormShow()
{
    x = 1;
    // The outcome stays false unless signOn sets it, so closing, or leaving without a match,
    // reports no sign-on.
    if (G_ComIF)
        G_ComIF->SetIFOk(false);
    loadSkin();
    kvl::plugin::ApplySkinFont(main_StyleController, 1);
    kvl::plugin::ApplySkinFont(QD_Button, 2);
    kvl::plugin::ApplySkinFont(TC_Button, 2);
    // Service string 9 replaces the label's initial text; without the service the title is empty.
    cxlbl1->setText(G_ComIF ? fromServiceText(G_ComIF->Getstring(9)) : QString());
    QFont title = cxlbl1->font();
    title.setPointSize(16);
    cxlbl1->setFont(title);
    fillUnitList();
    QD_Button->setFocus();
}

void TF_xtdl::loadSkin()
{
    // A missing package is shown, yet the sign-on must still be possible.
    kvl::plugin::guarded([this] { kvl::plugin::LoadFormSkin(*SkinController); });
}

void TF_xtdl::fillUnitList()
{
    // The blocker keeps clear, add and the final reset from reaching the selection handler, which
    // would restart the attempt count and move the record.
    const QSignalBlocker block(dw_ComboBox);
    dw_ComboBox->clear();
    // Clearing the columns first means a failed read leaves no FC_CSDW_NAME field, and so an empty
    // combo.
    ClientDataSet1.setFields({});
    // A list the server broke off is no list: no units, as when the query failed at once.
    if (G_UniDataIF)
        kvl::readData(*G_UniDataIF, kvl::u16(GetUnitListSql(1)), ClientDataSet1);
    if (ClientDataSet1.hasField(QStringLiteral("FC_CSDW_NAME"))) {
        const int name = ClientDataSet1.fieldIndex(QStringLiteral("FC_CSDW_NAME"));
        // Combo item r is dataset row r; the selection handler depends on this.
        for (qsizetype row = 0; row < ClientDataSet1.rowCountAll(); ++row)
            dw_ComboBox->addItem(ClientDataSet1.valueAt(row, name).toString());
    }
    // No unit is preselected, so OK refuses until one is chosen.
    dw_ComboBox->setCurrentIndex(-1);
}

// Installed on every child widget made in buildComponents. It looks at key presses and hands every
// event to the base filter unchanged, so it consumes none.
bool TF_xtdl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress)
        FormKeyPress(static_cast<QKeyEvent *>(event)->key());
    return QDialog::eventFilter(watched, event);
}

// Being posted, the Tab is handled after the current key press is done; true only when one was
// posted.
bool TF_xtdl::FormKeyPress(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
    return true;
}

void TF_xtdl::dw_ComboBoxPropertiesEditValueChanged()
{
    // A new unit starts a new count of attempts.
    x = 1;
    // Records count from 1, so combo index 2 is record 3. Index -1 leaves the current record as it
    // is.
    if (dw_ComboBox->currentIndex() >= 0)
        ClientDataSet1.setRecNo(dw_ComboBox->currentIndex() + 1);
}

void TF_xtdl::QD_ButtonClick()
{
    const QString unit = dw_ComboBox->currentText().trimmed();
    // Blanks around the typed password are dropped before the server's exact comparison.
    const QString password = upwd_Edit->text().trimmed();
    if (unit.isEmpty() || dw_ComboBox->currentIndex() < 0) {
        message(QStringLiteral("单位名称不能为空！"));
        dw_ComboBox->setFocus();
        return;
    }
    if (password.isEmpty()) {
        message(QStringLiteral("密码不能为空！"));
        upwd_Edit->setFocus();
        return;
    }
    const int match = passwordMatches(password);
    // A check that could not be made costs no attempt.
    if (match < 0) {
        message(QStringLiteral("连接数据失败！"));
        return;
    }
    if (match == 0) {
        // Starting from 1, wrong passwords take x to 2, 3 and 4: the first two only warn, and the
        // third closes the dialog with reject.
        ++x;
        if (x > 3) {
            message(QStringLiteral("非法的登录用户！"));
            reject();
        } else {
            message(QStringLiteral("密码错误！"));
            upwd_Edit->setFocus();
        }
        return;
    }
    // signOn comes before accept, so the service holds the unit and IFOk is true once exec
    // returns.
    signOn(unit);
    accept();
}

int TF_xtdl::passwordMatches(const QString &password)
{
    if (!G_UniDataIF)
        return -1;
    // The current record is the one the selection handler moved to, so this is the chosen unit's
    // ID.
    const qint64 unitId = ClientDataSet1.field(QStringLiteral("FN_ID")).asInt64();
    kvl::DataSet check;
    const QString sql = GetPasswordCheckSql(unitId, password);
    if (!G_UniDataIF->GetDATA(kvl::u16(sql), &check))
        return -1;
    // Only a row whose FN_OK is 1 counts as a match.
    return check.field(QStringLiteral("FN_OK")).asInteger() == 1 ? 1 : 0;
}

void TF_xtdl::signOn(const QString &unit)
{
    // The pointer lives as long as `unit`, which outlasts both calls.
    const auto *text = kvl::u16(unit);
    // The same unit name goes into service strings 6 and 12.
    G_ComIF->Setstring(text, 6);
    G_ComIF->Setstring(text, 12);
    G_ComIF->SetIFOk(true);
    G_ComIF->SetCSDWID(ClientDataSet1.field(QStringLiteral("FN_ID")).asInt64());
    G_ComIF->SetCSDWBH(ClientDataSet1.field(QStringLiteral("FN_CSDW_BH")).asInteger());
    G_ComIF->SetCSDWBHB(
        rangeBound(ClientDataSet1.field(QStringLiteral("FC_CSDW_YDYBHB")).asString()));
    G_ComIF->SetCSDWBHE(
        rangeBound(ClientDataSet1.field(QStringLiteral("FC_CSDW_YDYBHE")).asString()));
    // IFBM is only ever set to true here; any other value leaves the service's flag as it was.
    if (ClientDataSet1.field(QStringLiteral("FN_IF_BM")).asInteger() == 1)
        G_ComIF->SetIFBM(true);
    // BSXMLB becomes 1 only for the athletics type; otherwise it is left as it was.
    if (bslx_ComboBox->currentText().trimmed() == Athletics)
        G_ComIF->SetBSXMLB(1);
}

void TF_xtdl::TC_ButtonClick()
{
    reject();
}

} // namespace kvl::signon
