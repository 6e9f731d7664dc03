#pragma once

#include "gridcolumn.h"

#include <QDate>
#include <QLineEdit>
#include <QPointer>

class QCalendarWidget;
class QFrame;

namespace kvl {

class DataSource;
class FieldLink;

// A date editor bound to one field of a data source's current row; an empty field shows blank.
// A date is typed as yyyy-mm-dd (month and day may have one digit) or yyyymmdd, or picked in a
// calendar (the button at the right, Alt+Down or F4) that opens on the shown date, or on today
// when there is none, with Chinese month and day names. The date is written when the user
// presses Enter, picks a day or leaves the editor; a date that does not exist is refused with a
// message and stays in the editor for correction. Delete or Backspace on the whole text empties
// the date.
class DbDateEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DbDateEdit(const QString &name, QWidget *parent = nullptr);
    ~DbDateEdit() override;

    void bind(DataSource *source, const QString &field);
    DataSource *dataSource() const;
    QString fieldName() const;
    void setHelpKeyword(const QString &keyword) { m_helpKeyword = keyword; }
    QString helpKeyword() const;
    void setValidateHandler(EditValidator validator);

    // The date shown; invalid when the editor is empty or holds no date yet.
    QDate date() const;
    void setDate(const QDate &date);
    bool isNull() const; // showing the empty date
    void setNull();
    // Writes the shown date; false when it is refused (no such date, or the hook said no).
    bool commit();

    // The calendar, opened on the shown date (today when empty).
    void showCalendar();
    QCalendarWidget *calendar() const { return m_calendar; }
    bool isCalendarVisible() const;

    // Reads a typed date: yyyy-mm-dd, yyyy-m-d or yyyymmdd, blanks around it allowed.
    static QDate parse(const QString &text);

Q_SIGNALS:
    void entered();
    void editValueChanged();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void reload();
    void pick(const QDate &date);
    void fitCalendar();

    FieldLink *m_link;
    QString m_helpKeyword;
    QVariant m_shown;
    QFrame *m_popup;
    QCalendarWidget *m_calendar;
    bool m_refusing = false; // the refusal message is up: leaving for it is no second refusal
};

} // namespace kvl
