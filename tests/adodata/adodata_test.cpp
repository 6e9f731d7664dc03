/*
 * Tests the settings-store services against Jet files written by the test's own writer. Each test
 * writes a store at storePath() and opens it through the fixture's connect(). It then checks the
 * connection flag, the dialogs the fixture records and what a DataSet receives. GetDATA answers
 * only while a store is open and the flag is set. A dataset prefilled with one OLD column and one
 * row shows whether a refused or failing call left it alone.
 */
#include "storefixture.h"

#include "dataset.h"
#include "jetstore.h"
#include "jetwriter.h"

#include <QFile>

using namespace kvltest;
using kvl::DataSet;

namespace {

const QString OpenFailed = QStringLiteral("连接系统配置文件失败！");
const QString SettingsQuery = QStringLiteral("select * from XTCS where XMBT like '库参数%'");

// The store holds one settings table built from the key and value pairs.
void writeStore(const QString &path, const Pairs &pairs)
{
    kvl::jet::writeDatabase(path, {kvl::jet::settingsTable(pairs)});
}

// Every value as text, row by row and column by column, so expectations need not know the value
// types.
QList<QStringList> rowsOf(const DataSet &ds)
{
    QList<QStringList> rows;
    for (qsizetype r = 0; r < ds.rowCountAll(); ++r) {
        QStringList row;
        for (int c = 0; c < ds.fieldCount(); ++c)
            row.append(ds.valueAt(r, c).toString());
        rows.append(row);
    }
    return rows;
}

QStringList fieldNames(const DataSet &ds)
{
    QStringList names;
    for (const kvl::FieldDef &f : ds.fields())
        names.append(f.name);
    return names;
}

// A dataset that already holds something, to see whether a call touched it.
void prefill(DataSet &ds)
{
    ds.setFields({kvl::FieldDef{QStringLiteral("OLD")}});
    ds.appendRowValues({QStringLiteral("kept")});
}

// True only while the prefilled column and its one row are still the whole dataset.
bool untouched(const DataSet &ds)
{
    return fieldNames(ds) == QStringList{QStringLiteral("OLD")} && ds.rowCountAll() == 1;
}

using ConnMDB = StoreTest;

// The flag is false before the first connect and true after it, with no dialog shown.
TEST_F(ConnMDB, OpensAGoodStoreWithoutAMessage)
{
    writeStore(storePath(), {{QStringLiteral("库参数端口"), QStringLiteral("x")}});
    EXPECT_FALSE(ado->GetIFConn());
    EXPECT_TRUE(connect());
    EXPECT_TRUE(ado->GetIFConn());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// One way to spoil a freshly written store; the name becomes the test's suffix.
struct Damage
{
    const char *name;
    void (*apply)(kvl::ComIF &com, const QString &path);
};

class UnopenableStore : public StoreTest, public testing::WithParamInterface<Damage>
{
};

// The flag is set beforehand to show that a failed connect clears it. Exactly one dialog with the
// fixed caption and text is expected, and GetDATA then refuses without touching the dataset.
TEST_P(UnopenableStore, FailsWithTheMessageAndClearsTheFlag)
{
    writeStore(storePath(), {{QStringLiteral("库参数端口"), QStringLiteral("x")}});
    GetParam().apply(*com, storePath());
    ado->SetIFConn(true);
    EXPECT_FALSE(connect());
    EXPECT_FALSE(ado->GetIFConn());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.shown[0].text, OpenFailed);
    DataSet ds;
    prefill(ds);
    EXPECT_FALSE(ado->GetDATA(t(SettingsQuery), &ds));
    EXPECT_TRUE(untouched(ds));
}

// QFile::resize cuts the file in place: size 0 empties it, and 4096 keeps only its first 4096
// bytes.
void truncateTo(const QString &path, qint64 size)
{
    QFile(path).resize(size);
}

INSTANTIATE_TEST_SUITE_P(
    Store, UnopenableStore,
    testing::Values(Damage{"ClosedHeader",
                           [](kvl::ComIF &com, const QString &p) {
                               // EncrypMDB on the file alone makes it unopenable;
                               // ClosedStoreOpensAfterTheHeaderIsRestored shows uncrypMDB undoing
                               // it.
                               com.EncrypMDB(reinterpret_cast<const char16_t *>(p.utf16()));
                           }},
                    Damage{"Missing", [](kvl::ComIF &, const QString &p) { QFile::remove(p); }},
                    Damage{"Empty", [](kvl::ComIF &, const QString &p) { truncateTo(p, 0); }},
                    Damage{"OnlyThePageZero",
                           [](kvl::ComIF &, const QString &p) { truncateTo(p, 4096); }},
                    Damage{"NotADatabase",
                           [](kvl::ComIF &, const QString &p) {
                               // The file stays present but holds plain text instead of a
                               // database.
                               QFile f(p);
                               if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                                   f.write("[settings]\nserver=x\n");
                           }}),
    [](const auto &info) { return std::string(info.param.name); });

// The stored port is scrambled with kind 1. Once uncrypMDB restores the file, connect succeeds
// without a dialog, and the value read back unscrambles to 3306 with the same kind.
TEST_F(ConnMDB, ClosedStoreOpensAfterTheHeaderIsRestored)
{
    writeStore(storePath(), {{QStringLiteral("库参数端口"), scrambled(QStringLiteral("3306"), 1)}});
    const char16_t *path = t(storePath());
    com->EncrypMDB(path);
    EXPECT_FALSE(connect());
    com->uncrypMDB(path);
    dialogs.clear();
    EXPECT_TRUE(connect());
    EXPECT_TRUE(ado->GetIFConn());
    EXPECT_TRUE(dialogs.shown.isEmpty());
    DataSet ds;
    ASSERT_TRUE(ado->GetDATA(t(SettingsQuery), &ds));
    ASSERT_EQ(ds.rowCountAll(), 1);
    EXPECT_EQ(QString::fromUtf16(com->MStrToStr(t(ds.valueAt(0, 1).toString().trimmed()), 1)),
              QStringLiteral("3306"));
}

// A second connect while one is open succeeds, but it reads from the first file even after the
// system folder moves to Other. Only after ADOFree does connect read Other/cfgdesk.DAT.
TEST_F(ConnMDB, SecondCallKeepsTheFirstFile)
{
    writeStore(storePath(), {{QStringLiteral("库参数服务器"), QStringLiteral("first")}});
    ASSERT_TRUE(connect());

    QDir(folder()).mkdir(QStringLiteral("Other"));
    const QString other = folder() + QStringLiteral("/Other/");
    writeStore(other + QStringLiteral("cfgdesk.DAT"),
               {{QStringLiteral("库参数服务器"), QStringLiteral("second")}});
    setSystemFolder(other);
    EXPECT_TRUE(connect());
    EXPECT_TRUE(ado->GetIFConn());

    DataSet ds;
    ASSERT_TRUE(ado->GetDATA(t(SettingsQuery), &ds));
    EXPECT_EQ(rowsOf(ds),
              (QList<QStringList>{{QStringLiteral("库参数服务器"), QStringLiteral("first")}}));

    // Only a new connection object takes the new folder.
    ado->ADOFree();
    ASSERT_TRUE(connect());
    ASSERT_TRUE(ado->GetDATA(t(SettingsQuery), &ds));
    EXPECT_EQ(rowsOf(ds),
              (QList<QStringList>{{QStringLiteral("库参数服务器"), QStringLiteral("second")}}));
}

// A missing service on either side makes ConnMDB give false.
TEST_F(ConnMDB, NoServicesGiveFalse)
{
    EXPECT_FALSE(kvl::ConnMDB(nullptr, ado.get()));
    EXPECT_FALSE(kvl::ConnMDB(com.get(), nullptr));
}

using GetDATA = StoreTest;

// One select case: the store to write, the statement, and the expected rows as texts in order.
struct Query
{
    const char *name;
    Pairs store;
    QString statement;
    QList<QStringList> expected; // rows as texts
};

class Select : public StoreTest, public testing::WithParamInterface<Query>
{
};

// The prefill must vanish: GetDATA replaces columns and rows, reports both columns as text of size
// 255, and its record count equals the number of rows.
TEST_P(Select, GivesTheWholeResultWithItsColumns)
{
    writeStore(storePath(), GetParam().store);
    ASSERT_TRUE(connect());
    DataSet ds;
    prefill(ds);
    ASSERT_TRUE(ado->GetDATA(t(GetParam().statement), &ds));
    EXPECT_EQ(fieldNames(ds), (QStringList{QStringLiteral("XMBT"), QStringLiteral("XMNR")}));
    for (const kvl::FieldDef &f : ds.fields()) {
        EXPECT_EQ(f.type, kvl::FieldType::Text);
        EXPECT_EQ(f.size, 255);
    }
    EXPECT_EQ(rowsOf(ds), GetParam().expected);
    EXPECT_EQ(ds.recordCount(), GetParam().expected.size());
}

// Covers a key outside the queried prefix, a key with a trailing blank and an empty value.
const Pairs Settings{{QStringLiteral("库参数服务器"), QStringLiteral("srv")},
                     {QStringLiteral("其他参数"), QStringLiteral("other")},
                     {QStringLiteral("库参数服务器 "), QStringLiteral(" padded ")},
                     {QStringLiteral("库参数端口"), QStringLiteral("")}};

// Keys are zero-padded to four digits (i = 7 gives 库参数0007), each with a 120-character value, so
// 300 of them fill many data pages.
Pairs manySettings(int n)
{
    Pairs p;
    for (int i = 0; i < n; ++i)
        p.append({QStringLiteral("库参数%1").arg(i, 4, 10, QLatin1Char('0')), QString(120, u'码')});
    return p;
}

QList<QStringList> asRows(const Pairs &p)
{
    QList<QStringList> rows;
    for (const auto &[k, v] : p)
        rows.append({k, v});
    return rows;
}

// LIKE keeps the padded key while = does not. A query without matches, or an empty store, still
// gives both columns with no rows.
INSTANTIATE_TEST_SUITE_P(
    Store, Select,
    testing::Values(Query{"LikeOnKey",
                          Settings,
                          SettingsQuery,
                          {{QStringLiteral("库参数服务器"), QStringLiteral("srv")},
                           {QStringLiteral("库参数服务器 "), QStringLiteral(" padded ")},
                           {QStringLiteral("库参数端口"), QString()}}},
                    Query{"ExactKeyWithoutBlank",
                          Settings,
                          QStringLiteral("select XMBT, XMNR from XTCS where XMBT = '库参数服务器'"),
                          {{QStringLiteral("库参数服务器"), QStringLiteral("srv")}}},
                    Query{"NoMatchKeepsColumns",
                          Settings,
                          QStringLiteral("select * from XTCS where XMBT like '无%'"),
                          {}},
                    Query{"EmptyStore", {}, SettingsQuery, {}},
                    Query{"ManyDataPages", manySettings(300), SettingsQuery,
                          asRows(manySettings(300))}),
    [](const auto &info) { return std::string(info.param.name); });

// A key stored with a trailing blank comes back with it, so a lookup by the bare key finds
// nothing.
TEST_F(GetDATA, KeyWithATrailingBlankIsNotTheSetting)
{
    writeStore(storePath(),
               {{QStringLiteral("库参数用户名 "), scrambled(QStringLiteral("root"), 1)}});
    ASSERT_TRUE(connect());
    DataSet ds;
    ASSERT_TRUE(ado->GetDATA(t(SettingsQuery), &ds));
    ASSERT_EQ(ds.rowCountAll(), 1);
    EXPECT_FALSE(ds.locate(QStringLiteral("XMBT"), QStringLiteral("库参数用户名")));
    EXPECT_EQ(ds.valueAt(0, 0).toString(), QStringLiteral("库参数用户名 "));
}

// Each value is scrambled with its kind and stored behind a blank. After trimming, MStrToStr with
// the same kind gives the plain text back, quotes included, and the long ID comes back digit for
// digit.
TEST_F(GetDATA, StoredSettingsUnscrambleWithTheirKind)
{
    const Pairs plain{{QStringLiteral("库参数服务器"), QStringLiteral("127.0.0.1")},
                      {QStringLiteral("库参数用户名"), QStringLiteral("kvl")},
                      {QStringLiteral("库参数用户密码"), QStringLiteral("p@ss 'word'")},
                      {QStringLiteral("库参数数据库名"), QStringLiteral("kvl_meet")},
                      {QStringLiteral("库参数端口"), QStringLiteral("3306")},
                      {QStringLiteral("库参数单位ID"), QStringLiteral("9007199254740993")}};
    const QList<int> kinds{1, 1, 2, 1, 1, 2};
    Pairs stored;
    for (qsizetype i = 0; i < plain.size(); ++i)
        // blanks around a stored value are ignored by the readers
        stored.append({plain[i].first, QStringLiteral(" ") + scrambled(plain[i].second, kinds[i])});
    writeStore(storePath(), stored);
    ASSERT_TRUE(connect());
    DataSet ds;
    ASSERT_TRUE(ado->GetDATA(t(SettingsQuery), &ds));
    ASSERT_EQ(ds.rowCountAll(), plain.size());
    for (qsizetype i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(ds.valueAt(i, 0).toString(), plain[i].first);
        const QString value = ds.valueAt(i, 1).toString().trimmed();
        EXPECT_EQ(QString::fromUtf16(com->MStrToStr(t(value), kinds[i])), plain[i].second);
    }
}

struct Bad
{
    const char *name;
    QString statement;
};

class RejectedSelect : public StoreTest, public testing::WithParamInterface<Bad>
{
};

// A bad statement throws StoreError to the caller instead of showing a dialog, the dataset keeps
// its prefill, and the same store answers the next query.
TEST_P(RejectedSelect, RaisesToTheCallerAndLeavesTheDataset)
{
    writeStore(storePath(), Settings);
    ASSERT_TRUE(connect());
    DataSet ds;
    prefill(ds);
    EXPECT_THROW(ado->GetDATA(t(GetParam().statement), &ds), kvl::StoreError);
    EXPECT_TRUE(untouched(ds));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // the store stays usable
    EXPECT_TRUE(ado->GetDATA(t(SettingsQuery), &ds));
}

INSTANTIATE_TEST_SUITE_P(Store, RejectedSelect,
                         testing::Values(Bad{"MissingTable", QStringLiteral("select * from XTCS2")},
                                         Bad{"SyntaxError", QStringLiteral("select * form XTCS")},
                                         Bad{"MissingColumn",
                                             QStringLiteral("select XMZZ from XTCS")},
                                         Bad{"EmptyText", QString()}),
                         [](const auto &info) { return std::string(info.param.name); });

// Without ConnMDB no store is open, so GetDATA refuses and leaves the prefill.
TEST_F(GetDATA, BeforeConnMDBGivesFalseAndTouchesNothing)
{
    writeStore(storePath(), Settings);
    DataSet ds;
    prefill(ds);
    EXPECT_FALSE(ado->GetDATA(t(SettingsQuery), &ds));
    EXPECT_TRUE(untouched(ds));
    // the flag alone opens nothing
    ado->SetIFConn(true);
    EXPECT_FALSE(ado->GetDATA(t(SettingsQuery), &ds));
    EXPECT_TRUE(untouched(ds));
}

// A null dataset gives false even with the store open.
TEST_F(GetDATA, NoDatasetGivesFalse)
{
    writeStore(storePath(), Settings);
    ASSERT_TRUE(connect());
    EXPECT_FALSE(ado->GetDATA(t(SettingsQuery), nullptr));
}

// Clearing the flag after a good connect is enough to refuse queries.
TEST_F(GetDATA, FlagSetFalseStopsQueries)
{
    writeStore(storePath(), Settings);
    ASSERT_TRUE(connect());
    ado->SetIFConn(false);
    DataSet ds;
    prefill(ds);
    EXPECT_FALSE(ado->GetDATA(t(SettingsQuery), &ds));
    EXPECT_TRUE(untouched(ds));
}

// `ran` is the result DoMDBBycon must give once connected.
struct Statement
{
    const char *name;
    QString sql;
    bool ran;
};

class DoMDBBycon : public StoreTest, public testing::WithParamInterface<Statement>
{
};

// mdbtools reads Jet files and cannot change them: only statements that read run.
TEST_P(DoMDBBycon, RunsWhatTheStoreCanRunAndNeverShowsAMessage)
{
    writeStore(storePath(), Settings);
    EXPECT_FALSE(ado->DoMDBBycon(GetParam().sql));
    ASSERT_TRUE(connect());
    EXPECT_EQ(ado->DoMDBBycon(GetParam().sql), GetParam().ran);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    DataSet ds;
    ASSERT_TRUE(ado->GetDATA(t(QStringLiteral("select * from XTCS")), &ds));
    EXPECT_EQ(rowsOf(ds), asRows(Settings));
}

// Only the select on an existing table is expected to run.
INSTANTIATE_TEST_SUITE_P(
    Store, DoMDBBycon,
    testing::Values(
        Statement{"Select", QStringLiteral("select * from XTCS"), true},
        Statement{"Update", QStringLiteral("update XTCS set XMNR = 'x' where XMBT = '库参数端口'"),
                  false},
        Statement{"Insert", QStringLiteral("insert into XTCS (XMBT, XMNR) values ('a', 'b')"),
                  false},
        Statement{"Delete", QStringLiteral("delete from XTCS"), false},
        Statement{"MissingTable", QStringLiteral("select * from NOPE"), false}),
    [](const auto &info) { return std::string(info.param.name); });

using Interface = StoreTest;

// Queries for IID_ADODataIF and IID_IUnknown give the same object with one more reference each.
// The count is back at its start at the end, so every handle from query gave its reference back.
// IID_ComIF gives E_NoInterface and an empty handle; the out pointer starts at its own address so
// that its nulling shows. A null out pointer gives E_Pointer.
TEST_F(Interface, AnswersItsOwnAndTheBaseGuidOnly)
{
    const auto before = static_cast<kvl::TADOData *>(ado.get())->refCount();
    for (const kvl::Guid &iid : {kvl::IID_ADODataIF, kvl::IID_IUnknown}) {
        auto other = ado.query<kvl::ADODataIF>(iid);
        ASSERT_TRUE(other);
        EXPECT_EQ(other.get(), ado.get());
        EXPECT_EQ(static_cast<kvl::TADOData *>(ado.get())->refCount(), before + 1);
    }
    EXPECT_FALSE(ado.query<kvl::ADODataIF>(kvl::IID_ComIF));
    void *out = &out;
    EXPECT_EQ(ado->QueryInterface(kvl::IID_ComIF, &out), kvl::E_NoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(ado->QueryInterface(kvl::IID_ADODataIF, nullptr), kvl::E_Pointer);
    EXPECT_EQ(static_cast<kvl::TADOData *>(ado.get())->refCount(), before);
}

// ADOFree closes the store yet leaves the flag true, and both GetDATA and DoMDBBycon then give
// false.
TEST_F(Interface, ADOFreeKeepsTheFlag)
{
    writeStore(storePath(), Settings);
    ASSERT_TRUE(connect());
    ado->ADOFree();
    EXPECT_TRUE(ado->GetIFConn());
    DataSet ds;
    EXPECT_FALSE(ado->GetDATA(t(SettingsQuery), &ds));
    EXPECT_FALSE(ado->DoMDBBycon(QStringLiteral("select * from XTCS")));
}

} // namespace
