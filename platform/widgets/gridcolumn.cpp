/*
 * Keeps one grid column's settings and tells listeners when they change. Most setters for what a
 * view draws emit changed; the item-list edits emit itemsChanged; setMask, setCheckValues and
 * setLookup change state with no signal. Some setters also choose the editor kind, so the order of
 * calls matters: setChoices and setLookup always switch the editor, while setMask switches only a
 * Text editor.
 */
#include "gridcolumn.h"

#include "datasource.h"

namespace kvl {

GridColumn::GridColumn(const QString &name, QObject *parent) : QObject(parent)
{
    setObjectName(name);
}

void GridColumn::setCaption(const QString &caption)
{
    m_caption = caption;
    Q_EMIT changed();
}

void GridColumn::setFieldName(const QString &field)
{
    m_fieldName = field;
    Q_EMIT changed();
}

void GridColumn::setVisible(bool visible)
{
    // Only this setter skips an unchanged value; the other signalling setters emit on every call,
    // even when nothing changed.
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT changed();
}

void GridColumn::setWidth(int width)
{
    // The width is at least 1: setWidth(0) or setWidth(-5) stores 1.
    m_width = qMax(1, width);
    Q_EMIT changed();
}

void GridColumn::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    Q_EMIT changed();
}

void GridColumn::setBand(int band)
{
    m_band = band;
    Q_EMIT changed();
}

void GridColumn::setMask(const QString &mask)
{
    m_mask = mask;
    // Only a Text column becomes Mask. Any other kind keeps its editor, and a later setEditor
    // replaces the kind but keeps the mask.
    if (m_editor == Editor::Text)
        m_editor = Editor::Mask;
}

void GridColumn::setCheckValues(const QVariant &checked, const QVariant &unchecked)
{
    m_checked = checked;
    m_unchecked = unchecked;
}

void GridColumn::setItems(const QStringList &items)
{
    m_items = items;
    Q_EMIT itemsChanged();
}

void GridColumn::addItem(const QString &item)
{
    m_items.append(item);
    Q_EMIT itemsChanged();
}

void GridColumn::clearItems()
{
    m_items.clear();
    Q_EMIT itemsChanged();
}

void GridColumn::setChoices(const QList<Choice> &choices)
{
    m_choices = choices;
    m_editor = Editor::Choice;
    Q_EMIT changed();
}

QString GridColumn::captionOf(const QVariant &value) const
{
    if (value.isNull() || !value.isValid())
        return {};
    const QString text = value.toString().trimmed();
    // Matching is by text: the trimmed value is compared with each choice value's text, so a
    // stored " 1" and the integer 1 both find the choice whose value is 1. The first match wins.
    for (const Choice &c : m_choices) {
        if (c.value.toString() == text)
            return c.caption;
    }
    return value.toString();
}

void GridColumn::setLookup(DataSource *source, const QString &listField, const QString &keyField,
                           bool acceptTyping)
{
    m_lookupSource = source;
    m_lookupListField = listField;
    m_lookupKeyField = keyField;
    m_lookupTyping = acceptTyping;
    m_editor = Editor::LookupCombo;
}

QString GridColumn::lookupKeyField() const
{
    // An empty key field falls back to the list field, so the text shown is also the value
    // written.
    return m_lookupKeyField.isEmpty() ? m_lookupListField : m_lookupKeyField;
}

} // namespace kvl
