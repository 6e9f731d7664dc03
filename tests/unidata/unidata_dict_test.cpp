// Dictionary lookups of the MySQL service against KVL_DICT rows in the private server.

#include "CommonInterfaceRealization.h"
#include "UniIterfaceRealization.h"
#include "dataset.h"
#include "datasource.h" // gridcolumn.h holds a QPointer to it
#include "gridcolumn.h"
#include "sqlquote.h"
#include "testdb.h"

#include <QComboBox>
#include <QTest>

#include <memory>
#include <optional>

using kvl::ComPtr;
using kvl::UniDataIF;
using OptText = std::optional<QString>;

namespace {

// The returned pointer points into s's own buffer, so it is valid only while s lives. For a
// temporary, that is until the end of the full expression.
const char16_t *u16(const QString &s)
{
    return reinterpret_cast<const char16_t *>(s.utf16());
}

// A text argument of the interface: a null QString stands for a null pointer.
const char16_t *arg(const QString &s)
{
    return s.isNull() ? nullptr : u16(s);
}

// A null pointer becomes nullopt, so a test can tell "no answer" apart from an empty text.
OptText result(const char16_t *t)
{
    return t ? OptText(QString::fromUtf16(t)) : std::nullopt;
}

// One kvl_dict row stores this category with blanks around it, which checks that lookups trim the
// stored column.
const QString Staff = QStringLiteral("会务人员");

} // namespace

// Every slot shares one service connected to a fresh database seeded with kvl_dict rows. init sets
// the category to 1 before each test.
class UniDictTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<kvltest::TestDb> m_db;
    ComPtr<kvl::ComIF> m_com;
    ComPtr<UniDataIF> m_uni;

    // The cases show SetBSXMLB choosing which memo tag counts. With 1, rows tagged [L1] match;
    // with 2, rows tagged [L2] match.
    void category(int c) { m_com->SetBSXMLB(c); }

private Q_SLOTS:
    void initTestCase()
    {
        const kvltest::DbSettings s =
            kvltest::TestDb::freshDatabase(QStringLiteral("kvl_unidata_dict"));
        m_db = std::make_unique<kvltest::TestDb>(s.database);
        // Inserted in this order, so rows of one code come back in it.
        m_db->execScript(QStringLiteral("INSERT INTO kvl_dict (category, code, lemma, memo) VALUES "
                                        "('设置', '1001', '设置值', ''),"
                                        "('项目类型', '112002', '个人', NULL),"
                                        "('项目类型', '112003', '集体', ''),"
                                        "('田径项目', '101', '十项全能', '[L1],X112002,Q101'),"
                                        "('田径项目', '102', '七项全能', 'X112003 Q102'),"
                                        "('田径项目', '103', '长名', 'Q1010'),"
                                        "('田径项目', '104', '短名', 'Q7'),"
                                        "('田径项目', '105', '零', '[L1],X0'),"
                                        "('田径项目', '106', '空', '[L1],X'),"
                                        "('田径项目', '107', '无', 'X999999'),"
                                        "('田径项目', '108', '升序', '[A1],Xabc'),"
                                        "('田径项目', '109', '小写', '[a1]'),"
                                        "('田径项目', '110', '路径', 'G120'),"
                                        "('田径项目', '111', '坏全能', 'Qab1'),"
                                        "('路径', '120', 'a/b/c', ''),"
                                        "('重复', '200', 'first', 'm-first'),"
                                        "('重复', '200', 'second', 'm-second'),"
                                        "(' 会务人员 ', '301', '裁判', '[L1]'),"
                                        "('会务人员', '302', '记录员', '[L1]'),"
                                        "('会务人员', '303', ' 司线员 ', '[L2]'),"
                                        "('a''b', '310', 'c\\\\d''e', 'quoted'),"
                                        "('文本码', 'abc', '端口', '')"));
        // t_sub is refilled by deleteSubEvents before each of its rows.
        m_db->exec(QStringLiteral("CREATE TABLE t_sub (code INT)"));
        m_com = ComPtr<kvl::ComIF>(new kvl::TCommonData);
        m_uni = ComPtr<UniDataIF>(new kvl::TUniData);
        // cleanupTestCase passes nulls to HoldServices again after freeing the service.
        kvl::HoldServices(m_com.get(), m_uni.get(), nullptr);
        kvl::MySqlParams p{s.host, s.user, s.password, s.database, QString::number(s.port)};
        QVERIFY(kvl::ConnectUni(m_uni.get(), p));
    }
    // Resetting the category to 1 keeps a row that set another value from affecting the next test.
    void init() { category(1); }
    void cleanupTestCase()
    {
        m_uni->UniFree();
        kvl::HoldServices(nullptr, nullptr, nullptr);
    }

    // The op column chooses the method; cd is a code, and cg and lm are a category and a lemma.
    // GetItem returns the first of the two rows with code 200 (in insert order) and keeps the
    // blanks around 司线员. A NULL memo gives "". Getmemo2 trims the stored columns but not its
    // arguments. Quotes and backslashes in the arguments are matched literally, and the injection
    // text finds nothing.
    void textLookups_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("cd");
        QTest::addColumn<QString>("cg");
        QTest::addColumn<QString>("lm");
        QTest::addColumn<QString>("expected");
        QTest::newRow("item") << "GetItem" << 1001 << QString() << QString() << "设置值";
        QTest::newRow("item_missing") << "GetItem" << 999 << QString() << QString() << "";
        QTest::newRow("item_first_of_two") << "GetItem" << 200 << QString() << QString() << "first";
        QTest::newRow("item_untrimmed") << "GetItem" << 303 << QString() << QString() << " 司线员 ";
        QTest::newRow("memo") << "Getmemo" << 101 << QString() << QString() << "[L1],X112002,Q101";
        QTest::newRow("memo_null") << "Getmemo" << 112002 << QString() << QString() << "";
        QTest::newRow("memo_missing") << "Getmemo" << 999 << QString() << QString() << "";
        QTest::newRow("category") << "GetCategory" << 301 << QString() << QString() << " 会务人员 ";
        QTest::newRow("category_missing") << "GetCategory" << 999 << QString() << QString() << "";
        QTest::newRow("memo2") << "Getmemo2" << 0 << "田径项目"
                               << "十项全能"
                               << "[L1],X112002,Q101";
        QTest::newRow("memo2_column_trimmed") << "Getmemo2" << 0 << Staff << "裁判"
                                              << "[L1]";
        QTest::newRow("memo2_lemma_trimmed") << "Getmemo2" << 0 << Staff << "司线员"
                                             << "[L2]";
        QTest::newRow("memo2_argument_not_trimmed") << "Getmemo2" << 0 << " 会务人员"
                                                    << "裁判"
                                                    << "";
        QTest::newRow("memo2_quotes_backslash") << "Getmemo2" << 0 << "a'b"
                                                << "c\\d'e"
                                                << "quoted";
        QTest::newRow("memo2_injection") << "Getmemo2" << 0 << "x' OR '1'='1"
                                         << "y"
                                         << "";
        QTest::newRow("memo2_null_texts") << "Getmemo2" << 0 << QString() << QString() << "";
    }
    void textLookups()
    {
        QFETCH(QString, op);
        QFETCH(int, cd);
        QFETCH(QString, cg);
        QFETCH(QString, lm);
        QFETCH(QString, expected);
        const char16_t *got = nullptr;
        if (op == u"GetItem")
            got = m_uni->GetItem(cd);
        else if (op == u"Getmemo")
            got = m_uni->Getmemo(cd);
        else if (op == u"GetCategory")
            got = m_uni->GetCategory(cd);
        else
            got = m_uni->Getmemo2(arg(cg), arg(lm));
        QVERIFY(got != nullptr); // never null, even when nothing was found
        QCOMPARE(QString::fromUtf16(got), expected);
        // Twenty-two rows are seeded, so this count shows that no lookup, including the injection
        // case, changed the table.
        QCOMPARE(m_db->count(QStringLiteral("SELECT COUNT(*) FROM kvl_dict")), 22);
    }

    // With which 1, GetItemCode1 matches category and lemma. With which 2, GetItemCode2 also needs
    // the [Ln] tag to equal bsxmlb: 司线员 is tagged [L2], so it gives 0 with bsxmlb 1 and 303 with
    // bsxmlb 2. An untagged row (个人, memo NULL) gives 0.
    void itemCodes_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("bsxmlb");
        QTest::addColumn<QString>("cg");
        QTest::addColumn<QString>("lm");
        QTest::addColumn<int>("expected");
        QTest::newRow("code1") << 1 << 1 << Staff << "记录员" << 302;
        QTest::newRow("code1_missing") << 1 << 1 << Staff << "无人" << 0;
        QTest::newRow("code1_quotes") << 1 << 1 << "a'b"
                                      << "c\\d'e" << 310;
        QTest::newRow("code2_tagged") << 2 << 1 << Staff << "裁判" << 301;
        QTest::newRow("code2_other_category") << 2 << 1 << Staff << "司线员" << 0;
        QTest::newRow("code2_category_2") << 2 << 2 << Staff << "司线员" << 303;
        QTest::newRow("code2_untagged") << 2 << 1 << "项目类型"
                                        << "个人" << 0;
    }
    void itemCodes()
    {
        QFETCH(int, which);
        QFETCH(int, bsxmlb);
        QFETCH(QString, cg);
        QFETCH(QString, lm);
        QFETCH(int, expected);
        category(bsxmlb);
        const int got = which == 1 ? m_uni->GetItemCode1(u16(cg), u16(lm))
                                   : m_uni->GetItemCode2(u16(cg), u16(lm));
        QCOMPARE(got, expected);
    }
    void itemCodeOfATextCodeRaises()
    {
        // The row's code is the text abc, which cannot be turned into a number.
        QVERIFY_THROWS_EXCEPTION(kvl::ConvertError, m_uni->GetItemCode1(u"文本码", u"端口"));
    }

    // GetICJPXLX gives 1 only for row 108, tagged [A1]. The lower-case [a1], an untagged memo and
    // a missing code all give 0.
    void ascending_data()
    {
        QTest::addColumn<int>("cd");
        QTest::addColumn<int>("expected");
        QTest::newRow("tagged") << 108 << 1;
        QTest::newRow("lower_case_tag") << 109 << 0;
        QTest::newRow("untagged") << 101 << 0;
        QTest::newRow("missing") << 999 << 0;
    }
    void ascending()
    {
        QFETCH(int, cd);
        QFETCH(int, expected);
        QCOMPARE(m_uni->GetICJPXLX(cd), expected);
    }

    // GetDPM returns the value after the letter cpc among memo elements separated by commas or
    // blanks. For example, 101 holds "[L1],X112002,Q101", so X gives 112002. The letter is matched
    // exactly and case-sensitively. A missing element gives null, while a bare X gives empty text.
    // A given memo replaces the stored one; an empty given memo gives null.
    void elements_data()
    {
        QTest::addColumn<int>("cd");
        QTest::addColumn<QString>("cpc");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<OptText>("expected");
        QTest::newRow("kind") << 101 << "X" << QString() << OptText(u"112002"_qs);
        QTest::newRow("all_round") << 101 << "Q" << QString() << OptText(u"101"_qs);
        QTest::newRow("missing_element") << 101 << "G" << QString() << OptText();
        QTest::newRow("blank_separated") << 102 << "Q" << QString() << OptText(u"102"_qs);
        QTest::newRow("letter_alone") << 106 << "X" << QString() << OptText(u""_qs);
        QTest::newRow("longer_cpc") << 101 << "X1" << QString() << OptText();
        QTest::newRow("case_sensitive") << 101 << "x" << QString() << OptText();
        QTest::newRow("missing_code") << 999 << "X" << QString() << OptText();
        QTest::newRow("memo_given_wins") << 101 << "X"
                                         << "X5,Q9" << OptText(u"5"_qs);
        QTest::newRow("memo_given_empty") << 101 << "X"
                                          << "" << OptText();
    }
    void elements()
    {
        QFETCH(int, cd);
        QFETCH(QString, cpc);
        QFETCH(QString, memo);
        QFETCH(OptText, expected);
        QCOMPARE(result(m_uni->GetDPM(cd, u16(cpc), arg(memo))), expected);
    }

    // GetDATAFM reads the code in the cpc element and returns that code's lemma. For example,
    // 101's X112002 leads to row 112002, whose lemma is 个人. X0 or a bare X gives null, but a code
    // with no row (999999) gives empty text. For G120, the lemma a/b/c comes back with backslashes
    // in place of the slashes.
    void elementLemma_data()
    {
        QTest::addColumn<int>("cd");
        QTest::addColumn<QString>("cpc");
        QTest::addColumn<OptText>("expected");
        QTest::newRow("kind_name") << 101 << "X" << OptText(u"个人"_qs);
        QTest::newRow("blank_separated") << 102 << "X" << OptText(u"集体"_qs);
        QTest::newRow("zero") << 105 << "X" << OptText();
        QTest::newRow("no_value") << 106 << "X" << OptText();
        QTest::newRow("no_entry") << 107 << "X" << OptText(u""_qs);
        QTest::newRow("no_element") << 101 << "G" << OptText();
        QTest::newRow("g_slashes") << 110 << "G" << OptText(u"a\\b\\c"_qs);
        QTest::newRow("missing_code") << 999 << "X" << OptText();
    }
    void elementLemma()
    {
        QFETCH(int, cd);
        QFETCH(QString, cpc);
        QFETCH(OptText, expected);
        QCOMPARE(result(m_uni->GetDATAFM(cd, u16(cpc))), expected);
    }
    void elementLemmaOfANonNumberRaises()
    {
        // Row 108's X value is abc, which is not a number.
        QVERIFY_THROWS_EXCEPTION(kvl::ConvertError, m_uni->GetDATAFM(108, u"X"));
    }

    // The Q value decides the answer: Q101 and Q123 give true, while Q1010 and Q7 give false. A
    // given memo replaces the stored one, and a code of 0 or below with no memo gives false.
    void allRound_data()
    {
        QTest::addColumn<int>("cd");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<bool>("expected");
        QTest::newRow("q101") << 101 << QString() << true;
        QTest::newRow("q1010") << 103 << QString() << false;
        QTest::newRow("q7") << 104 << QString() << false;
        QTest::newRow("no_q") << 112002 << QString() << false;
        QTest::newRow("zero_code") << 0 << QString() << false;
        QTest::newRow("negative_code") << -101 << QString() << false;
        QTest::newRow("memo_given") << 0 << "[L1],Q123" << true;
        QTest::newRow("memo_given_wins") << 101 << "X1" << false;
    }
    void allRound()
    {
        QFETCH(int, cd);
        QFETCH(QString, memo);
        QFETCH(bool, expected);
        QCOMPARE(m_uni->IFQNXM(cd, arg(memo)), expected);
    }

    // SC_QN_XMDM turns at most the first three digits of the Q value into a thousand-wide range.
    // Q1010 uses 101 and gives 101000 to 101999, while Q7 gives 7000 to 7999. No Q, or a Q with no
    // digits, gives null.
    void subEventRange_data()
    {
        QTest::addColumn<int>("cd");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<OptText>("expected");
        QTest::newRow("q101") << 101 << QString()
                              << OptText(u"FN_CSXM_DM >= 101000 AND FN_CSXM_DM <= 101999"_qs);
        QTest::newRow("q1010_first_three")
            << 103 << QString() << OptText(u"FN_CSXM_DM >= 101000 AND FN_CSXM_DM <= 101999"_qs);
        QTest::newRow("q7") << 104 << QString()
                            << OptText(u"FN_CSXM_DM >= 7000 AND FN_CSXM_DM <= 7999"_qs);
        QTest::newRow("no_q") << 112002 << QString() << OptText();
        QTest::newRow("missing_code") << 999 << QString() << OptText();
        QTest::newRow("memo_given")
            << 0 << "Q5" << OptText(u"FN_CSXM_DM >= 5000 AND FN_CSXM_DM <= 5999"_qs);
        QTest::newRow("q_without_digits") << 0 << "Q" << OptText();
    }
    void subEventRange()
    {
        QFETCH(int, cd);
        QFETCH(QString, memo);
        QFETCH(OptText, expected);
        QCOMPARE(result(m_uni->SC_QN_XMDM(cd, u"FN_CSXM_DM", arg(memo))), expected);
    }
    void subEventRangeOfANonNumberRaises()
    {
        // Row 111 holds Qab1, whose value does not start with digits.
        QVERIFY_THROWS_EXCEPTION(kvl::ConvertError, m_uni->SC_QN_XMDM(111, u"c", nullptr));
    }
    void subEventRangeColumnFromTheBuffer()
    {
        // A column text just returned by the service is itself in the buffer.
        const char16_t *column = m_uni->GetItem(303);
        // The result must be built correctly even though its column argument points into the very
        // buffer it overwrites. The blanks around the stored lemma are kept.
        QCOMPARE(result(m_uni->SC_QN_XMDM(0, column, u"Q2")),
                 OptText(u" 司线员  >= 2000 AND  司线员  <= 2999"_qs));
    }

    // SC_QN_XM runs the DELETE on the server and drops the rows matching where from the in-memory
    // dataset, which is left unfiltered. For matching, 101001 and 101002 go from both places,
    // leaving 2 rows on the server. For nothing_matches, all four rows stay. For not_connected,
    // the server keeps all 4 rows, but the dataset still loses the matching rows.
    void deleteSubEvents_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("serverLeft");
        QTest::addColumn<QList<int>>("memoryLeft");
        const QString range = QStringLiteral("code >= 101000 AND code <= 101999");
        QTest::newRow("matching") << true << range << 2 << QList<int>{102000, 5};
        QTest::newRow("nothing_matches")
            << true << QStringLiteral("code = 42") << 4 << QList<int>{101001, 102000, 101002, 5};
        QTest::newRow("not_connected") << false << range << 4 << QList<int>{102000, 5};
    }
    void deleteSubEvents()
    {
        QFETCH(bool, connected);
        QFETCH(QString, where);
        QFETCH(int, serverLeft);
        QFETCH(QList<int>, memoryLeft);
        m_db->execScript(QStringLiteral(
            "DELETE FROM t_sub; INSERT INTO t_sub VALUES (101001),(102000),(101002),(5)"));
        kvl::DataSet ds;
        QVERIFY(m_uni->GetDATA(u"SELECT code FROM t_sub", &ds));
        // This service is never connected, so it is used for the not_connected row.
        ComPtr<UniDataIF> fresh(new kvl::TUniData);
        UniDataIF *uni = connected ? m_uni.get() : fresh.get();
        uni->SC_QN_XM(&ds, u16(QStringLiteral("DELETE FROM t_sub WHERE ") + where), u16(where));
        QCOMPARE(m_db->count(QStringLiteral("SELECT COUNT(*) FROM t_sub")), serverLeft);
        QVERIFY(!ds.filtered());
        QList<int> left;
        for (ds.first(); !ds.eof(); ds.next())
            left << ds.field(QStringLiteral("code")).asInteger();
        QCOMPARE(left, memoryLeft);
    }

    // AddGrigComb fills the column with the lemmas of category ct, keeping their blanks. A
    // positive itype puts an empty text first, 0 lists only the lemmas, -1 keeps rows whose [Ln]
    // tag equals bsxmlb, and -2 runs ct as a statement. An empty result or a failing statement
    // leaves the earlier items as they were.
    void gridChoices_data()
    {
        QTest::addColumn<QString>("ct");
        QTest::addColumn<int>("itype");
        QTest::addColumn<int>("bsxmlb");
        QTest::addColumn<QStringList>("expected");
        const QStringList old{QStringLiteral("old")};
        QTest::newRow("with_empty_first")
            << Staff << 1 << 1 << QStringList{"", "裁判", "记录员", " 司线员 "};
        QTest::newRow("any_positive")
            << Staff << 7 << 1 << QStringList{"", "裁判", "记录员", " 司线员 "};
        QTest::newRow("plain") << Staff << 0 << 1 << QStringList{"裁判", "记录员", " 司线员 "};
        QTest::newRow("tagged_category_1") << Staff << -1 << 1 << QStringList{"裁判", "记录员"};
        QTest::newRow("tagged_category_2") << Staff << -1 << 2 << QStringList{" 司线员 "};
        QTest::newRow("tagged_none") << Staff << -1 << 4 << old;
        QTest::newRow("statement") << "SELECT lemma FROM kvl_dict WHERE code = '101'" << -2 << 1
                                   << QStringList{"十项全能"};
        QTest::newRow("empty_category") << "没有" << 1 << 1 << old;
        QTest::newRow("failing_statement") << "SELECT nonsense" << -2 << 1 << old;
        QTest::newRow("quote_in_category") << "a'b" << 0 << 1 << QStringList{"c\\d'e"};
    }
    void gridChoices()
    {
        QFETCH(QString, ct);
        QFETCH(int, itype);
        QFETCH(int, bsxmlb);
        QFETCH(QStringList, expected);
        category(bsxmlb);
        kvl::GridColumn column(QStringLiteral("FC_ZW"));
        column.setItems({QStringLiteral("old")});
        m_uni->AddGrigComb(u16(ct), &column, itype);
        QCOMPARE(column.items(), expected);
    }
    // An unconnected service leaves the column's earlier items untouched.
    void gridChoicesNotConnected()
    {
        ComPtr<UniDataIF> fresh(new kvl::TUniData);
        kvl::GridColumn column(QStringLiteral("FC_ZW"));
        column.setItems({QStringLiteral("old")});
        fresh->AddGrigComb(u16(Staff), &column, 1);
        QCOMPARE(column.items(), QStringList{QStringLiteral("old")});
    }

    // The stale items are removed in every case. With intType 2 the lemma column of the result is
    // loaded, while intType 1 or 0 loads nothing. For intType2, 1 adds 全选 first, 2 makes the first
    // item current, and 3 does both. Index 0 becomes current only when rows were loaded; otherwise
    // the current index is -1.
    void comboChoices_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("intType");
        QTest::addColumn<int>("intType2");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("current");
        const QString staff = QStringLiteral(
            "SELECT * FROM kvl_dict WHERE TRIM(category) = '会务人员' ORDER BY code");
        const QString none = QStringLiteral("SELECT * FROM kvl_dict WHERE code = '-1'");
        const QStringList names{QStringLiteral("裁判"), QStringLiteral("记录员"),
                                QStringLiteral("司线员")};
        const QStringList all = QStringList{QStringLiteral("全选")} + names;
        QTest::newRow("rows_no_choice") << staff << 2 << 0 << names << -1;
        QTest::newRow("rows_all_first") << staff << 2 << 1 << all << -1;
        QTest::newRow("rows_first_current") << staff << 2 << 2 << names << 0;
        QTest::newRow("rows_all_current") << staff << 2 << 3 << all << 0;
        QTest::newRow("no_rows_all") << none << 2 << 3 << QStringList{"全选"} << -1;
        QTest::newRow("no_rows_first") << none << 2 << 2 << QStringList{} << -1;
        QTest::newRow("no_load") << staff << 1 << 0 << QStringList{} << -1;
        QTest::newRow("no_load_all") << staff << 0 << 3 << QStringList{"全选"} << -1;
        QTest::newRow("failing") << "SELECT nonsense" << 2 << 2 << QStringList{} << -1;
    }
    void comboChoices()
    {
        QFETCH(QString, sql);
        QFETCH(int, intType);
        QFETCH(int, intType2);
        QFETCH(QStringList, expected);
        QFETCH(int, current);
        QComboBox combo;
        combo.addItems({QStringLiteral("stale1"), QStringLiteral("stale2")});
        combo.setCurrentIndex(1);
        m_uni->AddComboBoxItem(&combo, u"lemma", u16(sql), intType, intType2);
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items << combo.itemText(i);
        QCOMPARE(items, expected);
        QCOMPARE(combo.currentIndex(), current);
    }
    void comboColumnMissingRaises()
    {
        // The column FC_Group is not in the result, and the service raises DataSetError for that
        // rather than skipping it.
        QComboBox combo;
        QVERIFY_THROWS_EXCEPTION(
            kvl::DataSetError,
            m_uni->AddComboBoxItem(&combo, u"FC_Group", u"SELECT lemma FROM kvl_dict", 2, 0));
    }

    // Before the service is connected every lookup gives its empty answer.
    void notConnected()
    {
        ComPtr<UniDataIF> fresh(new kvl::TUniData);
        QCOMPARE(result(fresh->GetItem(1001)), OptText(u""_qs));
        QCOMPARE(result(fresh->Getmemo(101)), OptText(u""_qs));
        QCOMPARE(result(fresh->Getmemo2(u"田径项目", u"十项全能")), OptText(u""_qs));
        QCOMPARE(result(fresh->GetCategory(301)), OptText(u""_qs));
        QCOMPARE(fresh->GetICJPXLX(108), 0);
        QCOMPARE(fresh->GetItemCode1(u16(Staff), u"记录员"), 0);
        QCOMPARE(fresh->GetItemCode2(u16(Staff), u"裁判"), 0);
        QCOMPARE(fresh->IFQNXM(101, nullptr), false);
        // With a memo given, IFQNXM, SC_QN_XMDM and GetDPM answer without the database, so a
        // connection is not needed for them.
        QCOMPARE(fresh->IFQNXM(0, u"Q101"), true);
        QCOMPARE(result(fresh->SC_QN_XMDM(101, u"c", nullptr)), OptText());
        QCOMPARE(result(fresh->SC_QN_XMDM(0, u"c", u"Q3")), OptText(u"c >= 3000 AND c <= 3999"_qs));
        QCOMPARE(result(fresh->GetDATAFM(101, u"X")), OptText());
        QCOMPARE(result(fresh->GetDPM(101, u"X", nullptr)), OptText());
        QCOMPARE(result(fresh->GetDPM(0, u"X", u"X9")), OptText(u"9"_qs));
        QComboBox combo;
        // Even unconnected, intType2 3 adds 全选, but no item is made current.
        fresh->AddComboBoxItem(&combo, u"lemma", u"SELECT * FROM kvl_dict", 2, 3);
        QCOMPARE(combo.count(), 1);
        QCOMPARE(combo.itemText(0), QStringLiteral("全选"));
        QCOMPARE(combo.currentIndex(), -1);
    }
};

// QTEST_MAIN supplies main. The moc include below it is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(UniDictTest)
#include "unidata_dict_test.moc"
