/*
 * Fills one data page. add lays rows down from the end of the page and records their offsets.
 * bytes writes the header and the offset table over a copy, so the page can be serialized at any
 * point.
 */
#include "jetpage.h"

#include "jetbytes.h"
#include "jetschema.h"

namespace kvl::jet {

DataPage::DataPage(std::uint32_t owner) : m_owner(owner), m_page(PageSize, '\0'), m_top(PageSize) {}

bool DataPage::fits(qsizetype rowBytes) const
{
    // Counts the header, the existing offsets and the new row's offset slot, so rows of up to 4080
    // bytes fit an empty page.
    const qsizetype used = HeaderBytes + 2 * (m_offsets.size() + 1);
    return used + rowBytes <= m_top;
}

int DataPage::add(const QByteArray &row)
{
    // add does no room check of its own, so callers must ask fits first.
    m_top -= int(row.size());
    m_page.replace(m_top, row.size(), row);
    m_offsets.append(std::uint16_t(m_top));
    return int(m_offsets.size()) - 1;
}

QByteArray DataPage::bytes() const
{
    QByteArray page = m_page;
    const int headerEnd = HeaderBytes + 2 * int(m_offsets.size());
    page[0] = 0x01; // data page
    page[1] = 0x01;
    put16(page, 2, std::uint16_t(m_top - headerEnd)); // free space
    put32(page, 4, m_owner);
    put32(page, 8, 0); // write stamp
    put16(page, 12, std::uint16_t(m_offsets.size()));
    for (qsizetype i = 0; i < m_offsets.size(); ++i)
        put16(page, HeaderBytes + 2 * i, m_offsets[i]);
    return page;
}

} // namespace kvl::jet
