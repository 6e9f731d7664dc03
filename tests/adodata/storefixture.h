#pragma once

#include "ADOConInterfaceRealization.h"
#include "CommonInterfaceRealization.h"
#include "dialogs.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <utility>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace kvltest {

using Pairs = QList<std::pair<QString, QString>>;

// A program folder with its System/ folder, the common services pointing at it, a store
// service, and scripted dialogs that record every message. The store connection is process
// wide, so each test ends with ADOFree.
class StoreTest : public testing::Test
{
protected:
    StoreTest()
        : com(new kvl::TCommonData(kvl::CommonSettings::builtIn())), ado(new kvl::TADOData())
    {
        QDir(m_dir.path()).mkdir(QStringLiteral("System"));
        setSystemFolder(systemFolder());
    }
    ~StoreTest() override { ado->ADOFree(); }

    QString systemFolder() const { return m_dir.filePath(QStringLiteral("System")) + u'/'; }
    QString storePath() const { return systemFolder() + QStringLiteral("cfgdesk.DAT"); }
    QString folder() const { return m_dir.path(); }

    void setSystemFolder(const QString &path) { com->Setstring(t(path), 2); }

    // Values scrambled with the kind of their key, as the system stores them.
    QString scrambled(const QString &plain, int kind)
    {
        return QString::fromUtf16(com->StrToMStr(t(plain), kind));
    }

    bool connect() { return kvl::ConnMDB(com.get(), ado.get()); }

    const char16_t *t(const QString &s)
    {
        m_keep.push_back(s);
        return reinterpret_cast<const char16_t *>(m_keep.back().utf16());
    }

    kvl::ScriptedDialogs dialogs;
    kvl::ComPtr<kvl::ComIF> com;
    kvl::ComPtr<kvl::ADODataIF> ado;

private:
    QTemporaryDir m_dir;
    std::deque<QString> m_keep;
};

} // namespace kvltest
