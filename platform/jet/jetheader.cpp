/*
 * Builds page 0 of the file. A zeroed page gets the signature, the engine name and the format
 * byte. Then the code page, a zero database key, the sort order and the creation date are written
 * in place. Last, that 128-byte region is masked with RC4 under a fixed four-byte key. The masking
 * has to run last, because it only transforms whatever bytes are already there.
 */
#include "jetheader.h"

#include "jetbytes.h"
#include "jetschema.h"

#include <array>
#include <cstring>

namespace kvl::jet {

namespace {

constexpr int MaskedStart = 0x18;
constexpr int MaskedLength = 128;
constexpr std::array<std::uint8_t, 4> MaskKey{0xC7, 0xDA, 0x39, 0x6B};
constexpr std::uint16_t CodePage = 936;
constexpr std::uint32_t GeneralSortOrder = 0x409;

// The block is masked with RC4 under a fixed key; readers unmask it before use.
void rc4Mask(QByteArray &buf, int at, int length)
{
    std::array<std::uint8_t, 256> s{};
    for (int i = 0; i < 256; ++i)
        s[i] = std::uint8_t(i);
    std::uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = std::uint8_t(j + s[i] + MaskKey[i % MaskKey.size()]);
        std::swap(s[i], s[j]);
    }
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    for (int k = 0; k < length; ++k) {
        a = std::uint8_t(a + 1);
        b = std::uint8_t(b + s[a]);
        std::swap(s[a], s[b]);
        buf[at + k] = char(std::uint8_t(buf[at + k]) ^ s[std::uint8_t(s[a] + s[b])]);
    }
}

} // namespace

QByteArray openFormSignature()
{
    QByteArray sig("\x00\x01\x00\x00Standard Jet", 16);
    return sig;
}

QByteArray definitionPage(const QDateTime &created)
{
    QByteArray page(PageSize, '\0');
    page.replace(0, 16, openFormSignature());
    const QByteArray engine(" DB");
    page.replace(16, engine.size(), engine);
    page[0x14] = 0x01; // Jet 4

    put16(page, 0x3C, CodePage);
    put32(page, 0x3E, 0); // database key: the pages are stored in the clear
    put32(page, 0x6E, GeneralSortOrder);
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    // Days since the epoch as a fraction: 1900-01-01 12:00 gives 2.5. The double's bits are then
    // stored at 0x72, low byte first.
    const double days = double(epoch.msecsTo(created)) / 86400000.0;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &days, sizeof bits);
    for (int i = 0; i < 8; ++i)
        page[0x72 + i] = char((bits >> (8 * i)) & 0xFF);
    // Masks bytes 0x18 to 0x97, which covers every field written above except the format byte at
    // 0x14.
    rc4Mask(page, MaskedStart, MaskedLength);
    return page;
}

} // namespace kvl::jet
