#include "commatext.h"

namespace kvl {

namespace {

bool isBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

// A quoted item from the quote at `pos`; an unclosed quote runs to the end.
QString quotedItem(const QString &text, qsizetype &pos)
{
    QString item;
    ++pos;
    while (pos < text.size() && text[pos] != QChar(0)) {
        if (text[pos] == u'"') {
            if (pos + 1 < text.size() && text[pos + 1] == u'"') {
                item += u'"';
                pos += 2;
                continue;
            }
            ++pos;
            break;
        }
        item += text[pos++];
    }
    return item;
}

} // namespace

QStringList splitCommaText(const QString &text)
{
    QStringList items;
    // A NUL ends the text, as it ends a zero-terminated one.
    const qsizetype nul = text.indexOf(QChar(0));
    const qsizetype end = nul < 0 ? text.size() : nul;
    auto at = [&](qsizetype i) { return i < end ? text[i] : QChar(0); };

    qsizetype pos = 0;
    while (isBlank(at(pos)))
        ++pos;
    while (pos < end) {
        if (at(pos) == u'"') {
            items.append(quotedItem(text.left(end), pos));
        } else {
            const qsizetype start = pos;
            while (pos < end && text[pos].unicode() > 32 && text[pos] != u',')
                ++pos;
            items.append(text.mid(start, pos - start));
        }
        while (isBlank(at(pos)))
            ++pos;
        if (at(pos) == u',') {
            if (pos + 1 >= end)
                items.append(QString());
            do
                ++pos;
            while (isBlank(at(pos)));
        }
    }
    return items;
}

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

std::optional<QString> memoElement(const QString &memo, const QString &letter)
{
    // Compared with the item's first character, so a longer `letter` never matches.
    const QStringList items = splitCommaText(memo);
    for (const QString &item : items) {
        if (item.left(1) == letter)
            return item.mid(1);
    }
    return std::nullopt;
}

} // namespace kvl
