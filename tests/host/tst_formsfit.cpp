// The program's own forms on a 1280 x 720 screen: the main window at that size with each
// business area, in each state that shows more controls, and the documents page. Every form
// fits the page the host gives it there, and every control of it can be reached: it lies
// within the page, or within a scroll area whose view lies within the page.

#include "ADOConInterfaceRealization.h"
#include "CommonInterfaceRealization.h"
#include "UM_Common.h"
#include "UniIterfaceRealization.h"
#include "dialogs.h"
#include "hostenv.h"
#include "kvl_main_Unit.h"
#include "kvlmgr_frame.h"
#include "programfolder.h"
#include "tabsheet.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <functional>

using namespace kvl;

namespace {
constexpr qint64 Organisation = 1001; // the demo's organisation, meet 260012
constexpr qint64 Unit = 3001;
const QSize Screen(1280, 720);

bool isControl(const QWidget *w)
{
    // A scroll bar of a scroll area or a view comes and goes with the content.
    if (qobject_cast<const QScrollBar *>(w))
        return false;
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QAbstractItemView *>(w);
}

// The part of `w` that can be brought into sight, in `page`'s coordinates: scroll areas on
// the way up bring the whole of their content within their view.
QRect reachable(const QWidget *w, const QWidget *page)
{
    QRect r = w->rect();
    const QWidget *at = w;
    while (at != page) {
        const QWidget *parent = at->parentWidget();
        if (!parent)
            return {};
        r.translate(at->pos());
        if (auto *area = qobject_cast<const QScrollArea *>(parent->parentWidget());
            area && area->viewport() == parent && area->widget() == at) {
            // Within the content: reachable by scrolling, as far as the view reaches.
            if (!at->rect().translated(at->pos()).contains(r))
                return {};
            r = area->viewport()->rect();
        }
        at = parent;
    }
    return r;
}

} // namespace

class FormsFitTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void formsFit_data();
    void formsFit();
    void documentsFit();

private:
    void settle();
    // The main window at the screen's size with the area's form in its page: the window
    // kept that size, and the form fits its page with every control within reach.
    void checkFits(const QString &what, QWidget *page);

    kvltest::DbSettings m_db;
    std::unique_ptr<HostEnv> m_env;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    ComPtr<ComIF> m_com;
    ComPtr<ADODataIF> m_ado;
    std::unique_ptr<TKVL_MAIN> m_main;
};

void FormsFitTest::initTestCase()
{
    m_db = kvltest::TestDb::freshDatabase(QStringLiteral("host_formsfit"), kvltest::demoSqlFiles());
    m_env = std::make_unique<HostEnv>();
    m_env->writeStoreFor(m_db, Organisation);
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_com = new TCommonData;
    m_ado = new TADOData;
    InitSystem(m_com.get(), m_ado.get(), new TUniData);
    QVERIFY(!G_StartupAborted);
    m_com->Setstring(u"江城市第一中学", 6);
    m_com->Setstring(u"江城市第一中学", 12);
    m_com->SetIFOk(true);
    m_com->SetCSDWID(Unit);
    m_com->SetCSDWBH(1);
    m_com->SetCSDWBHB(101);
    m_com->SetCSDWBHE(199);
    m_com->SetIFBM(true);
    setProgramFile(qEnvironmentVariable("KVL_APP_DIR") + QStringLiteral("/kvlhost"));
    m_main = std::make_unique<TKVL_MAIN>();
    m_main->resize(Screen);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void FormsFitTest::cleanupTestCase()
{
    if (m_main) {
        m_main->close();
        m_main.reset();
    }
    setProgramFile({});
    if (G_ComIF)
        SystemExit(ExitMainClosed);
    FinalizeUnit();
    m_com.reset();
    m_ado.reset();
    m_dialogs.reset();
    m_env.reset();
}

void FormsFitTest::settle()
{
    QTest::qWait(20); // the layouts take in what the form showed
    // A form shown before may have widened the window: it comes back to the screen's size,
    // as far as the form shown now lets it.
    m_main->setWindowState(m_main->windowState() & ~Qt::WindowMaximized);
    m_main->resize(Screen);
    QTest::qWait(20);
}

void FormsFitTest::checkFits(const QString &what, QWidget *page)
{
    settle();
    const QSize window = m_main->size().expandedTo(m_main->minimumSizeHint());
    QVERIFY2(window.width() <= Screen.width() && window.height() <= Screen.height(),
             qPrintable(QStringLiteral("%1: the main window is %2 x %3")
                            .arg(what)
                            .arg(window.width())
                            .arg(window.height())));
    const QList<QWidget *> forms = page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    QCOMPARE(forms.size(), 1);
    QWidget *form = forms.first();
    const QSize need = form->minimumSizeHint().expandedTo(form->minimumSize());
    QVERIFY2(need.width() <= page->width() && need.height() <= page->height(),
             qPrintable(QStringLiteral("%1: the form needs %2 x %3, its page is %4 x %5 in %6 x %7")
                            .arg(what)
                            .arg(need.width())
                            .arg(need.height())
                            .arg(page->width())
                            .arg(page->height())
                            .arg(window.width())
                            .arg(window.height())));
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (!isControl(w) || !w->isVisibleTo(form) || w->window() != m_main.get())
            continue;
        const QRect r = reachable(w, page);
        QVERIFY2(!r.isEmpty() && page->rect().contains(r),
                 qPrintable(QStringLiteral("%1: %2 (%3) out of reach at %4,%5 %6 x %7")
                                .arg(what, w->objectName(),
                                     QString::fromLatin1(w->metaObject()->className()))
                                .arg(r.x())
                                .arg(r.y())
                                .arg(r.width())
                                .arg(r.height())));
    }
}

void FormsFitTest::formsFit_data()
{
    QTest::addColumn<int>("module");
    // Widgets to show before measuring (the states that show more), and a button to click.
    QTest::addColumn<QStringList>("show");
    QTest::addColumn<QString>("click");
    QTest::newRow("团体项目") << 1 << QStringList{} << QString();
    QTest::newRow("个人项目") << 2 << QStringList{} << QString();
    QTest::newRow("比赛成绩") << 3 << QStringList{} << QString();
    QTest::newRow("比赛成绩, round, group and heat shown")
        << 3 << QStringList{"X_Label1", "cj_sc_CB", "X_Label2", "cj_zs_CB", "X_Label3", "cj_ls_CB"}
        << QString();
    for (int table = 0; table < 4; ++table)
        QTest::addRow("团体总分, 表%d", table + 1)
            << 4 << QStringList{} << QStringLiteral("bb_Item%1").arg(table);
    QTest::newRow("会务人员") << 5 << QStringList{} << QString();
}

void FormsFitTest::formsFit()
{
    QFETCH(int, module);
    QFETCH(QStringList, show);
    QFETCH(QString, click);
    Tkvlmgr_FM *frame = m_main->navigationFrame();
    QVERIFY(frame);
    auto *page = frame->findChild<TabSheet *>(QStringLiteral("fm_Sheet"));
    QVERIFY(page);
    // As the ribbon opens it: the navigation page comes to the front.
    const char *const actions[] = {"TTXM_AC", "ATHREG_AC", "RESULTQ_AC", "TTZFCX_AC", "HWRY_AC"};
    auto *action = m_main->findChild<QAction *>(QLatin1String(actions[module - 1]));
    QVERIFY(action);
    action->trigger();
    QVERIFY(page->isVisible());
    QCOMPARE(frame->plugin().state(), PluginHost::State::Opened);
    for (const QString &name : show) {
        auto *w = page->findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        w->show();
    }
    if (!click.isEmpty()) {
        auto *button = page->findChild<QAbstractButton *>(click);
        QVERIFY2(button, qPrintable(click));
        button->click();
    }
    checkFits(QString::fromUtf8(QTest::currentDataTag()), page);
    m_dialogs->clear();
}

void FormsFitTest::documentsFit()
{
    QAction *documents = nullptr;
    for (QAction *a : m_main->findChildren<QAction *>())
        if (a->text() == QStringLiteral("运动会文档"))
            documents = a;
    QVERIFY(documents);
    documents->trigger();
    QCOMPARE(m_main->documents().state(), PluginHost::State::Opened);
    auto *page = m_main->findChild<TabSheet *>(QStringLiteral("kvldt_Sheet"));
    QVERIFY(page);
    checkFits(QStringLiteral("运动会文档"), page);
}

QTEST_MAIN(FormsFitTest)
#include "tst_formsfit.moc"
