/*
 * Reversibly scrambles setting texts: scramble encodes the text to the code page, runs RC4 and
 * writes Base64, and unscramble undoes these steps in reverse order. Both reach rc4 through
 * keyText, so a text must be unscrambled with the kind it was scrambled with.
 */
#include "scrambling.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <nettle/arcfour.h>
#include <nettle/sha1.h>

namespace kvl {

Scrambler::Scrambler(const CommonSettings &settings) : m_settings(settings) {}

QString Scrambler::keyText(int kind) const
{
    // Any kind other than 1 takes the second key, so kinds 0 and 2 scramble alike.
    return QString::number(kind == 1 ? m_settings.scrambleKey1 : m_settings.scrambleKey2);
}

QByteArray Scrambler::rc4(const QByteArray &bytes, int kind) const
{
    const QByteArray key = keyText(kind).toLatin1();
    sha1_ctx sha;
    sha1_init(&sha);
    sha1_update(&sha, static_cast<size_t>(key.size()),
                reinterpret_cast<const uint8_t *>(key.constData()));
    uint8_t digest[SHA1_DIGEST_SIZE];
    // The 20-byte digest, not the key text itself, keys the cipher.
    sha1_digest(&sha, sizeof digest, digest);

    // A fresh cipher per call, key stream used from its first byte.
    arcfour_ctx cipher;
    arcfour_set_key(&cipher, sizeof digest, digest);
    QByteArray out(bytes.size(), Qt::Uninitialized);
    arcfour_crypt(&cipher, static_cast<size_t>(bytes.size()),
                  reinterpret_cast<uint8_t *>(out.data()),
                  reinterpret_cast<const uint8_t *>(bytes.constData()));
    return out;
}

QString Scrambler::scramble(const QString &text, int kind) const
{
    QStringEncoder encode(m_settings.ansiCodePage.toLatin1().constData());
    const QByteArray bytes = encode(text);
    return QString::fromLatin1(rc4(bytes, kind).toBase64());
}

QString Scrambler::unscramble(const QString &scrambled, int kind) const
{
    const QByteArray bytes = QByteArray::fromBase64(scrambled.toLatin1());
    // Empty Base64, or Base64 with no valid characters at all, yields empty text without decoding.
    if (bytes.isEmpty())
        return {};
    QStringDecoder decode(m_settings.ansiCodePage.toLatin1().constData());
    return decode(rc4(bytes, kind));
}

} // namespace kvl
