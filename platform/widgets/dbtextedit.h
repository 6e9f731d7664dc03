#pragma once

#include "editmask.h"
#include "gridcolumn.h"

#include <QLineEdit>

namespace kvl {

class DataSource;
class FieldLink;

// A text box bound to one field of a data source's current row, with an optional input mask.
// The entered text is written when the user presses Enter or leaves the box, after the validate
// hook accepted it; a text the mask does not accept is refused and the stored value shown again,
// or, with a refusal text, refused with a message and kept for correction.
class DbTextEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DbTextEdit(const QString &name, QWidget *parent = nullptr);

    void bind(DataSource *source, const QString &field);
    DataSource *dataSource() const;
    QString fieldName() const;

    void setMask(const QString &mask);
    EditMask mask() const { return m_mask; }
    // A text the mask does not accept is refused in the warning box as "“<text>”" followed by
    // `refusal`, and stays for correction. Typing is then not held back by the mask, so no
    // typed character is dropped unseen (a number editor shows what was typed, not a part).
    void setMaskRefusal(const QString &refusal);
    // The field this editor stands for, as the forms' shared handlers read it.
    void setHelpKeyword(const QString &keyword) { m_helpKeyword = keyword; }
    QString helpKeyword() const;
    void setValidateHandler(EditValidator validator);

    bool commit(); // writes the text now; false when refused

Q_SIGNALS:
    void entered();          // the user entered the editor (input focus)
    void editValueChanged(); // an accepted value was written

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void reload();
    void applyMask();

    FieldLink *m_link;
    EditMask m_mask;
    QString m_helpKeyword;
    QString m_shown; // the text last read from the row
    QString m_refusal;
    bool m_refusing = false;     // the refusal message is up: leaving for it is no second refusal
    bool m_refusedAloud = false; // the last commit refused the text with a message
};

} // namespace kvl
