/*
 * Edits a text field through a FieldLink. It shows the row's value as GridModel::displayText gives
 * it and keeps that text in m_shown, so commit writes only a changed text. applyMask chooses how a
 * mask acts. Without a refusal text, an EditMaskValidator holds back typing, and commit puts the
 * stored value back for an unfinished text. With a refusal text, typing is free and commit refuses
 * a non-matching text with a warning, after which focusOutEvent hands the focus back to the
 * editor.
 */
#include "dbtextedit.h"

#include "dialogs.h"
#include "fieldlink.h"
#include "gridmodel.h"
#include "guardedcall.h"

#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace kvl {

DbTextEdit::DbTextEdit(const QString &name, QWidget *parent)
    : QLineEdit(parent), m_link(new FieldLink(this))
{
    setObjectName(name);
    connect(m_link, &FieldLink::valueChanged, this, &DbTextEdit::reload);
    reload();
}

void DbTextEdit::bind(DataSource *source, const QString &field)
{
    m_link->bind(source, field);
}

DataSource *DbTextEdit::dataSource() const
{
    return m_link->dataSource();
}

QString DbTextEdit::fieldName() const
{
    return m_link->fieldName();
}

void DbTextEdit::setMask(const QString &mask)
{
    m_mask = EditMask(mask);
    applyMask();
}

void DbTextEdit::setMaskRefusal(const QString &refusal)
{
    m_refusal = refusal;
    applyMask();
}

void DbTextEdit::applyMask()
{
    // Example: mask "[0-9]+" with no refusal installs the validator; giving a refusal text, or an
    // empty mask, removes it.
    const bool guardTyping = !m_mask.isEmpty() && m_refusal.isEmpty();
    setValidator(guardTyping ? new EditMaskValidator(m_mask, this) : nullptr);
}

QString DbTextEdit::helpKeyword() const
{
    return m_helpKeyword.isEmpty() ? fieldName() : m_helpKeyword;
}

void DbTextEdit::setValidateHandler(EditValidator validator)
{
    m_link->setValidator(std::move(validator));
}

void DbTextEdit::reload()
{
    m_shown = GridModel::displayText(m_link->value());
    setText(m_shown);
    setReadOnly(!m_link->hasRow());
}

bool DbTextEdit::commit()
{
    // An unchanged text needs no write and skips the mask check as well.
    if (!m_link->hasRow() || text() == m_shown)
        return true;
    // An empty text always passes, so the field can be cleared; FieldLink stores it as null for
    // fields that are not text.
    if (!m_mask.accepts(text()) && !text().isEmpty()) {
        if (m_refusal.isEmpty()) {
            reload(); // an unfinished masked text never reaches the row
            return false;
        }
        // Refused out loud; the text stays for the user to mend.
        const QPointer<DbTextEdit> self(this); // the box's event loop may take the form away
        m_refusing = true;
        Dialogs::instance().message(QStringLiteral("提示"),
                                    QStringLiteral("“") + text().trimmed() + QStringLiteral("”") +
                                        m_refusal,
                                    Dialogs::Icon::Warning);
        // If the editor was destroyed while the box was up, no member may be touched.
        if (!self)
            return false;
        m_refusing = false;
        m_refusedAloud = true;
        selectAll();
        return false;
    }
    // A refused write makes the link emit valueChanged, and reload puts the stored text back.
    if (!m_link->write(text()))
        return false;
    runGuarded([this] { Q_EMIT editValueChanged(); });
    return true;
}

void DbTextEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    Q_EMIT entered();
}

void DbTextEdit::focusOutEvent(QFocusEvent *event)
{
    // Reset on each leave, so only a refusal from this commit brings the focus back.
    m_refusedAloud = false;
    if (!m_refusing)
        commit();
    QLineEdit::focusOutEvent(event);
    if (!m_refusedAloud)
        return;
    // The keyboard goes back to the refused text once the focus change is done, so what is
    // typed next mends it instead of landing in the next editor unchecked.
    QTimer::singleShot(0, this, [this] {
        // By the time the timer fires, the editor may be hidden, disabled or without a row, and
        // then it does not take the focus back.
        if (!isVisible() || !isEnabled() || !m_link->hasRow())
            return;
        setFocus(Qt::OtherFocusReason);
        selectAll();
    });
}

void DbTextEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        commit();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        reload();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace kvl
