#pragma once

#include "gridcolumn.h"

#include <QCheckBox>

namespace kvl {

class DataSource;
class FieldLink;

// A check box bound to a 1/0 field of a data source's current row: checked writes 1, unchecked
// 0 (or the values set); an empty field shows unchecked.
class DbCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit DbCheckBox(const QString &name, const QString &text = {}, QWidget *parent = nullptr);

    void bind(DataSource *source, const QString &field);
    DataSource *dataSource() const;
    QString fieldName() const;
    void setCheckValues(const QVariant &checked, const QVariant &unchecked);
    void setHelpKeyword(const QString &keyword) { m_helpKeyword = keyword; }
    QString helpKeyword() const;
    void setValidateHandler(EditValidator validator);

Q_SIGNALS:
    void entered();
    void editValueChanged();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void nextCheckState() override;

private:
    void reload();

    FieldLink *m_link;
    QString m_helpKeyword;
    QVariant m_checked = 1;
    QVariant m_unchecked = 0;
};

} // namespace kvl
