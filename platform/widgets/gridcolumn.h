#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace kvl {

// One column of a data grid: the field it shows, how, and (for drop-down lists) its choices.
// Services fill the choice list in place (AddGrigComb); the grid reads it when it edits.
class GridColumn : public QObject
{
    Q_OBJECT
public:
    enum class Editor
    {
        Text,
        Mask,
        CheckBox,
        ComboList,
        LookupCombo,
        Date
    };

    explicit GridColumn(const QString &name, QObject *parent = nullptr);

    QString name() const { return objectName(); }
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption) { m_caption = caption; }
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString &field) { m_fieldName = field; }
    Editor editor() const { return m_editor; }
    void setEditor(Editor editor) { m_editor = editor; }

    // Choices of a drop-down list column.
    QStringList items() const { return m_items; }
    void setItems(const QStringList &items);
    void addItem(const QString &item);
    void clearItems();

Q_SIGNALS:
    void itemsChanged();

private:
    QString m_caption;
    QString m_fieldName;
    Editor m_editor = Editor::Text;
    QStringList m_items;
};

} // namespace kvl
