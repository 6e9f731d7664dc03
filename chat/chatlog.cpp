/*
 * Keeps the memo's log within its bounds. Each text appended becomes one entry that records how
 * many lines and characters it added. The oldest entries are then cut from the top of the document
 * until both limits hold again. The entry list and the character total have to stay in step with
 * the memo's contents for the block count to cut at the right place.
 */
#include "chatlog.h"

#include "chatdatagram.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

namespace kvl::chat {

void ChatLog::append(const QStringList &texts)
{
    QStringList shown;
    for (const QString &text : texts) {
        if (text.isEmpty())
            continue;
        shown << logText(text);
        // A text of n line breaks fills n + 1 memo lines. The count is taken after logText, so
        // every CR form is already a plain '\n'.
        m_entries.append({int(shown.last().count(QLatin1Char('\n'))) + 1, shown.last().size()});
        m_characters += shown.last().size();
    }
    if (shown.isEmpty())
        return;
    // One paragraph per line, as one appendPlainText per message would give.
    m_memo->appendPlainText(shown.join(QLatin1Char('\n')));
    // One walk over the oldest entries finds both what to drop and the lines they fill.
    qsizetype drop = 0;
    int blocks = 0;
    // At least one entry always stays, even when it alone exceeds MaxCharacters. For example, with
    // 5001 entries one is dropped.
    while (m_entries.size() - drop > 1 &&
           (m_entries.size() - drop > MaxEntries || m_characters > MaxCharacters)) {
        m_characters -= m_entries.at(drop).characters;
        blocks += m_entries.at(drop).blocks;
        ++drop;
    }
    dropOldest(drop, blocks);
}

void ChatLog::dropOldest(qsizetype count, int blocks)
{
    if (count <= 0)
        return;
    m_entries.remove(0, count);
    QTextCursor cursor(m_memo->document());
    cursor.movePosition(QTextCursor::Start);
    // The block numbered `blocks` is the first line of the oldest kept entry; the selection runs
    // from the start up to it.
    const QTextBlock first = m_memo->document()->findBlockByNumber(blocks);
    cursor.setPosition(first.isValid() ? first.position()
                                       : m_memo->document()->characterCount() - 1,
                       QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void ChatLog::clear()
{
    m_memo->clear();
    m_entries.clear();
    m_characters = 0;
}

} // namespace kvl::chat
