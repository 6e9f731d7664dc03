/*
 * Edits a date field through a FieldLink. reload shows the row's date as yyyy-MM-dd and remembers
 * it in m_shown. commit parses the text, refuses a date that does not exist with a warning, and
 * writes only a date that differs from m_shown. Enter, a day picked in the popup calendar and
 * leaving the editor all end in commit, while Escape calls reload instead. The calendar lives in a
 * Qt::Popup frame owned by the editor, and focus moves to and from it with PopupFocusReason, which
 * the focus handlers skip so opening it neither commits nor signals entered.
 */
#include "dbdateedit.h"

#include "dialogs.h"
#include "fieldlink.h"
#include "guardedcall.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace kvl {

namespace {

// Used both to show the row's date and to normalise a typed one, so "2010-5-1" reads "2010-05-01"
// after commit.
const QString DateFormat = QStringLiteral("yyyy-MM-dd");

// The program speaks Chinese throughout, its calendar too.
QLocale chineseLocale()
{
    return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
}

// A small calendar sheet for the button at the editor's right.
QIcon calendarIcon(const QPalette &palette)
{
    // Drawn in the palette's text and highlight colours so the icon follows the skin; the 3 by 2
    // grid of 2-pixel dots at x 3, 7, 11 and y 8, 11 stands for the days.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(palette.color(QPalette::Text));
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, palette.color(QPalette::Highlight));
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.fillRect(3 + col * 4, 8 + row * 3, 2, 2, palette.color(QPalette::Text));
    return QIcon(pm);
}

} // namespace

DbDateEdit::DbDateEdit(const QString &name, QWidget *parent)
    : QLineEdit(parent), m_link(new FieldLink(this)), m_popup(new QFrame(this, Qt::Popup)),
      m_calendar(new QCalendarWidget(m_popup))
{
    setObjectName(name);
    setPlaceholderText(QStringLiteral("年-月-日"));
    // Digits and dashes only; whether the date exists is checked when it is written.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(
            QStringLiteral("\\s*[0-9]{0,4}(-[0-9]{0,2}(-[0-9]{0,2})?|[0-9]{0,4})\\s*")),
        this));
    QAction *open = addAction(calendarIcon(palette()), QLineEdit::TrailingPosition);
    open->setObjectName(QStringLiteral("calendarButton"));
    open->setToolTip(QStringLiteral("日历"));
    connect(open, &QAction::triggered, this, &DbDateEdit::showCalendar);

    m_popup->setObjectName(QStringLiteral("calendarPopup"));
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_calendar);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setLocale(chineseLocale());
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setGridVisible(true);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Both signals pick, so a mouse click as well as activation from the keyboard writes the date.
    connect(m_calendar, &QCalendarWidget::clicked, this, &DbDateEdit::pick);
    connect(m_calendar, &QCalendarWidget::activated, this, &DbDateEdit::pick);

    connect(m_link, &FieldLink::valueChanged, this, &DbDateEdit::reload);
    // Before bind the link has no row, so the editor starts empty and read-only.
    reload();
}

DbDateEdit::~DbDateEdit() = default;

void DbDateEdit::bind(DataSource *source, const QString &field)
{
    m_link->bind(source, field);
}

DataSource *DbDateEdit::dataSource() const
{
    return m_link->dataSource();
}

QString DbDateEdit::fieldName() const
{
    return m_link->fieldName();
}

QString DbDateEdit::helpKeyword() const
{
    return m_helpKeyword.isEmpty() ? fieldName() : m_helpKeyword;
}

void DbDateEdit::setValidateHandler(EditValidator validator)
{
    m_link->setValidator(std::move(validator));
}

QDate DbDateEdit::parse(const QString &text)
{
    // Month and day may have one or two digits here, while the compact form needs exactly eight
    // digits: "2010-5-1" and "20100501" both give 1 May 2010, but "2010-02-30" matches and still
    // yields an invalid QDate, which commit refuses.
    static const QRegularExpression dashed(
        QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$"));
    static const QRegularExpression compact(QStringLiteral("^([0-9]{4})([0-9]{2})([0-9]{2})$"));
    const QString t = text.trimmed();
    QRegularExpressionMatch m = dashed.match(t);
    if (!m.hasMatch())
        m = compact.match(t);
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

QDate DbDateEdit::date() const
{
    return parse(text());
}

void DbDateEdit::setDate(const QDate &date)
{
    // An invalid date empties the text, so setDate(QDate()) shows the empty date.
    setText(date.isValid() ? date.toString(DateFormat) : QString());
}

bool DbDateEdit::isNull() const
{
    return text().trimmed().isEmpty();
}

void DbDateEdit::setNull()
{
    clear();
}

void DbDateEdit::reload()
{
    const QDate d = m_link->value().toDate();
    // A null QVariant for an empty field makes an untouched empty editor compare equal to its null
    // entry in commit, so nothing is written.
    m_shown = d.isValid() ? QVariant(d) : QVariant();
    setDate(d);
    setReadOnly(!m_link->hasRow());
}

bool DbDateEdit::commit()
{
    // With no row there is nothing to write; reporting success lets the focus move on.
    if (!m_link->hasRow())
        return true;
    QVariant entered;
    if (!isNull()) {
        const QDate d = date();
        if (!d.isValid()) {
            // Refused out loud; the text stays for the user to mend.
            const QString typed = text().trimmed();
            // The message box takes the focus and so calls focusOutEvent; the flag keeps that call
            // from running commit again while the box is up.
            m_refusing = true;
            Dialogs::instance().message(
                QStringLiteral("提示"),
                QStringLiteral("“") + typed +
                    QStringLiteral("”不是正确的日期，请按“年-月-日”输入，例如 2010-05-01 或 "
                                   "20100501。"),
                Dialogs::Icon::Warning);
            m_refusing = false;
            selectAll();
            return false;
        }
        entered = d;
        // Rewritten before the comparison below, so a date typed as 20100501 is shown as
        // 2010-05-01.
        setDate(d); // shown in the one form, however it was typed
    }
    // Example: the row holds 2010-05-01 and the user types 2010-5-1; both give the same QDate, so
    // nothing is written and editValueChanged is not sent.
    if (entered == m_shown)
        return true;
    // On refusal the link still emits valueChanged, which reloads the row's value over the typed
    // text.
    if (!m_link->write(entered))
        return false;
    runGuarded([this] { Q_EMIT editValueChanged(); });
    return true;
}

void DbDateEdit::showCalendar()
{
    // Read-only means the link has no row, so there is no date to pick.
    if (isReadOnly() || !isEnabled())
        return;
    const QDate shown = date();
    const QDate start = shown.isValid() ? shown : QDate::currentDate();
    m_calendar->setSelectedDate(start);
    m_calendar->setCurrentPage(start.year(), start.month());
    fitCalendar();
    m_popup->adjustSize();
    // Placed just below the editor; if it would pass the bottom of the screen's free area it goes
    // above the editor's top. x is clamped so the right edge stays on screen but never past the
    // left edge: with an area from 0 to 1919 and a popup 300 wide, x 1800 becomes 1619.
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        if (at.y() + m_popup->height() > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - m_popup->width())));
    }
    m_popup->move(at);
    m_popup->show();
    // PopupFocusReason makes focusOutEvent skip commit while the calendar is open.
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void DbDateEdit::fitCalendar()
{
    // The skin's fonts and header padding are known only once polished; the calendar's own
    // size hint ignores the least height of its rows, which would cut the last one off.
    m_calendar->ensurePolished();
    QSize need = m_calendar->sizeHint();
    auto *days = m_calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    auto *bar = m_calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar"));
    // The day table and navigation bar are looked up by object name; if the table is not found,
    // the calendar's own size hint is used alone.
    if (days && days->model()) {
        days->ensurePolished();
        const int frame = 2 * days->frameWidth();
        const int rows = days->model()->rowCount();
        const int columns = days->model()->columnCount();
        // Each row is at least the header's least section size, or the font height plus 4 pixels;
        // each column is as wide as a sample day name plus 6.
        const int rowHeight = std::max(days->verticalHeader()->minimumSectionSize(),
                                       days->fontMetrics().height() + 4);
        const int columnWidth =
            std::max(days->horizontalHeader()->minimumSectionSize(),
                     days->fontMetrics().horizontalAdvance(QStringLiteral("周三")) + 6);
        const int barHeight = bar ? bar->sizeHint().height() : 0;
        // expandedTo keeps the larger of hint and computed size in each direction: for example 7
        // columns of 40 pixels plus a 2-pixel frame need 282 pixels of width.
        need = need.expandedTo(
            QSize(columns * columnWidth + frame, barHeight + rows * rowHeight + frame));
    }
    m_calendar->setMinimumSize(need);
}

bool DbDateEdit::isCalendarVisible() const
{
    return m_popup->isVisible();
}

void DbDateEdit::pick(const QDate &date)
{
    // The popup is hidden first, and focus returns with PopupFocusReason so focusInEvent does not
    // emit entered; because that return is no leaving, commit is called here.
    m_popup->hide();
    setDate(date);
    setFocus(Qt::PopupFocusReason);
    commit();
}

void DbDateEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Only a focus coming from outside counts as entering, not the return from the calendar.
    if (event->reason() != Qt::PopupFocusReason)
        Q_EMIT entered();
}

void DbDateEdit::focusOutEvent(QFocusEvent *event)
{
    // The calendar taking the focus, or the refusal box, is no leaving.
    if (event->reason() != Qt::PopupFocusReason && !m_refusing)
        commit();
    QLineEdit::focusOutEvent(event);
}

void DbDateEdit::keyPressEvent(QKeyEvent *event)
{
    // An empty editor also counts as wholly selected, where setNull simply does nothing.
    const bool wholeText = selectedText() == text();
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && wholeText) {
        // Only clears the text; the null value reaches the row on Enter or on leaving, through
        // commit.
        setNull();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        commit();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Escape drops the typed text and shows the row's value again without writing.
        reload();
        return;
    }
    if (event->key() == Qt::Key_F4 ||
        (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        return;
    }
    // Other keys go to the line edit, whose validator lets through only digits, dashes and blanks.
    QLineEdit::keyPressEvent(event);
}

} // namespace kvl
