#pragma once

#include "columnstore.h"

#include <memory>

namespace kvl::detail {

// A filter expression compiled once against a dataset's columns, then evaluated over ranges
// of physical rows. Comparisons with a null value are false; IS [NOT] NULL tests for it.
class FilterProgram
{
public:
    class Node;

    // Raises DataSetError naming the 1-based position and what was expected. An expression of
    // blanks only gives nullptr: every row matches.
    static std::unique_ptr<FilterProgram> compile(const QString &text,
                                                  const QList<FieldDef> &fields);
    ~FilterProgram();

    // out[i] becomes 1 when physical row begin + i matches, else 0.
    void evaluate(const std::vector<ColumnStore> &columns, qsizetype begin, qsizetype count,
                  quint8 *out) const;
    bool matches(const std::vector<ColumnStore> &columns, qsizetype row) const;

private:
    explicit FilterProgram(std::unique_ptr<Node> root);
    std::unique_ptr<Node> m_root;
};

} // namespace kvl::detail
