/*
 * Compiles a text filter expression over a list of field definitions into a tree of nodes, then
 * evaluates that tree column by column over stored rows. Parser tokenizes the whole text first,
 * then builds the tree by recursive descent: OR over AND over NOT, parentheses and comparisons.
 * Each comparison becomes a node specialised for the field's type and the literal's kind. At run
 * time FilterProgram::evaluate walks the rows in blocks of at most blockSize, and each node writes
 * one 0 or 1 byte per row into the caller's buffer, combining its children's buffers as it goes.
 * Syntax and type mismatches surface as DataSetError while compiling.
 */
#include "filterexpr.h"

#include "fieldvalue.h"

#include <array>
#include <cmath>

namespace kvl::detail {

namespace {

// Rows handled per eval call. AndOrNode's scratch buffer has this size, so no node may be asked
// for more rows than this.
constexpr qsizetype blockSize = 1024;
// Deepest nesting of NOT and parentheses that parseUnary accepts. Runs of AND or OR do not add
// depth, so this bounds recursion only where recursion actually happens.
constexpr int maxDepth = 200;

enum class Op
{
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge
};

// Mirror of an operator, used when its operands are swapped, so 5 < [A] can be evaluated as [A] >
// 5. Eq and Ne are symmetric and come back unchanged.
Op flipped(Op op)
{
    switch (op) {
    case Op::Lt:
        return Op::Gt;
    case Op::Le:
        return Op::Ge;
    case Op::Gt:
        return Op::Lt;
    case Op::Ge:
        return Op::Le;
    default:
        break;
    }
    return op;
}

// Ge is handled by the return after the switch, so every path returns a value.
template <typename T> bool applyOp(Op op, const T &a, const T &b)
{
    switch (op) {
    case Op::Eq:
        return a == b;
    case Op::Ne:
        return a != b;
    case Op::Lt:
        return a < b;
    case Op::Le:
        return a <= b;
    case Op::Gt:
        return a > b;
    case Op::Ge:
        break;
    }
    return a >= b;
}

// Turns a three-way result (negative, zero, positive) into the operator's truth by comparing it
// with 0; for example Le with cmp 1 gives 1 <= 0, which is false.
bool applyCmp(Op op, int cmp)
{
    return applyOp(op, cmp, 0);
}

// One loop per operator so the compiler can vectorise the common numeric range tests.
template <typename Get, typename T>
void compareLoop(Op op, const Get &get, T lit, qsizetype n, quint8 *out)
{
    // Each out entry becomes 0 or 1. Null rows are not excluded here, so callers apply maskNulls
    // afterwards.
    switch (op) {
    case Op::Eq:
        for (qsizetype i = 0; i < n; ++i)
            out[i] = get(i) == lit;
        break;
    case Op::Ne:
        for (qsizetype i = 0; i < n; ++i)
            out[i] = get(i) != lit;
        break;
    case Op::Lt:
        for (qsizetype i = 0; i < n; ++i)
            out[i] = get(i) < lit;
        break;
    case Op::Le:
        for (qsizetype i = 0; i < n; ++i)
            out[i] = get(i) <= lit;
        break;
    case Op::Gt:
        for (qsizetype i = 0; i < n; ++i)
            out[i] = get(i) > lit;
        break;
    case Op::Ge:
        for (qsizetype i = 0; i < n; ++i)
            out[i] = get(i) >= lit;
        break;
    }
}

// Clears the result for rows whose value is null, so a comparison on a null value is false
// whatever the operator. Text columns are checked row by row through isNull. Other columns read
// the byte flags directly, where a flag of 1 turns into a mask of 0.
void maskNulls(const ColumnStore &column, qsizetype begin, qsizetype n, quint8 *out)
{
    if (column.kind() == StorageKind::Text) {
        for (qsizetype i = 0; i < n; ++i)
            out[i] &= quint8(!column.isNull(begin + i));
        return;
    }
    // Without nulls every row keeps its comparison result.
    if (!column.hasNulls())
        return;
    const quint8 *nulls = column.nullFlags().data() + begin;
    for (qsizetype i = 0; i < n; ++i)
        out[i] &= quint8(nulls[i] ^ 1);
}

// Numbers compare as numbers, dates and date-times as points in time, anything else as text.
int compareValues(const QVariant &a, const QVariant &b)
{
    // Bool and Int count as numbers, so TRUE compares as 1.0 against a number.
    auto numeric = [](const QVariant &v) {
        const int id = v.metaType().id();
        return id == QMetaType::LongLong || id == QMetaType::Double || id == QMetaType::Bool ||
               id == QMetaType::Int;
    };
    auto temporal = [](const QVariant &v) {
        const int id = v.metaType().id();
        return id == QMetaType::QDate || id == QMetaType::QDateTime;
    };
    if (numeric(a) && numeric(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (temporal(a) && temporal(b)) {
        const qint64 x = encodeDateTime(a.toDateTime());
        const qint64 y = encodeDateTime(b.toDateTime());
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Mixed case, with one side a number and the other text. Both are read as numbers when both
    // texts parse, so 10 against '9 ' gives 1. Otherwise text order applies, so 10 against 'x9'
    // compares '10' with 'x9'.
    if (numeric(a) || numeric(b)) {
        bool okA = false;
        bool okB = false;
        const double x = a.toString().trimmed().toDouble(&okA);
        const double y = b.toString().trimmed().toDouble(&okB);
        if (okA && okB)
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Text order is by UTF-16 code unit and case-sensitive, so '10' sorts before '9' and 'B'
    // before 'a'.
    return QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
}

// SQL LIKE: % any run, _ any one character; case-sensitive like the comparisons.
bool likeMatch(QStringView text, QStringView pattern)
{
    // Backtracks on the most recent %: starP and starT record where it was seen, and on a mismatch
    // the % absorbs one more text character and matching resumes right after it. Tracing 'abc'
    // against 'a%c': a matches and % is recorded. Then b fails against c, so % takes b. Finally c
    // matches and the pattern is used up.
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype starP = -1;
    qsizetype starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == u'_' || pattern[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'%') {
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Trailing % signs match the empty rest of the text, so 'ab' LIKE 'ab%' is true, while any
    // other unused pattern character makes the match fail. % and _ always act as wildcards; there
    // is no escape form.
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

} // namespace

// Base of the evaluation tree. eval fills out[0..n) with 0 or 1 for rows begin..begin+n-1 of cols,
// and NotNode and AndOrNode depend on those two values only.
class FilterProgram::Node
{
public:
    virtual ~Node() = default;
    virtual void eval(const std::vector<ColumnStore> &cols, qsizetype begin, qsizetype n,
                      quint8 *out) const = 0;
};

namespace {

using Node = FilterProgram::Node;
using NodePtr = std::unique_ptr<Node>;

// Result of a comparison between two literals, decided once while parsing; it fills every row with
// the same value.
class ConstNode final : public Node
{
public:
    explicit ConstNode(bool value) : m_value(value) {}
    void eval(const std::vector<ColumnStore> &, qsizetype, qsizetype n, quint8 *out) const override
    {
        std::fill_n(out, n, quint8(m_value));
    }

private:
    bool m_value;
};

// A run of terms joined by the same operator is one node, so a long "A OR B OR C ..." neither
// recurses per term nor piles up stack.
class AndOrNode final : public Node
{
public:
    // Terms must number at least one, since eval starts from front(); the parser builds this node
    // only with two or more.
    AndOrNode(bool isAnd, std::vector<NodePtr> terms) : m_and(isAnd), m_terms(std::move(terms)) {}
    void eval(const std::vector<ColumnStore> &cols, qsizetype begin, qsizetype n,
              quint8 *out) const override
    {
        // Scratch space for each later term; its fixed size is why n must not exceed blockSize.
        std::array<quint8, blockSize> other;
        // All terms are evaluated for the whole block, with no per-row short cut. The first term
        // writes straight into out, and the rest are folded in with & or |.
        m_terms.front()->eval(cols, begin, n, out);
        for (size_t t = 1; t < m_terms.size(); ++t) {
            m_terms[t]->eval(cols, begin, n, other.data());
            if (m_and) {
                for (qsizetype i = 0; i < n; ++i)
                    out[i] &= other[size_t(i)];
            } else {
                for (qsizetype i = 0; i < n; ++i)
                    out[i] |= other[size_t(i)];
            }
        }
    }

private:
    bool m_and;
    std::vector<NodePtr> m_terms;
};

// Flips each byte, so a row whose inner comparison was masked to 0 for a null becomes 1. NOT ([A]
// = 5) is therefore true for rows where A is null, while [A] <> 5 is false there.
class NotNode final : public Node
{
public:
    explicit NotNode(NodePtr inner) : m_inner(std::move(inner)) {}
    void eval(const std::vector<ColumnStore> &cols, qsizetype begin, qsizetype n,
              quint8 *out) const override
    {
        m_inner->eval(cols, begin, n, out);
        for (qsizetype i = 0; i < n; ++i)
            out[i] ^= 1;
    }

private:
    NodePtr m_inner;
};

// Backs IS NULL, IS NOT NULL and the = NULL and <> NULL spellings; m_negate turns the test into IS
// NOT NULL.
class IsNullNode final : public Node
{
public:
    IsNullNode(int column, bool negate) : m_column(column), m_negate(negate) {}
    void eval(const std::vector<ColumnStore> &cols, qsizetype begin, qsizetype n,
              quint8 *out) const override
    {
        const ColumnStore &c = cols[size_t(m_column)];
        for (qsizetype i = 0; i < n; ++i)
            out[i] = quint8(c.isNull(begin + i) != m_negate);
    }

private:
    int m_column;
    bool m_negate;
};

// Compares the column's integer storage with an integer literal. The parser uses it for Int64
// fields with a whole literal, and for Boolean (0 or 1), Date and DateTime fields with the literal
// run through encodeDate or encodeDateTime.
class IntConstNode final : public Node
{
public:
    IntConstNode(int column, Op op, qint64 lit) : m_column(column), m_op(op), m_lit(lit) {}
    void eval(const std::vector<ColumnStore> &cols, qsizetype begin, qsizetype n,
              quint8 *out) const override
    {
        const ColumnStore &c = cols[size_t(m_column)];
        const qint64 *v = c.ints() + begin;
        compareLoop(
            m_op, [v](qsizetype i) { return v[i]; }, m_lit, n, out);
        maskNulls(c, begin, n, out);
    }

private:
    int m_column;
    Op m_op;
    qint64 m_lit;
};

// Compares as doubles. Columns whose storage kind is Real are read directly; any other column is
// read through ints() and widened to double, so an Int64 value 3 against 2.5 tests 3.0 > 2.5.
class RealConstNode final : public Node
{
public:
    RealConstNode(int column, Op op, double lit) : m_column(column), m_op(op), m_lit(lit) {}
    void eval(const std::vector<ColumnStore> &cols, qsizetype begin, qsizetype n,
              quint8 *out) const override
    {
        const ColumnStore &c = cols[size_t(m_column)];
        if (c.kind() == StorageKind::Real) {
            const double *v = c.reals() + begin;
            compareLoop(
                m_op, [v](qsizetype i) { return v[i]; }, m_lit, n, out);
        } else {
            const qint64 *v = c.ints() + begin;
            compareLoop(
                m_op, [v](qsizetype i) { return double(v[i]); }, m_lit, n, out);
        }
        maskNulls(c, begin, n, out);
    }

private:
    int m_column;
    Op m_op;
    double m_lit;
};

// Text field against a quoted literal, ordered the same way as compareValues' text case; null rows
// give 0.
class TextConstNode final : public Node
{
public:
    TextConstNode(int column, Op op, QString lit)
        : m_column(column), m_op(op), m_lit(std::move(lit))
    {}
    void eval(const std::vector<ColumnStore> &cols, qsizetype begin, qsizetype n,
              quint8 *out) const override
    {
        const ColumnStore &c = cols[size_t(m_column)];
        const QStringView lit(m_lit);
        for (qsizetype i = 0; i < n; ++i) {
            out[i] = !c.isNull(begin + i) &&
                     applyCmp(m_op, c.textAt(begin + i).compare(lit, Qt::CaseSensitive));
        }
    }

private:
    int m_column;
    Op m_op;
    QString m_lit;
};

// Null rows never match. NOT LIKE wraps this node in a NotNode, so null rows do match a NOT LIKE.
class LikeNode final : public Node
{
public:
    LikeNode(int column, QString pattern) : m_column(column), m_pattern(std::move(pattern)) {}
    void eval(const std::vector<ColumnStore> &cols, qsizetype begin, qsizetype n,
              quint8 *out) const override
    {
        const ColumnStore &c = cols[size_t(m_column)];
        for (qsizetype i = 0; i < n; ++i) {
            const qsizetype row = begin + i;
            out[i] = !c.isNull(row) && likeMatch(c.textAt(row), m_pattern);
        }
    }

private:
    int m_column;
    QString m_pattern;
};

// The general case (field against field, a text field against a number): slower, per value.
class ValueCompareNode final : public Node
{
public:
    // A column index of -1 selects the matching literal instead, so one node serves both field
    // against field and field against literal.
    ValueCompareNode(int left, int right, QVariant leftLit, QVariant rightLit, Op op)
        : m_left(left), m_right(right), m_leftLit(std::move(leftLit)),
          m_rightLit(std::move(rightLit)), m_op(op)
    {}
    void eval(const std::vector<ColumnStore> &cols, qsizetype begin, qsizetype n,
              quint8 *out) const override
    {
        for (qsizetype i = 0; i < n; ++i) {
            const QVariant a = m_left >= 0 ? cols[size_t(m_left)].valueAt(begin + i) : m_leftLit;
            const QVariant b = m_right >= 0 ? cols[size_t(m_right)].valueAt(begin + i) : m_rightLit;
            // An invalid QVariant on either side makes the row 0 before compareValues runs.
            out[i] = a.isValid() && b.isValid() && applyCmp(m_op, compareValues(a, b));
        }
    }

private:
    int m_left;
    int m_right;
    QVariant m_leftLit;
    QVariant m_rightLit;
    Op m_op;
};

// ---- parsing ----

enum class Tok
{
    End,
    Ident,
    Number,
    Text,
    Op,
    LParen,
    RParen,
    Minus,
    And,
    Or,
    Not,
    Is,
    Null,
    True,
    False,
    Like
};

// The start position of a token, counted from 1, feeds the positions quoted in errors. The End
// token sits one past the last character.
struct Token
{
    Tok kind = Tok::End;
    QString text;      // identifier name, number digits, unquoted text, operator
    qsizetype pos = 0; // 1-based
};

// One side of a comparison: column is the field's index, or -1 when literal carries the value.
struct Operand
{
    int column = -1;  // a field, or
    QVariant literal; // qlonglong, double, QString or bool
    bool isNumberText = false;
    qsizetype pos = 0;
};

// Holds the fields by reference, so it must not outlive the list passed to it; compile keeps both
// within one call. The constructor tokenizes all the text, so lexical errors throw before any
// parsing.
class Parser
{
public:
    Parser(const QString &text, const QList<FieldDef> &fields) : m_src(text), m_fields(fields)
    {
        tokenize();
    }

    // Anything left after the top-level OR run, such as a stray ')' or a second comparison with no
    // AND between, is reported at that token.
    NodePtr parse()
    {
        NodePtr root = parseOr(0);
        if (peek().kind != Tok::End)
            fail(peek(), QStringLiteral("AND, OR or the end of the expression"));
        return root;
    }

    // True when the text holds only blanks, since tokenize always appends exactly one End token.
    bool empty() const { return m_tokens.size() == 1; }

private:
    // Every parse error becomes a DataSetError quoting the position and the whole source text.
    [[noreturn]] void failAt(qsizetype pos, const QString &what) const
    {
        throw DataSetError(QStringLiteral("Filter expression error at position %1: %2 in \"%3\"")
                               .arg(pos)
                               .arg(what, m_src));
    }

    [[noreturn]] void fail(const Token &found, const QString &expected) const
    {
        const QString seen = found.kind == Tok::End ? QStringLiteral("the end of the expression")
                                                    : QStringLiteral("'%1'").arg(tokenText(found));
        failAt(found.pos, QStringLiteral("expected %1, found %2").arg(expected, seen));
    }

    QString tokenText(const Token &t) const
    {
        if (t.kind == Tok::Text)
            return QStringLiteral("'") + t.text + QStringLiteral("'");
        return t.text;
    }

    const Token &peek() const { return m_tokens[m_at]; }
    // Never moves past the final End token, so reading on after the end keeps returning End
    // instead of running off the vector.
    Token take() { return m_tokens[m_at < m_tokens.size() - 1 ? m_at++ : m_at]; }

    void tokenize()
    {
        qsizetype i = 0;
        const qsizetype n = m_src.size();
        while (true) {
            while (i < n && m_src[i].isSpace())
                ++i;
            Token t;
            t.pos = i + 1;
            if (i >= n) {
                m_tokens.push_back(t);
                return;
            }
            const QChar c = m_src[i];
            if (c == u'\'') {
                t.kind = Tok::Text;
                ++i;
                while (true) {
                    if (i >= n)
                        failAt(t.pos,
                               QStringLiteral("the text starting here has no closing quote"));
                    if (m_src[i] == u'\'') {
                        // Two quotes in a row stand for one quote inside the text, so 'it''s'
                        // reads as it's.
                        if (i + 1 < n && m_src[i + 1] == u'\'') {
                            t.text += u'\'';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    t.text += m_src[i++];
                }
            } else if (c == u'[') {
                t.kind = Tok::Ident;
                // Brackets allow any characters, blanks and keywords included, up to the first ],
                // so [Order Date] and [and] both name fields. The name is trimmed, so brackets
                // holding only blanks are rejected.
                const qsizetype close = m_src.indexOf(u']', i + 1);
                if (close < 0)
                    failAt(t.pos, QStringLiteral("the field name starting here has no closing ]"));
                t.text = m_src.mid(i + 1, close - i - 1).trimmed();
                if (t.text.isEmpty())
                    failAt(t.pos, QStringLiteral("expected a field name inside [ ]"));
                i = close + 1;
            } else if (c.isDigit() || (c == u'.' && i + 1 < n && m_src[i + 1].isDigit())) {
                t.kind = Tok::Number;
                const qsizetype start = i;
                while (i < n && m_src[i].isDigit())
                    ++i;
                if (i < n && m_src[i] == u'.') {
                    ++i;
                    while (i < n && m_src[i].isDigit())
                        ++i;
                }
                // An exponent is taken only when digits follow the e and its optional sign. In a
                // bare 1e the e stays unread and is caught by the letter check below.
                if (i < n && (m_src[i] == u'e' || m_src[i] == u'E')) {
                    qsizetype j = i + 1;
                    if (j < n && (m_src[j] == u'+' || m_src[j] == u'-'))
                        ++j;
                    if (j < n && m_src[j].isDigit()) {
                        i = j;
                        while (i < n && m_src[i].isDigit())
                            ++i;
                    }
                }
                t.text = m_src.mid(start, i - start);
                // A number running into a letter, as in 12abc, is an error rather than a number
                // followed by a field.
                if (i < n && (m_src[i].isLetter() || m_src[i] == u'_'))
                    failAt(i + 1,
                           QStringLiteral("expected an operator after the number %1").arg(t.text));
            } else if (c.isLetter() || c == u'_') {
                const qsizetype start = i;
                // Dots are part of a bare name, so Order.Total is one identifier.
                while (i < n &&
                       (m_src[i].isLetterOrNumber() || m_src[i] == u'_' || m_src[i] == u'.'))
                    ++i;
                t.text = m_src.mid(start, i - start);
                t.kind = keyword(t.text);
            } else if (c == u'(' || c == u')') {
                t.kind = c == u'(' ? Tok::LParen : Tok::RParen;
                t.text = c;
                ++i;
            } else if (c == u'-') {
                t.kind = Tok::Minus;
                t.text = c;
                ++i;
            } else if (c == u'=' || c == u'<' || c == u'>' || c == u'!') {
                t.kind = Tok::Op;
                t.text = c;
                ++i;
                // The two-character operators are <=, >=, != and <>. == also lexes as one token
                // and is then rejected by parseOp, while =< splits into = and <.
                if (i < n && (m_src[i] == u'=' || (c == u'<' && m_src[i] == u'>'))) {
                    t.text += m_src[i];
                    ++i;
                }
                if (t.text == u"!")
                    failAt(t.pos, QStringLiteral("unknown operator '!', use <> or NOT"));
            } else {
                failAt(t.pos, QStringLiteral("unexpected character '%1'").arg(c));
            }
            m_tokens.push_back(t);
        }
    }

    // Keywords match regardless of case, so and, And and AND all join terms; a field with a
    // keyword's name has to be written in brackets.
    static Tok keyword(const QString &word)
    {
        static const std::pair<const char *, Tok> words[] = {
            {"AND", Tok::And},   {"OR", Tok::Or},     {"NOT", Tok::Not},     {"IS", Tok::Is},
            {"NULL", Tok::Null}, {"TRUE", Tok::True}, {"FALSE", Tok::False}, {"LIKE", Tok::Like}};
        for (const auto &[text, kind] : words) {
            if (word.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
                return kind;
        }
        return Tok::Ident;
    }

    // OR has the lowest precedence, so A OR B AND C parses as A OR (B AND C). A chain of OR terms
    // becomes one AndOrNode at unchanged depth, and a single term is returned as it is.
    NodePtr parseOr(int depth)
    {
        std::vector<NodePtr> terms;
        terms.push_back(parseAnd(depth));
        while (peek().kind == Tok::Or) {
            take();
            terms.push_back(parseAnd(depth));
        }
        if (terms.size() == 1)
            return std::move(terms.front());
        return std::make_unique<AndOrNode>(false, std::move(terms));
    }

    // Same shape for AND, whose terms are unary forms.
    NodePtr parseAnd(int depth)
    {
        std::vector<NodePtr> terms;
        terms.push_back(parseUnary(depth));
        while (peek().kind == Tok::And) {
            take();
            terms.push_back(parseUnary(depth));
        }
        if (terms.size() == 1)
            return std::move(terms.front());
        return std::make_unique<AndOrNode>(true, std::move(terms));
    }

    // Only NOT and opening parentheses increase depth, each by one; a term reached at depth 201
    // fails before recursing further.
    NodePtr parseUnary(int depth)
    {
        if (depth > maxDepth)
            failAt(peek().pos, QStringLiteral("the expression is nested too deeply"));
        if (peek().kind == Tok::Not) {
            take();
            return std::make_unique<NotNode>(parseUnary(depth + 1));
        }
        if (peek().kind == Tok::LParen) {
            take();
            NodePtr inner = parseOr(depth + 1);
            if (peek().kind != Tok::RParen)
                fail(peek(), QStringLiteral("')'"));
            take();
            return inner;
        }
        return parseComparison();
    }

    // Consumes one operand token, or two for a negative number. Minus applies only to a number
    // literal, so -[A] is an error.
    Operand parseOperand()
    {
        Token t = take();
        Operand o;
        o.pos = t.pos;
        switch (t.kind) {
        case Tok::Ident: {
            o.column = fieldIndex(t.text);
            if (o.column < 0)
                failAt(t.pos, QStringLiteral("field '%1' not found").arg(t.text));
            return o;
        }
        case Tok::Minus: {
            const Token num = take();
            if (num.kind != Tok::Number)
                fail(num, QStringLiteral("a number after '-'"));
            // The sign is glued to the digits before conversion, so - 3 gives the qlonglong -3,
            // and -9223372036854775808 still fits in 64 bits.
            o.literal = numberValue(QStringLiteral("-") + num.text);
            return o;
        }
        case Tok::Number:
            o.literal = numberValue(t.text);
            return o;
        case Tok::Text:
            o.literal = QVariant(t.text);
            return o;
        case Tok::True:
        case Tok::False:
            o.literal = QVariant(t.kind == Tok::True);
            return o;
        default:
            break;
        }
        // fail never returns, so no value is needed after it.
        fail(t, QStringLiteral("a field name, a number or a quoted text"));
    }

    // Whole texts that fit in 64 bits become qlonglong. A fraction, an exponent or an overflow
    // gives a double instead, so 12 stays whole while 1.5 and 1e3 become doubles.
    static QVariant numberValue(const QString &text)
    {
        bool ok = false;
        const qlonglong whole = text.toLongLong(&ok);
        if (ok)
            return QVariant(whole);
        return QVariant(text.toDouble());
    }

    // Case-insensitive; when two fields differ only by case, the first one wins.
    int fieldIndex(const QString &name) const
    {
        for (int i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    static bool parseOp(const QString &text, Op &op)
    {
        if (text == u"=")
            op = Op::Eq;
        else if (text == u"<>" || text == u"!=")
            op = Op::Ne;
        else if (text == u"<")
            op = Op::Lt;
        else if (text == u"<=")
            op = Op::Le;
        else if (text == u">")
            op = Op::Gt;
        else if (text == u">=")
            op = Op::Ge;
        else
            return false;
        return true;
    }

    // Reads the operand, then the operator. IS, LIKE and NOT LIKE need a field on the left. For a
    // plain operator, the right side may be NULL only after = or <>, and only with a field on the
    // left.
    NodePtr parseComparison()
    {
        const Operand left = parseOperand();
        const Token opTok = take();
        if (opTok.kind == Tok::Is || opTok.kind == Tok::Like ||
            (opTok.kind == Tok::Not && peek().kind == Tok::Like)) {
            if (left.column < 0)
                failAt(left.pos,
                       QStringLiteral("expected a field name before %1").arg(opTok.text.toUpper()));
        }
        if (opTok.kind == Tok::Is) {
            bool negate = false;
            if (peek().kind == Tok::Not) {
                take();
                negate = true;
            }
            const Token null = take();
            if (null.kind != Tok::Null)
                fail(null, QStringLiteral("NULL"));
            return std::make_unique<IsNullNode>(left.column, negate);
        }
        if (opTok.kind == Tok::Like || opTok.kind == Tok::Not) {
            const bool negate = opTok.kind == Tok::Not;
            if (negate)
                take();
            const Token pattern = take();
            if (pattern.kind != Tok::Text)
                fail(pattern, QStringLiteral("a quoted pattern after LIKE"));
            NodePtr like = std::make_unique<LikeNode>(left.column, pattern.text);
            return negate ? std::make_unique<NotNode>(std::move(like)) : std::move(like);
        }
        Op op = Op::Eq;
        if (opTok.kind != Tok::Op || !parseOp(opTok.text, op))
            fail(opTok, QStringLiteral("a comparison operator (=, <>, <, <=, >, >=), IS or LIKE"));
        if (peek().kind == Tok::Null) {
            // "F = NULL" and "F <> NULL" read as IS NULL and IS NOT NULL.
            const Token null = take();
            // Ordering against NULL, or comparing NULL with a literal, is refused here.
            if (left.column < 0 || (op != Op::Eq && op != Op::Ne))
                failAt(null.pos, QStringLiteral("NULL can only be tested with IS NULL"));
            return std::make_unique<IsNullNode>(left.column, op == Op::Ne);
        }
        const Operand right = parseOperand();
        return comparison(left, op, right);
    }

    // Chooses the node by which sides are fields. Two literals fold to a ConstNode now, so 1 = 1.0
    // compares as numbers and the filter is simply true. A literal on the left is moved to the
    // right with the operator flipped.
    NodePtr comparison(const Operand &left, Op op, const Operand &right)
    {
        if (left.column < 0 && right.column < 0)
            return std::make_unique<ConstNode>(
                applyCmp(op, compareValues(left.literal, right.literal)));
        if (left.column >= 0 && right.column >= 0)
            return std::make_unique<ValueCompareNode>(left.column, right.column, QVariant(),
                                                      QVariant(), op);
        if (left.column >= 0)
            return fieldAgainst(left.column, op, right);
        return fieldAgainst(right.column, flipped(op), left);
    }

    // Picks the fastest node the field type allows and converts the literal to suit it, failing at
    // the literal's position when the literal cannot stand for that type.
    NodePtr fieldAgainst(int column, Op op, const Operand &lit)
    {
        const FieldDef &f = m_fields[column];
        const QVariant &v = lit.literal;
        const int id = v.metaType().id();
        const bool isText = id == QMetaType::QString;
        switch (f.type) {
        case FieldType::Text:
            if (isText)
                return std::make_unique<TextConstNode>(column, op, v.toString());
            // A text field against a number or boolean is compared per row by compareValues'
            // rules, so numbers compare as numbers when the stored text parses as one.
            return std::make_unique<ValueCompareNode>(column, -1, QVariant(), v, op);
        case FieldType::Int64:
        case FieldType::Double:
        case FieldType::Decimal: {
            QVariant num = v;
            // A quoted number is accepted, so [Qty] > '5' compares with 5; a text that does not
            // parse is refused.
            if (isText) {
                bool ok = false;
                const QString t = v.toString().trimmed();
                t.toDouble(&ok);
                if (!ok)
                    failAt(
                        lit.pos,
                        QStringLiteral("expected a number to compare with field '%1'").arg(f.name));
                num = numberValue(t);
            }
            // Only a double literal moves an Int64 field onto RealConstNode; a whole number or a
            // boolean (TRUE as 1) stays on the integer path. Double and Decimal fields always use
            // RealConstNode.
            if (f.type == FieldType::Int64 && num.metaType().id() != QMetaType::Double)
                return std::make_unique<IntConstNode>(column, op, num.toLongLong());
            return std::make_unique<RealConstNode>(column, op, num.toDouble());
        }
        case FieldType::Boolean: {
            // Goes through toFieldType, so an empty text, which toFieldType turns into null, is
            // refused here like any other value it cannot convert.
            const QVariant b = tryConvert(FieldType::Boolean, v);
            if (!b.isValid())
                failAt(lit.pos, QStringLiteral("expected TRUE or FALSE to compare with field '%1'")
                                    .arg(f.name));
            return std::make_unique<IntConstNode>(column, op, b.toBool() ? 1 : 0);
        }
        case FieldType::Date: {
            // Only a quoted date is accepted; a number literal leaves d invalid and fails.
            const QDate d = isText ? parseDate(v.toString()) : QDate();
            if (!d.isValid())
                failAt(lit.pos, QStringLiteral("expected a quoted date (yyyy-mm-dd) to compare "
                                               "with field '%1'")
                                    .arg(f.name));
            return std::make_unique<IntConstNode>(column, op, encodeDate(d));
        }
        case FieldType::DateTime:
            break;
        }
        // DateTime falls out of the switch to here. As for dates, the literal must be quoted text
        // in a form parseDateTime accepts.
        const QDateTime dt = isText ? parseDateTime(v.toString()) : QDateTime();
        if (!dt.isValid())
            failAt(lit.pos, QStringLiteral("expected a quoted date-time (yyyy-mm-dd hh:mm:ss) to "
                                           "compare with field '%1'")
                                .arg(f.name));
        return std::make_unique<IntConstNode>(column, op, encodeDateTime(dt));
    }

    // Turns a conversion error into an invalid QVariant, so the caller reports it with its own
    // message and position.
    static QVariant tryConvert(FieldType type, const QVariant &v)
    {
        try {
            return toFieldType(type, v, QString());
        } catch (const DataSetError &) {
            return {};
        }
    }

    QString m_src;
    const QList<FieldDef> &m_fields;
    std::vector<Token> m_tokens;
    // Index of the next token; it never passes the last index because take stops at End.
    size_t m_at = 0;
};

} // namespace

FilterProgram::FilterProgram(std::unique_ptr<Node> root) : m_root(std::move(root)) {}

FilterProgram::~FilterProgram() = default;

// Returns nullptr for a blank expression, meaning no filter. Otherwise it returns the compiled
// tree, or throws the DataSetError raised while tokenizing or parsing.
std::unique_ptr<FilterProgram> FilterProgram::compile(const QString &text,
                                                      const QList<FieldDef> &fields)
{
    Parser parser(text, fields);
    if (parser.empty())
        return nullptr;
    return std::unique_ptr<FilterProgram>(new FilterProgram(parser.parse()));
}

// out must hold count bytes. Rows are fed to the tree in blocks so that no node sees more than
// blockSize; for example, count 2500 runs as 1024, 1024 and 452 rows.
void FilterProgram::evaluate(const std::vector<ColumnStore> &columns, qsizetype begin,
                             qsizetype count, quint8 *out) const
{
    for (qsizetype done = 0; done < count; done += blockSize) {
        const qsizetype n = std::min(blockSize, count - done);
        m_root->eval(columns, begin + done, n, out + done);
    }
}

// Evaluates a single row as a block of one, through the same nodes evaluate uses.
bool FilterProgram::matches(const std::vector<ColumnStore> &columns, qsizetype row) const
{
    quint8 out = 0;
    m_root->eval(columns, row, 1, &out);
    return out != 0;
}

} // namespace kvl::detail
