/*
 * A QComboBox that emits editValueChanged only when its text really changes and emits entered on
 * focus in, and that can pass wheel events on.
 */
#include "choicecombobox.h"

#include "guardedcall.h"

#include <QLineEdit>
#include <QWheelEvent>

namespace kvl {

ChoiceComboBox::ChoiceComboBox(const QString &name, bool editable, QWidget *parent)
    : QComboBox(parent)
{
    setObjectName(name);
    setEditable(editable);
    // Typed text is never added as an item.
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        // Repeats of the same text emit nothing.
        if (text == m_lastText)
            return;
        m_lastText = text;
        runGuarded([this] { Q_EMIT editValueChanged(); });
    });
}

void ChoiceComboBox::clearChoice()
{
    setCurrentIndex(-1);
    if (isEditable())
        setEditText(QString());
}

void ChoiceComboBox::wheelEvent(QWheelEvent *event)
{
    if (m_wheelIgnored) {
        // Ignoring passes the wheel event to the parent widget.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void ChoiceComboBox::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    Q_EMIT entered();
}

} // namespace kvl
