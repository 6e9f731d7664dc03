#pragma once

#include "gridcolumn.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace kvl {

// The link of an editor outside the grid to one field of its data source's current row: tells
// when the shown value must be read again and writes entered values through the validate hook.
class FieldLink : public QObject
{
    Q_OBJECT
public:
    explicit FieldLink(QObject *parent = nullptr);

    void bind(DataSource *source, const QString &field);
    DataSource *dataSource() const { return m_source; }
    QString fieldName() const { return m_field; }
    DataSet *dataSet() const;
    bool hasRow() const; // bound, the field exists and there is a current row

    QVariant value() const; // the current row's value, null when there is none
    void setValidator(EditValidator validator) { m_validator = std::move(validator); }
    // Writes an entered value to the current row (edit, store, post); false when refused or
    // when the dataset would not take it (a message then names the reason).
    bool write(const QVariant &value);

Q_SIGNALS:
    void valueChanged(); // current row, its value or the binding changed

private:
    void rebind();

    QPointer<DataSource> m_source;
    QString m_field;
    EditValidator m_validator;
    QList<QMetaObject::Connection> m_connections;
    QMetaObject::Connection m_sourceConnection;
    bool m_writing = false;
};

} // namespace kvl
