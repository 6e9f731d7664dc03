#pragma once

#include <QRegularExpression>
#include <QString>
#include <QValidator>

namespace kvl {

// An input mask as the forms write it, an extended regular expression with the habits of the
// desktop toolkit it comes from: blanks around the alternatives are layout, not characters; a "."
// outside brackets is the decimal point; "X+?" means an optional run of X. The whole text must
// match.
class EditMask
{
public:
    EditMask() = default;
    explicit EditMask(const QString &mask);

    bool isEmpty() const { return m_source.isEmpty(); }
    QString source() const { return m_source; }
    QString pattern() const { return m_regex.pattern(); } // the anchored regular expression
    bool isValid() const { return m_regex.isValid(); }

    bool accepts(const QString &text) const;       // the whole text matches
    bool acceptsPrefix(const QString &text) const; // may still become a match while typing

    static QString translate(const QString &mask);

private:
    QString m_source;
    QRegularExpression m_regex;
};

// Typing under a mask: an empty text or a whole match is acceptable, a text that may still
// become one is intermediate, anything else is refused.
class EditMaskValidator final : public QValidator
{
    Q_OBJECT
public:
    EditMaskValidator(const EditMask &mask, QObject *parent);
    State validate(QString &input, int &) const override;

private:
    EditMask m_mask;
};

} // namespace kvl
