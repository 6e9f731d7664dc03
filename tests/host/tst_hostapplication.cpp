/*
 * Tests the program's application class. Thrower rethrows a stored exception from its event
 * handler on each posted QEvent::User, so exceptions escape through the application's own event
 * dispatch; they go to a set handler, or to a standard message box when none is set, and event
 * processing goes on. Other tests check the about box's elliptical mask and its close on a click,
 * which controls ApplySkinFont touches for each kind, and the texts on standard message-box
 * buttons. main builds kvl::HostApplication itself, so every test runs under that class and not a
 * plain QApplication.
 */
#include "CommonInterfaceRealization.h"
#include "UM_Common.h"
#include "U_about.h"
#include "dialogs.h"
#include "hostapplication.h"
#include "pagecontrol.h"
#include "ribbon.h"
#include "stylecontroller.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <stdexcept>

// The application object of the program: exceptions that escape event handlers, and the about
// box. Runs under the program's own application class (see main below).
class HostApplicationTest : public QObject
{
    Q_OBJECT
private slots:
    void escapingException_data();
    void escapingException();
    void withoutHandlerStandardBox();
    void aboutBox();
    void skinFontKinds_data();
    void skinFontKinds();
    void standardButtonTexts_data();
    void standardButtonTexts();
};

namespace {
// Holds the exception to throw; every User event rethrows it from inside event(), so one object
// can throw as often as events are posted to it.
class Thrower final : public QObject
{
public:
    std::exception_ptr error;

protected:
    bool event(QEvent *e) override
    {
        // Only QEvent::User throws; every other event goes on to QObject as usual, so the object
        // still takes part in normal event handling.
        if (e->type() == QEvent::User)
            std::rethrow_exception(error);
        return QObject::event(e);
    }
};
} // namespace

void HostApplicationTest::escapingException_data()
{
    QTest::addColumn<int>("kind"); // 0 runtime_error, 1 a non-standard exception
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reported");
    QTest::newRow("standard") << 0 << "Key violation."
                              << "Key violation.";
    QTest::newRow("chinese text") << 0 << "记录已被删除"
                                  << "记录已被删除";
    // An int has no message text, so the handler is expected to get a fixed text instead.
    QTest::newRow("anything else") << 1 << ""
                                   << "未知错误";
}

void HostApplicationTest::escapingException()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, reported);
    QStringList seen;
    // The handler is static and captures the local list by reference; it is cleared at the end so
    // it cannot outlive `seen` or catch exceptions in later tests such as
    // withoutHandlerStandardBox.
    kvl::HostApplication::setExceptionHandler([&seen](const QString &m) { seen << m; });
    Thrower thrower;
    thrower.error = kind == 0 ? std::make_exception_ptr(std::runtime_error(text.toStdString()))
                              : std::make_exception_ptr(42);
    // Two events: the second entry in `seen` shows that dispatch carried on after the first
    // exception escaped.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    QCOMPARE(seen, (QStringList{reported, reported})); // and the program went on
    kvl::HostApplication::setExceptionHandler({});
}

// With no handler set, the message goes to a standard box; ScriptedDialogs records it, and texts()
// returns the recorded messages.
void HostApplicationTest::withoutHandlerStandardBox()
{
    kvl::ScriptedDialogs dialogs;
    Thrower thrower;
    thrower.error = std::make_exception_ptr(std::runtime_error("打不开文件"));
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    QCOMPARE(dialogs.texts(), QStringList{"打不开文件"});
}

void HostApplicationTest::aboutBox()
{
    kvl::TF_about about;
    // Runs inside exec()'s event loop once the dialog is shown: the centre lies inside the mask
    // and points near two corners lie outside, which fits an ellipse; the click on Image1 is what
    // should close the dialog.
    QTimer::singleShot(200, &about, [&about] { // after the show has set the shape
        const QRegion mask = about.mask();
        QVERIFY(mask.contains(about.rect().center()));
        QVERIFY(!mask.contains(QPoint(2, 2))); // a corner lies outside the ellipse
        QVERIFY(!mask.contains(QPoint(about.width() - 3, about.height() - 3)));
        QCOMPARE(about.findChild<QLabel *>("L_sysname")->text(), QStringLiteral("Korvel"));
        QTest::mouseClick(about.findChild<QLabel *>("Image1"), Qt::LeftButton);
    });
    // Rejects the dialog after 5 s, so a click that fails to close it cannot leave exec() blocking
    // the run.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, &about, &QDialog::reject);
    guard.start(5000);
    about.exec();
    // Still active means exec() returned well before 5 s, so the click closed the dialog.
    QVERIFY(guard.isActive()); // closed by the click, not by the guard
    QVERIFY(about.windowFlags() & Qt::FramelessWindowHint);
}

void HostApplicationTest::skinFontKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("control");
    // skinned means ApplySkinFont set skin name "UserSkin"; sized means it set the font to the
    // size held in G_ComIF (15 here).
    QTest::addColumn<bool>("skinned"); // given the skin name "UserSkin"
    QTest::addColumn<bool>("sized");   // given the font size
    QTest::newRow("1 edit style") << 1 << "style" << true << true;
    QTest::newRow("2 button") << 2 << "button" << true << true;
    QTest::newRow("4 page control") << 4 << "pages" << true << false;
    QTest::newRow("5 ribbon") << 5 << "ribbon" << true << true;
    QTest::newRow("6 status bar") << 6 << "status" << false << true;
    QTest::newRow("7 tree") << 7 << "tree" << true << false;
    // Kinds 0 and 3 change nothing, and a kind meant for another control type (5 is the ribbon's)
    // leaves a button untouched.
    QTest::newRow("3 nothing") << 3 << "button" << false << false;
    QTest::newRow("0 nothing") << 0 << "tree" << false << false;
    QTest::newRow("kind for another control") << 5 << "button" << false << false;
}

void HostApplicationTest::skinFontKinds()
{
    QFETCH(int, kind);
    QFETCH(QString, control);
    QFETCH(bool, skinned);
    QFETCH(bool, sized);
    // ApplySkinFont reads the font size from the global G_ComIF; FinalizeUnit at the end tears it
    // down for the next row.
    kvl::G_ComIF = new kvl::TCommonData;
    kvl::G_ComIF->SetFontSize(15);
    kvl::StyleController style;
    QLabel styled;
    style.addControl(&styled);
    QPushButton button;
    kvl::PageControl pages;
    kvl::Ribbon ribbon;
    QStatusBar status;
    QTreeView tree;
    const QHash<QString, QObject *> controls{{"style", &style},   {"button", &button},
                                             {"pages", &pages},   {"ribbon", &ribbon},
                                             {"status", &status}, {"tree", &tree}};
    QObject *target = controls.value(control);
    // StyleController is not a widget, so for "style" the label registered with it is the widget
    // whose font is checked.
    QWidget *look = control == "style" ? &styled : qobject_cast<QWidget *>(target);
    const int before = look->font().pointSize();
    // The starting size must differ from 15, or a "sized" result could not be told from an
    // untouched one.
    QVERIFY(before != 15);
    kvl::ApplySkinFont(target, kind);
    const QString skin =
        control == "style" ? style.skinName() : look->property("skinName").toString();
    QCOMPARE(skin == QStringLiteral("UserSkin"), skinned);
    // For the ribbon the size is expected on its child "ribbonTabBar", not on the ribbon itself.
    const QWidget *sizedWidget =
        control == "ribbon" ? ribbon.findChild<QWidget *>("ribbonTabBar") : look;
    QCOMPARE(sizedWidget->font().pointSize(), sized ? 15 : before);
    kvl::FinalizeUnit();
}

void HostApplicationTest::standardButtonTexts_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("ok") << QMessageBox::Ok << "确定";
    QTest::newRow("cancel") << QMessageBox::Cancel << "取消";
    QTest::newRow("yes") << QMessageBox::Yes << "是(&Y)";
    QTest::newRow("no") << QMessageBox::No << "否(&N)";
}

void HostApplicationTest::standardButtonTexts()
{
    QFETCH(QMessageBox::StandardButton, button);
    QFETCH(QString, text);
    // Succeeds only because main constructs a HostApplication; under QTEST_MAIN the cast would
    // give null.
    auto *app = qobject_cast<kvl::HostApplication *>(QCoreApplication::instance());
    QVERIFY(app);
    QVERIFY(app->hasStandardTexts());
    QMessageBox box(QMessageBox::Question, "提示", "保存吗？", button);
    QVERIFY(box.button(button));
    QCOMPARE(box.button(button)->text(), text);
}

// Builds the program's application class before handing control to QTest, so every slot runs under
// its event dispatch and standard texts.
int main(int argc, char **argv)
{
    kvl::HostApplication app(argc, argv);
    HostApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hostapplication.moc"
