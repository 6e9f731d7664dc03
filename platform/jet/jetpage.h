#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

namespace kvl::jet {

// A data page being filled: rows are laid down from the end of the page towards its header,
// their offsets listed after the header.
class DataPage
{
public:
    // owner: the table definition page, written in every data page of that table.
    explicit DataPage(std::uint32_t owner);

    bool fits(qsizetype rowBytes) const;
    int add(const QByteArray &row); // the row's number on this page
    int rowCount() const { return int(m_offsets.size()); }
    QByteArray bytes() const;

    static constexpr int HeaderBytes = 14;

private:
    std::uint32_t m_owner;
    QByteArray m_page;
    QList<std::uint16_t> m_offsets;
    int m_top; // lowest byte used by rows
};

} // namespace kvl::jet
