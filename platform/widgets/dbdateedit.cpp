#include "dbdateedit.h"

#include "fieldlink.h"
#include "guardedcall.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace kvl {

namespace {
const QDate kNullDate(1899, 12, 30); // shown as blank: the field is empty
}

DbDateEdit::DbDateEdit(const QString &name, QWidget *parent)
    : QDateEdit(parent), m_link(new FieldLink(this))
{
    setObjectName(name);
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setMinimumDate(kNullDate);
    setSpecialValueText(QStringLiteral(" "));
    connect(m_link, &FieldLink::valueChanged, this, &DbDateEdit::reload);
    // A day picked in the calendar is the entered value.
    connect(this, &QDateEdit::editingFinished, this, &DbDateEdit::commit);
    reload();
}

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

bool DbDateEdit::isNull() const
{
    return date() == kNullDate;
}

void DbDateEdit::setNull()
{
    setDate(kNullDate);
}

QVariant DbDateEdit::enteredValue() const
{
    return isNull() ? QVariant() : QVariant(date());
}

void DbDateEdit::reload()
{
    const QVariant v = m_link->value();
    const QDate d = v.toDate();
    const QSignalBlocker block(this);
    setDate(d.isValid() ? d : kNullDate);
    m_shown = d.isValid() ? QVariant(d) : QVariant();
    setReadOnly(!m_link->hasRow());
}

bool DbDateEdit::commit()
{
    const QVariant entered = enteredValue();
    if (!m_link->hasRow() || entered == m_shown)
        return true;
    if (!m_link->write(entered))
        return false;
    runGuarded([this] { Q_EMIT editValueChanged(); });
    return true;
}

void DbDateEdit::focusInEvent(QFocusEvent *event)
{
    QDateEdit::focusInEvent(event);
    Q_EMIT entered();
}

void DbDateEdit::focusOutEvent(QFocusEvent *event)
{
    commit();
    QDateEdit::focusOutEvent(event);
}

void DbDateEdit::keyPressEvent(QKeyEvent *event)
{
    const bool wholeText = lineEdit()->selectedText() == lineEdit()->text();
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && wholeText) {
        setNull();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        commit();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

} // namespace kvl
