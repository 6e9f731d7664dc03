#pragma once

#include "gridcolumn.h"

#include <QDateEdit>

namespace kvl {

class DataSource;
class FieldLink;

// A date editor bound to one field of a data source's current row; an empty field shows blank.
// Delete or Backspace on the whole text empties the date. The date is written when the user
// presses Enter, picks a day in the calendar or leaves the editor.
class DbDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit DbDateEdit(const QString &name, QWidget *parent = nullptr);

    void bind(DataSource *source, const QString &field);
    DataSource *dataSource() const;
    QString fieldName() const;
    void setHelpKeyword(const QString &keyword) { m_helpKeyword = keyword; }
    QString helpKeyword() const;
    void setValidateHandler(EditValidator validator);

    bool isNull() const; // showing the empty date
    void setNull();
    bool commit();

Q_SIGNALS:
    void entered();
    void editValueChanged();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void reload();
    QVariant enteredValue() const;

    FieldLink *m_link;
    QString m_helpKeyword;
    QVariant m_shown;
};

} // namespace kvl
