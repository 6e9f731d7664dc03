#pragma once

#include "CommonInterfaceRealization.h"

#include <QString>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace kvltest {

inline QString str(const char16_t *p)
{
    return p ? QString::fromUtf16(p) : QStringLiteral("<null>");
}

// Keeps a text alive for the call that takes its pointer.
struct Text
{
    explicit Text(const QString &s) : value(s) {}
    const char16_t *get() const { return reinterpret_cast<const char16_t *>(value.utf16()); }
    QString value;
};

// A fresh common-services object under the built-in settings, held by a counted reference.
class ComTest : public testing::Test
{
protected:
    ComTest() : com(new kvl::TCommonData(kvl::CommonSettings::builtIn())) {}

    const char16_t *t(const QString &s)
    {
        m_keep.emplace_back(s);
        return m_keep.back().get();
    }

    kvl::ComPtr<kvl::ComIF> com;

private:
    std::vector<Text> m_keep;
};

} // namespace kvltest
