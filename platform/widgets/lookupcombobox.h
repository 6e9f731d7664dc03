#pragma once

#include "datasource.h"

#include <QComboBox>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>

namespace kvl {

// A lookup combo box over one field of a data source's rows: no header, no typing; choosing an
// entry makes that row the dataset's current row. The list follows the dataset's rows.
class LookupComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit LookupComboBox(const QString &name, QWidget *parent = nullptr);

    void setListSource(DataSource *source, const QString &listField);
    DataSource *listSource() const { return m_source; }
    QString listField() const { return m_field; }

    // Fields shown beside the list field in the drop-down, which then is a table without header.
    void setExtraListFields(const QStringList &fields);
    QStringList extraListFields() const { return m_extraFields; }

    void clearChoice(); // empty text, nothing chosen
    void setWheelIgnored(bool ignored) { m_wheelIgnored = ignored; }
    bool wheelIgnored() const { return m_wheelIgnored; }

Q_SIGNALS:
    void editValueChanged(); // the shown value changed (chosen, cleared or set by code)
    void entered();          // the user entered the box

protected:
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void reloadItems();
    void rebind();
    void onChosen(int index);

    QPointer<DataSource> m_source;
    QString m_field;
    QStringList m_extraFields;
    QList<QMetaObject::Connection> m_connections;
    QMetaObject::Connection m_sourceConnection;
    bool m_wheelIgnored = false;
    bool m_reloading = false;
    QString m_lastText;
};

} // namespace kvl
