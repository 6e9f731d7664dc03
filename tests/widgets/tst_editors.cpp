/*
 * Exercises the data-aware editors against an in-memory athlete dataset: text, masked text, date
 * and check-box editors bound through a DataSource, plus the cell panel layout and two kinds of
 * combo box. Most cases build a DetailPanel, act on an editor through focus and key events, then
 * read the field at the dataset's current row to see what was stored, refused or shown.
 * ScriptedDialogs records the message boxes an editor raises, so refusals can be counted and their
 * text compared.
 */
#include "gridfixture.h"

#include "cellpanel.h"
#include "choicecombobox.h"
#include "datasource.h"
#include "dbcheckbox.h"
#include "dbdateedit.h"
#include "dbtextedit.h"
#include "dialogs.h"
#include "lookupcombobox.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace kvl;
using namespace kvltest;

namespace {

// The detail panel of the athlete form, cut down: a few editors on the athlete list's source.
struct DetailPanel
{
    // Declared first so the dataset is destroyed last, after the source and the window whose child
    // editors are bound to it; members are destroyed in reverse order.
    std::unique_ptr<DataSet> ds = athleteSet(sampleAthletes());
    // The editors reach the dataset only through this source, so swapping its dataset rebinds all
    // of them at once, as unboundEditorsAreReadOnly shows.
    DataSource source{QStringLiteral("DataSource1")};
    QWidget window;
    // Each editor is parented to window, which deletes it when the panel goes away.
    DbTextEdit *name = new DbTextEdit(QStringLiteral("xm_DBTE"), &window);
    DbTextEdit *weight = new DbTextEdit(QStringLiteral("tz_DBMTE"), &window);
    DbDateEdit *birth = new DbDateEdit(QStringLiteral("csrq_DBTE"), &window);
    DbCheckBox *confirmed = new DbCheckBox(QStringLiteral("qrf_CheckB"), {}, &window);
    // An unbound editor that only takes focus, so a case can leave a bound editor and set off its
    // write-on-leave path.
    QLineEdit *other = new QLineEdit(&window);

    DetailPanel()
    {
        auto *layout = new QVBoxLayout(&window);
        for (QWidget *w : {static_cast<QWidget *>(name), static_cast<QWidget *>(weight),
                           static_cast<QWidget *>(birth), static_cast<QWidget *>(confirmed),
                           static_cast<QWidget *>(other)})
            layout->addWidget(w);
        name->bind(&source, QStringLiteral("FC_YDY_XM"));
        weight->bind(&source, QStringLiteral("FN_YDY_TZ"));
        // The same weight mask the mask tests check, so 65.5 and 120 are whole values and 6 is
        // unfinished.
        weight->setMask(QStringLiteral(
            "\\d\\d | \\d\\d\\d | \\d\\d.\\d | \\d\\d.\\d\\d | \\d\\d\\d.\\d  | \\d\\d\\d.\\d\\d"));
        birth->bind(&source, QStringLiteral("FD_YDY_CSR"));
        // The check box follows FN_YDY_SJ, whose 1, 0 or null per sample row sets checked or
        // unchecked.
        confirmed->bind(&source, QStringLiteral("FN_YDY_SJ"));
        // The dataset is attached after every bind, and each bound editor then shows row 1.
        source.setDataSet(ds.get());
        window.show();
        window.activateWindow();
        // Focus-driven cases need an active window; failing to get one only warns, so checks that
        // do not need focus still run.
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("detail panel window not active: focus cases may fail");
    }
    // Reads the field at the dataset's current row, which is where an editor writes.
    QVariant value(const char *field) const
    {
        return ds->field(QString::fromLatin1(field)).value();
    }
    // Selecting all first makes the typed text replace the old value instead of joining it; Return
    // then asks the editor to commit.
    void type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        typeText(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

} // namespace

class EditorsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void editorsFollowTheCurrentRow();
    void unboundEditorsAreReadOnly();
    void textIsWrittenOrRefused_data();
    void textIsWrittenOrRefused();
    void maskedTextRefusesUnfinishedInput_data();
    void maskedTextRefusesUnfinishedInput();
    void maskRefusalKeepsTheTypedText_data();
    void maskRefusalKeepsTheTypedText();
    void enterHookAndHelpKeyword();
    void checkBoxWritesOneAndZero_data();
    void checkBoxWritesOneAndZero();
    void dateIsWrittenAndEmptied();
    void typedDates_data();
    void typedDates();
    void calendarOpensOnTheDateOrToday_data();
    void calendarOpensOnTheDateOrToday();
    void calendarPickWritesTheDay();
    void focusFieldReachesEditors();
    void cellPanelLaysOutMergedCells();
    void lookupComboMovesTheRow();
    void lookupComboFollowsTheList();
    void choiceCombos_data();
    void choiceCombos();
};

// The panel starts on row 1 (id 11); moving recNo repaints the editors, and an edit posted on the
// dataset itself reaches the name box too.
void EditorsTest::editorsFollowTheCurrentRow()
{
    DetailPanel f;
    QCOMPARE(f.name->text(), QStringLiteral("张三"));
    QVERIFY(f.confirmed->isChecked());
    f.ds->setRecNo(2);
    QCOMPARE(f.name->text(), QStringLiteral("李四"));
    QVERIFY(!f.confirmed->isChecked());
    f.ds->setRecNo(3); // FN_YDY_SJ empty: unchecked
    QVERIFY(!f.confirmed->isChecked());
    f.ds->edit();
    f.ds->field(QStringLiteral("FC_YDY_XM")).setValue(QStringLiteral("王五五"));
    f.ds->post();
    QCOMPARE(f.name->text(), QStringLiteral("王五五"));
    // FD_YDY_CSR is null in every sample row, so the date editor is in its null state.
    QVERIFY(f.birth->isNull());
}

void EditorsTest::unboundEditorsAreReadOnly()
{
    DetailPanel f;
    // With no dataset the name box is empty and read-only and the check box disabled; reattaching
    // restores both value and editability.
    f.source.setDataSet(nullptr);
    QVERIFY(f.name->text().isEmpty());
    QVERIFY(f.name->isReadOnly());
    QVERIFY(!f.confirmed->isEnabled());
    f.source.setDataSet(f.ds.get());
    QVERIFY(!f.name->isReadOnly());
    QCOMPARE(f.name->text(), QStringLiteral("张三"));
}

void EditorsTest::textIsWrittenOrRefused_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("stored");
    QTest::newRow("accepted") << true << "钱十";
    QTest::newRow("refused") << false << "张三";
}

void EditorsTest::textIsWrittenOrRefused()
{
    QFETCH(bool, accept);
    QFETCH(QString, stored);
    DetailPanel f;
    ScriptedDialogs dialogs;
    QString seenOld, seenNew;
    // The handler sees the stored value and the proposed one; returning false keeps the old value
    // in both the dataset and the box and emits no editValueChanged.
    f.name->setValidateHandler([&](const QVariant &o, QVariant &n) {
        seenOld = o.toString();
        seenNew = n.toString();
        return accept;
    });
    QSignalSpy changed(f.name, &DbTextEdit::editValueChanged);
    f.type(f.name, QStringLiteral("钱十"));
    QCOMPARE(seenOld, QStringLiteral("张三"));
    QCOMPARE(seenNew, QStringLiteral("钱十"));
    QCOMPARE(f.value("FC_YDY_XM").toString(), stored);
    QCOMPARE(f.name->text(), stored);
    QCOMPARE(changed.count(), accept ? 1 : 0);
    // Accepted or refused, the dataset ends in Browse, so no edit is left open, and no dialog is
    // raised either way.
    QCOMPARE(f.ds->state(), DataSet::State::Browse);
    QVERIFY(dialogs.shown.isEmpty());
    // Leaving the box writes too.
    f.name->setValidateHandler({});
    f.name->setFocus();
    // The text is set without Return; moving focus to other is what stores it.
    f.name->setText(QStringLiteral("离开"));
    f.other->setFocus();
    QCOMPARE(f.value("FC_YDY_XM").toString(), QStringLiteral("离开"));
}

void EditorsTest::maskedTextRefusesUnfinishedInput_data()
{
    // Without a refusal text the mask blocks keys as they are typed: in "6x5" the x never arrives
    // and 65 is stored, "6" never becomes acceptable so the null field stays null, and an emptied
    // editor stores null.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("65.5") << "65.5" << QVariant(65.5);
    QTest::newRow("120") << "120" << QVariant(120.0);
    QTest::newRow("6 is unfinished") << "6" << QVariant();
    QTest::newRow("letters are never typed") << "6x5" << QVariant(65.0);
    QTest::newRow("emptied stores null") << "" << QVariant();
}

void EditorsTest::maskedTextRefusesUnfinishedInput()
{
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    DetailPanel f;
    f.type(f.weight, typed);
    const QVariant v = f.value("FN_YDY_TZ");
    // Nullness is compared first, then the number, so a null field and 0.0 cannot pass for each
    // other.
    QCOMPARE(v.isNull(), stored.isNull());
    if (!stored.isNull())
        QCOMPARE(v.toDouble(), stored.toDouble());
}

void EditorsTest::maskRefusalKeepsTheTypedText_data()
{
    // Here every key gets in: "1234" and "6x5" are typed in full and refused afterwards, unlike
    // the previous case, where the mask held them back.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QVariant>("stored"); // when taken; null for an emptied editor
    QTest::newRow("65.5") << "65.5" << false << QVariant(65.5);
    QTest::newRow("emptied stores null") << "" << false << QVariant();
    QTest::newRow("6 is refused, not dropped") << "6" << true << QVariant();
    QTest::newRow("a letter is typed and refused") << "6x5" << true << QVariant();
    QTest::newRow("four digits are typed and refused") << "1234" << true << QVariant();
}

// With a refusal text, the mask holds back no key: what does not match is refused out loud
// and stays in the editor, the row keeps its value; leaving refuses it once more.
void EditorsTest::maskRefusalKeepsTheTypedText()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QFETCH(QVariant, stored);
    ScriptedDialogs dialogs;
    DetailPanel f;
    f.weight->setMaskRefusal(QStringLiteral("不是正确的体重。"));
    const QVariant before = f.value("FN_YDY_TZ");
    f.type(f.weight, typed);
    // The editor keeps exactly the typed text, whether it was taken or refused.
    QCOMPARE(f.weight->text(), typed);
    if (!refused) {
        QVERIFY(dialogs.texts().isEmpty());
        QCOMPARE(f.value("FN_YDY_TZ").isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(f.value("FN_YDY_TZ").toDouble(), stored.toDouble());
        return;
    }
    // The message is the typed text in quotes followed by the refusal text set above, e.g. typing
    // 6 gives “6”不是正确的体重。
    const QString message = QStringLiteral("“") + typed + QStringLiteral("”不是正确的体重。");
    QCOMPARE(dialogs.texts(), QStringList{message});
    QCOMPARE(f.value("FN_YDY_TZ"), before);
    // The refused text is left selected, so the next keys replace it.
    QCOMPARE(f.weight->selectedText(), typed);
    // Leaving refuses the same text a second time, and the row still keeps the value it had before
    // typing.
    f.other->setFocus();
    QCOMPARE(dialogs.texts(), (QStringList{message, message}));
    QCOMPARE(f.value("FN_YDY_TZ"), before);
}

void EditorsTest::enterHookAndHelpKeyword()
{
    DetailPanel f;
    // entered fires once each time focus arrives; the help keyword is the bound field name until
    // set otherwise.
    QSignalSpy entered(f.weight, &DbTextEdit::entered);
    f.weight->setFocus();
    QCOMPARE(entered.count(), 1);
    QCOMPARE(f.weight->helpKeyword(), QStringLiteral("FN_YDY_TZ"));
    f.weight->setHelpKeyword(QStringLiteral("FN_YDY_SG"));
    QCOMPARE(f.weight->helpKeyword(), QStringLiteral("FN_YDY_SG"));
    QSignalSpy dateEntered(f.birth, &DbDateEdit::entered);
    QSignalSpy checkEntered(f.confirmed, &DbCheckBox::entered);
    f.birth->setFocus();
    // Focus moves to birth and then on to confirmed, so each receives exactly one entered.
    f.confirmed->setFocus();
    QCOMPARE(dateEntered.count(), 1);
    QCOMPARE(checkEntered.count(), 1);
    QCOMPARE(f.confirmed->helpKeyword(), QStringLiteral("FN_YDY_SJ"));
}

void EditorsTest::checkBoxWritesOneAndZero_data()
{
    // recNo picks the sample row: row 1 holds 1, row 2 holds 0 and row 3 null; a click toggles
    // with null taken as unchecked, and a refused click keeps 1.
    QTest::addColumn<int>("recNo");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QVariant>("after");
    QTest::newRow("1 to 0") << 1 << true << QVariant(qint64(0));
    QTest::newRow("0 to 1") << 2 << true << QVariant(qint64(1));
    QTest::newRow("empty to 1") << 3 << true << QVariant(qint64(1));
    QTest::newRow("refused keeps 1") << 1 << false << QVariant(qint64(1));
}

void EditorsTest::checkBoxWritesOneAndZero()
{
    QFETCH(int, recNo);
    QFETCH(bool, accept);
    QFETCH(QVariant, after);
    DetailPanel f;
    f.ds->setRecNo(recNo);
    // The handler decides each click; on refusal both the field and the box stay as they were.
    f.confirmed->setValidateHandler([&](const QVariant &, QVariant &) { return accept; });
    f.confirmed->click();
    QCOMPARE(f.value("FN_YDY_SJ").toLongLong(), after.toLongLong());
    QCOMPARE(f.confirmed->isChecked(), after.toLongLong() == 1);
}

void EditorsTest::dateIsWrittenAndEmptied()
{
    DetailPanel f;
    QSignalSpy changed(f.birth, &DbDateEdit::editValueChanged);
    f.birth->setFocus();
    f.birth->setDate(QDate(2010, 5, 17));
    // commit stores the date and emits editValueChanged once; leaving the row and coming back
    // shows the stored date again, so it reached the dataset and not just the editor.
    QVERIFY(f.birth->commit());
    QCOMPARE(f.value("FD_YDY_CSR").toDate(), QDate(2010, 5, 17));
    QCOMPARE(changed.count(), 1);
    f.ds->setRecNo(2);
    QVERIFY(f.birth->isNull());
    f.ds->setRecNo(1);
    QCOMPARE(f.birth->date(), QDate(2010, 5, 17));
    // setNull followed by commit writes null, not an invalid date.
    f.birth->setNull();
    QVERIFY(f.birth->commit());
    QVERIFY(f.value("FD_YDY_CSR").isNull());
}

void EditorsTest::typedDates_data()
{
    // Dates may be typed dashed, compact or with one-digit month and day, by Enter or by leaving,
    // and are shown back as yyyy-MM-dd.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byLeaving"); // leaves the editor instead of pressing Enter
    QTest::addColumn<QDate>("stored");   // invalid: the field stays empty
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("refused");
    const QDate may1(2010, 5, 1);
    QTest::newRow("dashed, Enter") << "2010-05-01" << false << may1 << "2010-05-01" << false;
    QTest::newRow("dashed, leaving") << "2010-05-01" << true << may1 << "2010-05-01" << false;
    QTest::newRow("compact, leaving") << "20100501" << true << may1 << "2010-05-01" << false;
    QTest::newRow("one-digit month and day")
        << "2010-5-1" << false << may1 << "2010-05-01" << false;
    QTest::newRow("leap day") << "2008-02-29" << true << QDate(2008, 2, 29) << "2008-02-29"
                              << false;
    // Impossible days, month 13, and unfinished or too-short text are refused with one warning,
    // stay shown as typed, and leave the field null.
    QTest::newRow("no such day") << "2010-02-30" << true << QDate() << "2010-02-30" << true;
    QTest::newRow("no leap day") << "2009-02-29" << false << QDate() << "2009-02-29" << true;
    QTest::newRow("month 13, compact") << "20101301" << true << QDate() << "20101301" << true;
    QTest::newRow("unfinished") << "2010-05" << true << QDate() << "2010-05" << true;
    QTest::newRow("too short") << "201051" << false << QDate() << "201051" << true;
    // Letters are dropped at the keyboard, so 2010a05b01 arrives as 20100501 and is stored like
    // the compact form.
    QTest::newRow("letters never get in")
        << "2010a05b01" << false << QDate(2010, 5, 1) << "2010-05-01" << false;
}

void EditorsTest::typedDates()
{
    QFETCH(QString, typed);
    QFETCH(bool, byLeaving);
    QFETCH(QDate, stored);
    QFETCH(QString, shown);
    QFETCH(bool, refused);
    ScriptedDialogs dialogs;
    DetailPanel f;
    QVERIFY(f.value("FD_YDY_CSR").isNull());
    f.birth->setFocus();
    f.birth->selectAll();
    typeText(f.birth, typed); // letters are refused as they are typed
    if (byLeaving)
        f.other->setFocus();
    else
        QTest::keyClick(f.birth, Qt::Key_Return);
    // An invalid QDate in stored means the field must be null, hence the second check on isNull.
    QCOMPARE(f.value("FD_YDY_CSR").toDate(), stored);
    QCOMPARE(f.value("FD_YDY_CSR").isNull(), !stored.isValid());
    QCOMPARE(f.birth->text(), shown);
    // A refusal is exactly one warning box captioned 提示 whose text quotes what was typed.
    QCOMPARE(dialogs.shown.size(), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(dialogs.shown.first().caption, QStringLiteral("提示"));
        QVERIFY2(dialogs.shown.first().text.contains(typed),
                 qPrintable(dialogs.shown.first().text));
        QCOMPARE(dialogs.shown.first().icon, Dialogs::Icon::Warning);
    }
}

void EditorsTest::calendarOpensOnTheDateOrToday_data()
{
    QTest::addColumn<QDate>("stored");
    QTest::addColumn<QDate>("opensOn");
    QTest::newRow("the field's date") << QDate(2010, 5, 1) << QDate(2010, 5, 1);
    QTest::newRow("empty: today") << QDate() << QDate::currentDate();
}

void EditorsTest::calendarOpensOnTheDateOrToday()
{
    QFETCH(QDate, stored);
    QFETCH(QDate, opensOn);
    DetailPanel f;
    // The skins set large fonts and padded header sections; the popup must still show every
    // row of days.
    f.window.setStyleSheet(QStringLiteral(
        "QWidget { font-size: 16pt; } QHeaderView::section { padding: 3px; border: none; } "
        "QTableView { border: 1px solid gray; } QLineEdit, QSpinBox { padding: 2px 4px; }"));
    if (stored.isValid()) {
        f.birth->setDate(stored);
        QVERIFY(f.birth->commit());
    }
    f.birth->setFocus();
    // F4 opens the calendar popup on the field's date, or on today when the field is empty.
    QTest::keyClick(f.birth, Qt::Key_F4);
    QVERIFY(f.birth->isCalendarVisible());
    QCalendarWidget *cal = f.birth->calendar();
    QCOMPARE(cal->selectedDate(), opensOn);
    QCOMPARE(cal->yearShown(), opensOn.year());
    QCOMPARE(cal->monthShown(), opensOn.month());
    // The calendar is Chinese with weeks starting on Monday; the month button and the first header
    // cell must show it.
    QCOMPARE(cal->locale().language(), QLocale::Chinese);
    QCOMPARE(cal->firstDayOfWeek(), Qt::Monday);
    // These are the child names QCalendarWidget gives its month button and its day table; they are
    // looked up to read what is drawn.
    auto *month = cal->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    QVERIFY(month);
    const QStringList months{"一月", "二月", "三月", "四月", "五月",   "六月",
                             "七月", "八月", "九月", "十月", "十一月", "十二月"};
    QCOMPARE(month->text(), months.at(opensOn.month() - 1));
    auto *days = cal->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    QVERIFY(days);
    // Row 0 holds the day names, Monday first.
    const QString monday = days->model()->data(days->model()->index(0, 0)).toString();
    QVERIFY2(monday.contains(u'一'), qPrintable(monday));
    // The calendar lies wholly inside its popup, and the last row of days inside the calendar.
    QWidget *popup = cal->parentWidget();
    // Under the large fonts the popup must hold the whole calendar, and the last row of days must
    // end inside the viewport instead of being clipped.
    QVERIFY(popup->rect().contains(cal->geometry()));
    QVERIFY(cal->height() >= cal->sizeHint().height());
    const int last = days->model()->rowCount() - 1;
    QVERIFY(days->rowViewportPosition(last) + days->rowHeight(last) <= days->viewport()->height());
    // The popup is hidden by hand so it does not stay open after the case.
    popup->hide();
}

void EditorsTest::calendarPickWritesTheDay()
{
    DetailPanel f;
    QSignalSpy changed(f.birth, &DbDateEdit::editValueChanged);
    f.birth->setFocus();
    f.birth->showCalendar();
    QVERIFY(f.birth->isCalendarVisible());
    // Emitting clicked stands in for a mouse pick: it closes the popup, writes the day, shows it
    // as yyyy-MM-dd and emits editValueChanged once.
    Q_EMIT f.birth->calendar()->clicked(QDate(2011, 7, 8));
    QVERIFY(!f.birth->isCalendarVisible());
    QCOMPARE(f.value("FD_YDY_CSR").toDate(), QDate(2011, 7, 8));
    QCOMPARE(f.birth->text(), QStringLiteral("2011-07-08"));
    QCOMPARE(changed.count(), 1);
    f.ds->setRecNo(2);
    QVERIFY(f.birth->isNull());
    f.birth->showCalendar();
    // On a row with no date the popup opens on today instead of the last picked day.
    QCOMPARE(f.birth->calendar()->selectedDate(), QDate::currentDate());
    f.birth->calendar()->parentWidget()->hide();
}

void EditorsTest::focusFieldReachesEditors()
{
    DetailPanel f;
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    // focusField works from the dataset alone, finding the source and the editor bound to the
    // field; it fails once that editor is hidden, and for FN_ID, to which no editor here is bound.
    QVERIFY(DataSource::focusField(f.ds.get(), QStringLiteral("FD_YDY_CSR")));
    QCOMPARE(QApplication::focusWidget(), f.birth);
    f.birth->hide();
    QVERIFY(!f.source.focusField(QStringLiteral("FD_YDY_CSR")));
    QVERIFY(!f.source.focusField(QStringLiteral("FN_ID")));
}

void EditorsTest::cellPanelLaysOutMergedCells()
{
    CellPanel panel(QStringLiteral("ydyxx_ASGrid"), 6, 5);
    QLabel *label = panel.addLabel(QStringLiteral("b_L1"), QStringLiteral("注册号"), 0, 0);
    auto *edit = new QLineEdit;
    panel.addWidget(edit, 0, 1, 1, 2);
    auto *remark = new QLineEdit;
    panel.addWidget(remark, 4, 1, 1, 5);
    auto *check = new QCheckBox;
    panel.addWidget(check, 3, 1);
    // 606 = 6 × 101 and 205 = 5 × 41: each cell is 100 × 40 plus a one-pixel line, so column 1
    // starts at 101 and a two-column span is 100 + 1 + 100 = 201 wide.
    panel.resize(606, 205);
    panel.show();
    QCOMPARE(panel.columnWidth(), 100);
    QCOMPARE(panel.rowHeight(), 40);
    QCOMPARE(label->geometry(), QRect(0, 0, 100, 40));
    QCOMPARE(label->alignment(), Qt::AlignCenter);
    QCOMPARE(panel.cellRect(0, 1, 1, 2), QRect(101, 0, 201, 40));
    QVERIFY(panel.cellRect(0, 1, 1, 2).contains(edit->geometry()));
    QCOMPARE(edit->geometry().center().y(), panel.cellRect(0, 1).center().y());
    // widgetAt answers for every cell a span covers, so (0, 2) gives the edit spanning columns 1
    // and 2.
    QCOMPARE(panel.widgetAt(0, 2), edit);
    QCOMPARE(panel.widgetAt(4, 5), remark);
    // Every cell's content is centred.
    QCOMPARE(check->geometry().center(), panel.cellRect(3, 1).center());
    QCOMPARE(edit->geometry().center().x(), panel.cellRect(0, 1, 1, 2).center().x());
    QVERIFY(!panel.widgetAt(3, 0));
    // Removing a widget frees all the cells it covered and hides it.
    panel.removeWidget(edit);
    QVERIFY(!panel.widgetAt(0, 2));
    QVERIFY(edit->isHidden());
}

void EditorsTest::lookupComboMovesTheRow()
{
    auto levels = nameList(QStringLiteral("FC_CSJB_NAME"),
                           {QStringLiteral("甲组"), QStringLiteral("乙组"), QStringLiteral("无")});
    DataSource source(QStringLiteral("DataSource3"));
    source.setDataSet(levels.get());
    LookupComboBox combo(QStringLiteral("ydy_jb_ComboBox"));
    combo.setListSource(&source, QStringLiteral("FC_CSJB_NAME"));
    combo.show();
    // The list comes from the source's dataset and starts with no choice; picking entry 1 moves
    // that dataset to recNo 2, since records count from 1, and emits editValueChanged once.
    QCOMPARE(combo.count(), 3);
    QVERIFY(!combo.isEditable());
    QVERIFY(combo.currentText().isEmpty());
    QSignalSpy changed(&combo, &LookupComboBox::editValueChanged);
    combo.setCurrentIndex(1);
    Q_EMIT combo.activated(1);
    QCOMPARE(levels->recNo(), 2);
    QCOMPARE(changed.count(), 1);
    // clearChoice empties the text and counts as a change, the second emission.
    combo.clearChoice();
    QVERIFY(combo.currentText().isEmpty());
    QCOMPARE(changed.count(), 2);
    // The wheel can be made to leave it alone.
    combo.setCurrentIndex(0);
    Q_EMIT combo.activated(0);
    // With the wheel ignored, a wheel step changes neither the index nor the dataset row, which
    // stays on recNo 1.
    combo.setWheelIgnored(true);
    QWheelEvent wheel(QPointF(5, 5), combo.mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&combo, &wheel);
    QCOMPARE(combo.currentIndex(), 0);
    QCOMPARE(levels->recNo(), 1);
}

void EditorsTest::lookupComboFollowsTheList()
{
    auto units = nameList(QStringLiteral("FC_DW_MC"), {QStringLiteral("一中")});
    DataSource source;
    source.setDataSet(units.get());
    LookupComboBox combo(QStringLiteral("cj_dw_LKCB"));
    combo.setListSource(&source, QStringLiteral("FC_DW_MC"));
    combo.setCurrentIndex(0);
    // The combo follows its list: a row added by appendRowValues and one appended and posted both
    // show up, giving three entries.
    units->appendRowValues({QStringLiteral("二中")});
    units->append();
    units->field(QStringLiteral("FC_DW_MC")).setValue(QStringLiteral("无"));
    units->post();
    QCOMPARE(combo.count(), 3);
    QCOMPARE(combo.itemText(2), QStringLiteral("无"));
    QCOMPARE(combo.currentText(), QStringLiteral("一中")); // the choice stays while listed
    // Clearing the rows empties both the list and the choice, and a null dataset leaves the combo
    // empty.
    units->clearRows();
    QCOMPARE(combo.count(), 0);
    QVERIFY(combo.currentText().isEmpty());
    source.setDataSet(nullptr);
    QCOMPARE(combo.count(), 0);
}

void EditorsTest::choiceCombos_data()
{
    QTest::addColumn<bool>("editable");
    QTest::newRow("fixed list") << false;
    QTest::newRow("editable") << true;
}

void EditorsTest::choiceCombos()
{
    QFETCH(bool, editable);
    // For both kinds, setCurrentIndex and clearChoice each emit editValueChanged once.
    ChoiceComboBox combo(QStringLiteral("ydy_xb_ComboBox"), editable);
    combo.addItems({QStringLiteral("男"), QStringLiteral("女")});
    combo.clearChoice();
    combo.show();
    QCOMPARE(combo.isEditable(), editable);
    QVERIFY(combo.currentText().isEmpty());
    QSignalSpy changed(&combo, &ChoiceComboBox::editValueChanged);
    combo.setCurrentIndex(1);
    QCOMPARE(combo.currentText(), QStringLiteral("女"));
    QCOMPARE(changed.count(), 1);
    combo.clearChoice();
    QCOMPARE(changed.count(), 2);
    // Only the editable kind takes typed text, which becomes the current text and emits a third
    // change.
    if (editable) {
        combo.setFocus();
        typeText(&combo, QStringLiteral("x"));
        QCOMPARE(combo.currentText(), QStringLiteral("x"));
        QCOMPARE(changed.count(), 3);
    }
}

QTEST_MAIN(EditorsTest)
#include "tst_editors.moc"
