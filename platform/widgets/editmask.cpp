/*
 * Turns a form's mask into an anchored QRegularExpression once, in the constructor, by way of
 * translate. It then answers whole-text matches for commits and partial matches for
 * EditMaskValidator while the user types.
 */
#include "editmask.h"

namespace kvl {

EditMask::EditMask(const QString &mask)
    : m_source(mask), m_regex(QStringLiteral("^(?:%1)$").arg(translate(mask)))
{}

QString EditMask::translate(const QString &mask)
{
    QString out;
    bool inBracket = false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == u'\\' && i + 1 < mask.size()) {
            out += c;
            out += mask.at(++i);
            continue;
        }
        if (inBracket) {
            out += c;
            if (c == u']')
                inBracket = false;
            continue;
        }
        // Example: "[0-9]+ . [0-9]+?" translates to "[0-9]+\.[0-9]*"; blanks inside brackets are
        // kept.
        if (c == u' ')
            continue;
        if (c == u'[') {
            inBracket = true;
            out += c;
        } else if (c == u'.') {
            out += QStringLiteral("\\.");
        } else if ((c == u'+' || c == u'*') && i + 1 < mask.size() && mask.at(i + 1) == u'?') {
            // The toolkit reads "X+?" as "(X+)?", an optional run, not as a lazy quantifier.
            out += u'*';
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

bool EditMask::accepts(const QString &text) const
{
    // An empty mask accepts any text.
    if (m_source.isEmpty())
        return true;
    return m_regex.match(text).hasMatch();
}

bool EditMask::acceptsPrefix(const QString &text) const
{
    if (m_source.isEmpty() || text.isEmpty())
        return true;
    // With ^(?:[0-9]+\.[0-9]*)$, "12" is a partial match and may still grow into one, while "12a"
    // is neither.
    const QRegularExpressionMatch m =
        m_regex.match(text, 0, QRegularExpression::PartialPreferCompleteMatch);
    return m.hasMatch() || m.hasPartialMatch();
}

EditMaskValidator::EditMaskValidator(const EditMask &mask, QObject *parent)
    : QValidator(parent), m_mask(mask)
{}

QValidator::State EditMaskValidator::validate(QString &input, int &) const
{
    // Empty input is acceptable so that the user can clear the editor.
    if (input.isEmpty() || m_mask.accepts(input))
        return Acceptable;
    return m_mask.acceptsPrefix(input) ? Intermediate : Invalid;
}

} // namespace kvl
