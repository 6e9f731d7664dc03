/*
 * Keeps a check box in step with one field of a data source's current row through a FieldLink.
 * Every valueChanged from the link re-reads the field. A click writes the opposite value through
 * the link instead of toggling the box itself, so the box shows what the row holds once the link
 * reports the write.
 */
#include "dbcheckbox.h"

#include "fieldlink.h"
#include "guardedcall.h"

namespace kvl {

DbCheckBox::DbCheckBox(const QString &name, const QString &text, QWidget *parent)
    : QCheckBox(text, parent), m_link(new FieldLink(this))
{
    setObjectName(name);
    connect(m_link, &FieldLink::valueChanged, this, &DbCheckBox::reload);
    reload();
}

void DbCheckBox::bind(DataSource *source, const QString &field)
{
    m_link->bind(source, field);
}

DataSource *DbCheckBox::dataSource() const
{
    return m_link->dataSource();
}

QString DbCheckBox::fieldName() const
{
    return m_link->fieldName();
}

void DbCheckBox::setCheckValues(const QVariant &checked, const QVariant &unchecked)
{
    m_checked = checked;
    m_unchecked = unchecked;
    reload();
}

QString DbCheckBox::helpKeyword() const
{
    return m_helpKeyword.isEmpty() ? fieldName() : m_helpKeyword;
}

void DbCheckBox::setValidateHandler(EditValidator validator)
{
    m_link->setValidator(std::move(validator));
}

void DbCheckBox::reload()
{
    // Blocks the box's own toggled and stateChanged signals, so showing the stored value is never
    // mistaken for a user edit.
    const QSignalBlocker block(this);
    // Compared as trimmed text: a stored 1 or " 1" matches the default checked value 1, and
    // anything else, null included, shows unchecked.
    setChecked(m_link->value().toString().trimmed() == m_checked.toString());
    // The box is usable only while the link has a current row with the field.
    setEnabled(m_link->hasRow());
}

void DbCheckBox::focusInEvent(QFocusEvent *event)
{
    QCheckBox::focusInEvent(event);
    Q_EMIT entered();
}

void DbCheckBox::nextCheckState()
{
    // The click is an entered value: it shows only when the row took it.
    if (m_link->write(isChecked() ? m_unchecked : m_checked))
        runGuarded([this] { Q_EMIT editValueChanged(); });
}

} // namespace kvl
