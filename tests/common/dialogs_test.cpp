/*
 * Checks how the common object shows its warning (DIS_Message) and its Ok/Cancel question (SCTS),
 * and how Dialogs::askLabelled maps custom buttons. Each is tested first through ScriptedDialogs,
 * which records each request in its shown list and answers from its answers queue, then through
 * real QMessageBox windows. For a real box the test arms a timer before the blocking call; the
 * timer polls for the active modal widget, copies the box's title, icon, text, label and buttons
 * into optional fields, then runs the case's action to close it. The blocking call then returns
 * and the fields are compared, and a field left unset because no box appeared compares unequal to
 * every expected value.
 */
#include "comfixture.h"
#include "dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>

using kvltest::ComTest;

namespace {

using Shown = kvl::ScriptedDialogs::Shown;

// The parameter is the text to pass; nullopt means a null pointer is passed, which, like the empty
// string, must show an empty text.
class WarningTest : public ComTest, public testing::WithParamInterface<std::optional<QString>>
{
};

TEST_P(WarningTest, ShowsTheTextInAWarningBox)
{
    // The test expects the call below to be recorded as exactly one entry in this object's shown
    // list rather than opening a window.
    kvl::ScriptedDialogs dialogs;
    com->DIS_Message(GetParam() ? t(*GetParam()) : nullptr);
    ASSERT_EQ(dialogs.shown.size(), 1);
    const Shown &s = dialogs.shown.front();
    EXPECT_EQ(s.kind, QStringLiteral("message"));
    EXPECT_EQ(s.caption, QStringLiteral("提示"));
    // value_or maps the null case to the empty string, so both nullopt and QString() expect an
    // empty text.
    EXPECT_EQ(s.text, GetParam().value_or(QString()));
    EXPECT_EQ(s.icon, kvl::Dialogs::Icon::Warning);
}

INSTANTIATE_TEST_SUITE_P(Texts, WarningTest,
                         testing::Values(std::nullopt, QString(), QStringLiteral("输入错误！"),
                                         QStringLiteral("line 1\nline 2 'quoted' \\")));

// One SCTS case: the question to pass (nullopt passes a null pointer), the answer queued for the
// scripted box, the text the box must show and the boolean SCTS must return.
struct AskCase
{
    std::optional<QString> question;
    std::optional<QMessageBox::StandardButton> answer; // nullopt: the default button
    // The text expected in the box; a null question shows deleteQuestion, while an empty question
    // shows the empty text.
    QString shown;
    bool result;
};

// Lets gtest print a case in failure messages, writing <null> for a null question.
std::ostream &operator<<(std::ostream &os, const AskCase &c)
{
    return os << (c.question ? c.question->toStdString() : "<null>") << " -> " << c.result;
}

class AskTest : public ComTest, public testing::WithParamInterface<AskCase>
{
};

TEST_P(AskTest, AsksWithOkAndCancel)
{
    kvl::ScriptedDialogs dialogs;
    // Only a present answer is queued, so a case without one checks what SCTS returns when the
    // scripted box falls back to its default.
    if (GetParam().answer)
        dialogs.answers << *GetParam().answer;
    EXPECT_EQ(com->SCTS(GetParam().question ? t(*GetParam().question) : nullptr),
              GetParam().result);
    ASSERT_EQ(dialogs.shown.size(), 1);
    const Shown &s = dialogs.shown.front();
    EXPECT_EQ(s.kind, QStringLiteral("ask"));
    EXPECT_EQ(s.caption, QStringLiteral("提示"));
    EXPECT_EQ(s.text, GetParam().shown);
    EXPECT_EQ(s.icon, kvl::Dialogs::Icon::None);
    // Only Ok and Cancel are offered, with Ok as the default, and no icon is asked for, unlike the
    // warning.
    EXPECT_EQ(s.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(s.defaultButton, QMessageBox::Ok);
}

// The question SCTS asks when it is given a null pointer.
const QString deleteQuestion = QStringLiteral("确定要删除选择的记录吗?");

// Only an Ok answer, whether given or taken as the default, yields true; Cancel and NoButton both
// yield false, as the last two cases show.
INSTANTIATE_TEST_SUITE_P(
    Answers, AskTest,
    testing::Values(AskCase{std::nullopt, QMessageBox::Cancel, deleteQuestion, false},
                    AskCase{std::nullopt, QMessageBox::Ok, deleteQuestion, true},
                    AskCase{std::nullopt, std::nullopt, deleteQuestion, true},
                    AskCase{QString(), QMessageBox::Ok, QString(), true},
                    AskCase{QStringLiteral("保存修改吗?"), QMessageBox::Cancel,
                            QStringLiteral("保存修改吗?"), false},
                    AskCase{QStringLiteral("保存修改吗?"), QMessageBox::NoButton,
                            QStringLiteral("保存修改吗?"), false}));

// The real boxes, answered by a timer once they are up.
class RealBoxTest : public ComTest
{
protected:
    // Arms a zero-delay timer that fires once the blocking call has entered the box's event loop;
    // call it before that call, since nothing after the call runs until the box is closed.
    void whenShown(std::function<void(QMessageBox *)> act)
    {
        // Polling starts with 200 retries left and each miss schedules another look 10 ms later,
        // so the box is sought for about two seconds before the fields stay unset.
        QTimer::singleShot(0, [this, act] { poll(act, 200); });
    }

    // Copies of the shown box's properties; they stay nullopt until poll finds a box.
    std::optional<QString> title;
    std::optional<QMessageBox::Icon> icon;
    std::optional<QString> text;
    std::optional<Qt::TextFormat> labelFormat; // how the box's label reads its text
    // The text as the box's internal label holds it, set only if that label is found by name.
    std::optional<QString> labelText;
    std::optional<QMessageBox::StandardButtons> buttons;
    // Read while the box is shown: its buttons die with it.
    std::optional<QString> defaultButtonText;
    // Set by poll; both stay false when no box is found.
    bool defaultIsOk = false;
    bool hasOk = false;

private:
    // Looks for the active modal QMessageBox; on a miss it reschedules itself with one try fewer
    // until triesLeft reaches zero, and on a hit it records the box and runs act.
    void poll(std::function<void(QMessageBox *)> act, int triesLeft)
    {
        // qobject_cast yields null both when no modal widget is active and when the active one is
        // some other kind of widget.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            if (triesLeft > 0)
                QTimer::singleShot(10, [this, act, triesLeft] { poll(act, triesLeft - 1); });
            return;
        }
        title = box->windowTitle();
        icon = box->icon();
        text = box->text();
        // The label is found by its object name; if it is absent, labelFormat and labelText stay
        // unset and the plain-text tests fail.
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
            labelFormat = label->textFormat();
            labelText = label->text();
        }
        buttons = box->standardButtons();
        QPushButton *defaultButton = box->defaultButton();
        if (defaultButton)
            defaultButtonText = defaultButton->text();
        hasOk = box->button(QMessageBox::Ok) != nullptr;
        // Requiring hasOk keeps a box with neither an Ok button nor a default button from
        // comparing two null pointers as equal.
        defaultIsOk = hasOk && defaultButton == box->button(QMessageBox::Ok);
        // act runs last because closing the box destroys its buttons, which the lines above read.
        act(box);
    }
};

// The warning must offer Ok only; clicking it lets DIS_Message return.
TEST_F(RealBoxTest, TheWarningBoxHasTheCaptionTheIconAndOk)
{
    whenShown([](QMessageBox *box) { box->button(QMessageBox::Ok)->click(); });
    com->DIS_Message(u"该项目参赛人数已报满！");
    EXPECT_EQ(title, QStringLiteral("提示"));
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(text, QStringLiteral("该项目参赛人数已报满！"));
    EXPECT_EQ(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

// One way to end the real question box: a name for the test, the action on the box, and the value
// SCTS must then return.
struct KeyCase
{
    const char *name;
    std::function<void(QMessageBox *)> act;
    bool result;
};

std::ostream &operator<<(std::ostream &os, const KeyCase &c)
{
    return os << c.name;
}

class RealQuestionTest : public RealBoxTest, public testing::WithParamInterface<KeyCase>
{
};

// Every exit other than Ok or Return must give false, while the box itself must look the same for
// each case.
TEST_P(RealQuestionTest, OkIsTheDefaultAndEverythingElseCancels)
{
    whenShown(GetParam().act);
    EXPECT_EQ(com->SCTS(nullptr), GetParam().result);
    EXPECT_EQ(title, QStringLiteral("提示"));
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_EQ(text, deleteQuestion);
    EXPECT_EQ(buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_TRUE(hasOk);
    EXPECT_TRUE(defaultIsOk);
}

// Sends only a key press, synchronously; the box's own key handling turns Escape into its escape
// button and Return into its default button.
void press(QMessageBox *box, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(box, &down);
}

// A typed name with markup in it appears as typed, in both boxes.
class RealPlainTextTest : public RealBoxTest, public testing::WithParamInterface<QString>
{
};

// The label must be in plain-text format and hold the typed text unchanged, so tags and entities
// are shown rather than rendered.
TEST_P(RealPlainTextTest, TheWarningShowsMarkupAsTyped)
{
    whenShown([](QMessageBox *box) { box->button(QMessageBox::Ok)->click(); });
    com->DIS_Message(t(GetParam()));
    EXPECT_EQ(labelFormat, Qt::PlainText);
    EXPECT_EQ(labelText, GetParam());
}

// Cancel is clicked so SCTS returns false; the same plain-text checks then apply to the question
// box.
TEST_P(RealPlainTextTest, TheQuestionShowsMarkupAsTyped)
{
    whenShown([](QMessageBox *box) { box->button(QMessageBox::Cancel)->click(); });
    EXPECT_FALSE(com->SCTS(t(GetParam())));
    EXPECT_EQ(labelFormat, Qt::PlainText);
    EXPECT_EQ(labelText, GetParam());
}

// Covers bold tags, entities, an image tag and nested tags mixed with Chinese text.
INSTANTIATE_TEST_SUITE_P(Markup, RealPlainTextTest,
                         testing::Values(QStringLiteral("<b>张三</b>"),
                                         QStringLiteral("李&lt;四&amp;"),
                                         QStringLiteral("<img src=\"x.png\">王五"),
                                         QStringLiteral("<p>删除“<i>甲组</i>”吗?</p>")));

// The name generator turns each case name into the test name, which is why the names use
// underscores; closing the box and Escape both count as Cancel.
INSTANTIATE_TEST_SUITE_P(
    Answers, RealQuestionTest,
    testing::Values(
        KeyCase{"ok", [](QMessageBox *b) { b->button(QMessageBox::Ok)->click(); }, true},
        KeyCase{"cancel", [](QMessageBox *b) { b->button(QMessageBox::Cancel)->click(); }, false},
        KeyCase{"escape", [](QMessageBox *b) { press(b, Qt::Key_Escape); }, false},
        KeyCase{"close_box", [](QMessageBox *b) { b->close(); }, false},
        KeyCase{"enter_takes_the_default",
                [](QMessageBox *b) { press(b, Qt::Key_Return); }, true}),
    [](const auto &info) { return std::string(info.param.name); });

// A box with buttons of its own texts: shown in the order given, the default and escape buttons
// as asked, every way out of the box mapped to a standard button.
struct LabelledCase
{
    const char *name;
    std::function<void(QMessageBox *)> act;
    // The standard button askLabelled must return for this exit.
    QMessageBox::StandardButton result;
};

std::ostream &operator<<(std::ostream &os, const LabelledCase &c)
{
    return os << c.name;
}

class RealLabelledTest : public RealBoxTest, public testing::WithParamInterface<LabelledCase>
{
};

// Finds a box button by its text, or gives null if no button has it.
QAbstractButton *labelled(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Order is read from the buttons' screen x positions, so the check is on the left-to-right layout
// the user sees, not on the box's internal list.
TEST_P(RealLabelledTest, ButtonsKeepTheirOrderAndEveryExitMaps)
{
    QStringList order;
    // order is captured by reference; askLabelled below blocks until this action has run, so order
    // is filled before it is compared.
    whenShown([&order, this](QMessageBox *box) {
        QList<QAbstractButton *> buttons = box->buttons();
        std::sort(buttons.begin(), buttons.end(), [](QAbstractButton *a, QAbstractButton *b) {
            return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
        });
        for (QAbstractButton *b : buttons)
            order << b->text();
        GetParam().act(box);
    });
    // Each standard button gets its own text, and the asked order Yes, No, Ok, Cancel must appear
    // from left to right.
    const kvl::Dialogs::LabelledButtons buttons = {{QMessageBox::Yes, QStringLiteral("表一")},
                                                   {QMessageBox::No, QStringLiteral("表二")},
                                                   {QMessageBox::Ok, QStringLiteral("表三")},
                                                   {QMessageBox::Cancel, QStringLiteral("表四")}};
    // Ok is the default button and Cancel the escape button, so Return must give Ok, and Escape or
    // closing the box must give Cancel.
    EXPECT_EQ(kvl::Dialogs::instance().askLabelled(
                  QStringLiteral("选择打印报表"), QStringLiteral("请选择要打印的报表："),
                  kvl::Dialogs::Icon::None, buttons, QMessageBox::Ok, QMessageBox::Cancel),
              GetParam().result);
    EXPECT_EQ(title, QStringLiteral("选择打印报表"));
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_EQ(text, QStringLiteral("请选择要打印的报表："));
    EXPECT_EQ(order, QStringList({QStringLiteral("表一"), QStringLiteral("表二"),
                                  QStringLiteral("表三"), QStringLiteral("表四")}));
    EXPECT_EQ(defaultButtonText, QStringLiteral("表三"));
}

// The third button is never clicked directly: enter_takes_the_default reaches it as the default
// and expects Ok.
INSTANTIATE_TEST_SUITE_P(
    Exits, RealLabelledTest,
    testing::Values(
        LabelledCase{"first", [](QMessageBox *b) { labelled(b, QStringLiteral("表一"))->click(); },
                     QMessageBox::Yes},
        LabelledCase{"second", [](QMessageBox *b) { labelled(b, QStringLiteral("表二"))->click(); },
                     QMessageBox::No},
        LabelledCase{"fourth", [](QMessageBox *b) { labelled(b, QStringLiteral("表四"))->click(); },
                     QMessageBox::Cancel},
        LabelledCase{"escape", [](QMessageBox *b) { press(b, Qt::Key_Escape); },
                     QMessageBox::Cancel},
        LabelledCase{"close_box", [](QMessageBox *b) { b->close(); }, QMessageBox::Cancel},
        LabelledCase{"enter_takes_the_default",
                     [](QMessageBox *b) { press(b, Qt::Key_Return); }, QMessageBox::Ok}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
