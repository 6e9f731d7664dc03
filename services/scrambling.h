#pragma once

#include "commonsettings.h"

#include <QByteArray>
#include <QString>

namespace kvl {

// Setting texts at rest: RC4 keyed with the SHA-1 digest of the kind's key text, over the
// text's bytes in the ANSI code page, written as Base64. Kind 1 has a key of its own; every
// other kind shares the second.
class Scrambler
{
public:
    explicit Scrambler(const CommonSettings &settings);

    QString keyText(int kind) const;
    QByteArray rc4(const QByteArray &bytes, int kind) const; // its own inverse

    QString scramble(const QString &text, int kind) const;
    // Malformed Base64 is read leniently (foreign characters skipped); no bytes, empty text.
    QString unscramble(const QString &scrambled, int kind) const;

private:
    CommonSettings m_settings;
};

} // namespace kvl
