/*
 * Tests that StyleController sets the "skinName" property and font size on its controls whether a
 * control is added before or after the setters, that size 0 leaves the label's own point size, and
 * that destroyed controls are dropped. It also tests that SkinController's refresh applies nothing
 * when its own window is gone, while a main-window controller still applies the user skin after a
 * nested controller's widget is deleted. writePackage supplies the skin package these checks load.
 */
#include "skincontroller.h"
#include "skinpackage.h"
#include "stylecontroller.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace kvl;

namespace {

// Must equal the sheet text written by writePackage, because the applied style sheets are compared
// against it.
const QString BlackSheet = QStringLiteral("QWidget { color: white; }");

// Returns the package path, or an empty string when the file can't be opened for writing.
QString writePackage(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("AllSkins.skinres"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // One skin, "Black", whose sheet is the same text as BlackSheet.
    file.write(R"({"skins":{"Black":"QWidget { color: white; }"}})");
    return path;
}

} // namespace

class SkinsTest final : public QObject
{
    Q_OBJECT
private slots:
    void styleControllerLook_data();
    void styleControllerLook();
    void skinControllerWithoutWindow();
};

// Rows vary the order of addControl against the setters, a positive size against 0, and an empty
// skin name.
void SkinsTest::styleControllerLook_data()
{
    QTest::addColumn<bool>("addedLater");
    QTest::addColumn<QString>("skin");
    QTest::addColumn<int>("size");
    QTest::newRow("control added first") << false << "UserSkin" << 15;
    QTest::newRow("control added after the style was set") << true << "UserSkin" << 15;
    QTest::newRow("size 0 keeps the designed size") << false << "UserSkin" << 0;
    QTest::newRow("size 0, added later") << true << "UserSkin" << 0;
    QTest::newRow("no skin name, added later") << true << "" << 12;
}

void SkinsTest::styleControllerLook()
{
    QFETCH(bool, addedLater);
    QFETCH(QString, skin);
    QFETCH(int, size);
    StyleController style;
    QLabel label(QStringLiteral("单位"));
    const int designed = label.font().pointSize();
    // Without this guard, a row expecting 15 or 12 could pass even if setFontSize did nothing.
    QVERIFY(designed != 15 && designed != 12);
    if (!addedLater)
        style.addControl(&label);
    style.setSkinName(skin);
    style.setFontSize(size);
    if (addedLater)
        style.addControl(&label);
    QCOMPARE(label.property("skinName").toString(), skin);
    // For example, a size-15 row expects 15, and a size-0 row expects the designed size read
    // above.
    QCOMPARE(label.font().pointSize(), size > 0 ? size : designed);

    // A later skin reaches every control; a destroyed one is skipped.
    {
        // Destroyed at the end of this block, before the next setSkinName, so the controller holds
        // a dead control.
        QLabel gone;
        style.addControl(&gone);
    }
    style.setSkinName(QStringLiteral("Black"));
    QCOMPARE(label.property("skinName").toString(), QStringLiteral("Black"));
    QCOMPARE(label.font().pointSize(), size > 0 ? size : designed);
    // Only the live label may remain listed.
    QCOMPARE(style.controls(), QList<QWidget *>{&label});
}

void SkinsTest::skinControllerWithoutWindow()
{
    QTemporaryDir dir;
    // The user skin comes from the package's "Black" entry, which is why the later checks expect
    // BlackSheet.
    QVERIFY(SkinPackage::loadUserSkin(writePackage(dir), QStringLiteral("Black")));
    const auto switchOn = [](SkinController &c) {
        c.setUseSkins(true);
        c.setNativeStyle(false);
        c.setSkinName(UserSkinName);
    };

    // Its own window is gone: a refresh does nothing.
    QObject owner;
    auto *gone = new QWidget;
    // The controller is owned by a separate QObject, so it outlives the widget deleted below.
    SkinController orphan(gone, &owner);
    switchOn(orphan);
    delete gone;
    orphan.refresh();
    QVERIFY(orphan.appliedStyleSheet().isEmpty());

    // The window of a docked controller is gone: the main window still takes the skin.
    QWidget window;
    SkinController windowSkin(&window);
    switchOn(windowSkin);
    auto *holder = new QWidget(&window);
    auto *form = new QWidget(holder);
    // Owned by holder, which window owns, so deleting form leaves formSkin alive with its widget
    // gone.
    auto *formSkin = new SkinController(form, holder);
    switchOn(*formSkin);
    delete form;
    windowSkin.refresh();
    QCOMPARE(window.styleSheet(), BlackSheet);
    QCOMPARE(windowSkin.appliedStyleSheet(), BlackSheet);
    // The nested controller applied nothing, yet the main window's refresh above still succeeded.
    QVERIFY(formSkin->appliedStyleSheet().isEmpty());
}

QTEST_MAIN(SkinsTest)
#include "tst_skins.moc"
