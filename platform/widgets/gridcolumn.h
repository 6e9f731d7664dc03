#pragma once

#include "datasource.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace kvl {

// Seen before an entered value is written: the field's value as stored and the value entered.
// Returning false refuses the value: it never reaches the row and nothing further is shown
// (the hook shows its own message). The hook may rewrite newValue.
using EditValidator = std::function<bool(const QVariant &oldValue, QVariant &newValue)>;

// One column of a data grid view: the field it shows, how, and how it is edited.
// Services fill the choice list in place (AddGrigComb); the grid reads it when it edits.
class GridColumn : public QObject
{
    Q_OBJECT
public:
    enum class Editor
    {
        Text,
        Mask,        // text checked against a regular expression (mask())
        CheckBox,    // checkedValue()/uncheckedValue(); empty shows unchecked
        ComboList,   // drop-down of items(); typing allowed when comboEditable()
        Choice,      // fixed captions standing for stored values ("是" = 1, "否" = 0)
        LookupCombo, // drop-down over one field of another dataset
        Date
    };

    struct Choice
    {
        QString caption;
        QVariant value;
    };

    explicit GridColumn(const QString &name, QObject *parent = nullptr);

    QString name() const { return objectName(); }
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString &field);
    Editor editor() const { return m_editor; }
    void setEditor(Editor editor) { m_editor = editor; }

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    int width() const { return m_width; } // pixels; a share of the width when the view fills it
    void setWidth(int width);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // The band of a banded view the column sits under (GridView::addBand), -1 for none.
    int band() const { return m_band; }
    void setBand(int band);

    // Editor::Mask: the mask as the forms write it; see EditMask for how it is read.
    QString mask() const { return m_mask; }
    void setMask(const QString &mask);

    // Text, Mask and typed drop-down editors: the most characters they take, 0 for no limit.
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int length) { m_maxLength = length; }

    // Editor::CheckBox: the stored values; 1 and 0 unless set.
    QVariant checkedValue() const { return m_checked; }
    QVariant uncheckedValue() const { return m_unchecked; }
    void setCheckValues(const QVariant &checked, const QVariant &unchecked);

    // Choices of a drop-down list column (Editor::ComboList).
    QStringList items() const { return m_items; }
    void setItems(const QStringList &items);
    void addItem(const QString &item);
    void clearItems();
    bool comboEditable() const { return m_comboEditable; }
    void setComboEditable(bool editable) { m_comboEditable = editable; }

    // Editor::Choice: caption shown for each stored value.
    QList<Choice> choices() const { return m_choices; }
    void setChoices(const QList<Choice> &choices);
    QString captionOf(const QVariant &value) const; // the value's text when no choice matches

    // Editor::LookupCombo: the list shows listField of the source's rows and writes keyField
    // (listField when empty); acceptTyping lets the user type a text that is not listed.
    void setLookup(DataSource *source, const QString &listField, const QString &keyField = {},
                   bool acceptTyping = false);
    DataSource *lookupSource() const { return m_lookupSource; }
    QString lookupListField() const { return m_lookupListField; }
    QString lookupKeyField() const;
    bool lookupAcceptsTyping() const { return m_lookupTyping; }

    // The mouse wheel leaves the cell's editor alone.
    bool wheelIgnored() const { return m_wheelIgnored; }
    void setWheelIgnored(bool ignored) { m_wheelIgnored = ignored; }

    // Validate hook: called before an entered value is written (see EditValidator).
    void setValidator(EditValidator validator) { m_validator = std::move(validator); }
    const EditValidator &validator() const { return m_validator; }

Q_SIGNALS:
    void itemsChanged();
    void changed(); // caption, visibility, width, alignment, band or field
    // After an accepted value has been written to the row.
    void editValueChanged();
    // A drop-down editor's list has closed, before its value is validated.
    void closeUp();

private:
    QString m_caption;
    QString m_fieldName;
    Editor m_editor = Editor::Text;
    bool m_visible = true;
    int m_width = 80;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_readOnly = false;
    int m_band = -1;
    QString m_mask;
    int m_maxLength = 0;
    QVariant m_checked = 1;
    QVariant m_unchecked = 0;
    QStringList m_items;
    bool m_comboEditable = true;
    QList<Choice> m_choices;
    QPointer<DataSource> m_lookupSource;
    QString m_lookupListField;
    QString m_lookupKeyField;
    bool m_lookupTyping = false;
    bool m_wheelIgnored = false;
    EditValidator m_validator;
};

} // namespace kvl
