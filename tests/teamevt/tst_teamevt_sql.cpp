// The team statements: their texts, what they store and read on the real server with hostile
// texts, numbers that are no numbers, and the team number's composition.

#include "CommonInterfaceRealization.h"
#include "F_Common.h"
#include "TeamSql.h"
#include "UniIterfaceRealization.h"
#include "converterror.h"
#include "dataset.h"
#include "fixture.h"
#include "pluginservices.h"
#include "testdb.h"
#include "unistate.h"
#include "utf16text.h"

#include <QtTest>

#include <functional>
#include <memory>

using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;
using teamevt::GetTeamInsertSql;
using teamevt::GetTeamListSql;
using teamevt::GetTeamSql;
using teamevt::ReleaseMemberSql;

using Builder = std::function<QString()>;
// Registers the builder type with Qt's meta-type system, which QTest::addColumn and QFETCH need to
// carry a std::function through a data table. Each row therefore holds a deferred call, so a
// builder that throws does so inside the test function and not while the table is built.
Q_DECLARE_METATYPE(Builder)

class TeamSql : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void statementTexts_data();
    void statementTexts();
    void insertStoresHostileTexts_data();
    void insertStoresHostileTexts();
    void linkAndReleaseRoundTrip();
    void listsReadTheFixture_data();
    void listsReadTheFixture();
    void notNumbersRaise_data();
    void notNumbersRaise();
    void teamNumber_data();
    void teamNumber();

private:
    // An empty row of kvl_ttxmb's columns with the given texts, the rest blank.
    void teamDataSet(kvl::DataSet &ds, const QMap<QString, QVariant> &values);

    // Used to load the fixture and to read rows back directly, without going through G_UniDataIF.
    std::unique_ptr<kvltest::TestDb> m_db;
    std::unique_ptr<kvltest::PluginServices> m_services;
};

void TeamSql::initTestCase()
{
    // freshDatabase returns the settings of a database by this name. m_db opens it and
    // PluginServices::connect hands the same settings to the plugin, so both see the same data.
    const kvltest::DbSettings s = kvltest::TestDb::freshDatabase(QStringLiteral("kvl_teamevt_sql"));
    m_db = std::make_unique<kvltest::TestDb>(s.database);
    m_services = std::make_unique<kvltest::PluginServices>();
    // The meet and category must be set before any statement is built, because the expected texts
    // carry them. Those texts hold 8101, so they pass only while teamtest::Meet is 8101.
    G_ComIF->SetKVLID(teamtest::Meet);
    G_ComIF->SetBSXMLB(1);
    QVERIFY(kvltest::PluginServices::connect(s));
}

void TeamSql::cleanupTestCase()
{
    // Services are released before the database handle, the reverse of the order they were created
    // in.
    m_services.reset();
    m_db.reset();
}

void TeamSql::init()
{
    // QtTest calls this before each test function and before each data row. Every
    // insertStoresHostileTexts row can therefore reuse FN_ID 9001, and the team-77 link of
    // linkAndReleaseRoundTrip does not leak into later tests.
    m_db->execScript(QString::fromUtf8(teamtest::FixtureMeet));
}

void TeamSql::teamDataSet(kvl::DataSet &ds, const QMap<QString, QVariant> &values)
{
    // No rows: only the columns arrive.
    G_UniDataIF->GetDATA(u"SELECT * FROM kvl_ttxmb WHERE 1 = 0", &ds);
    // A failing QVERIFY here returns only from this helper. The caller then finds no row at its
    // recordCount check and fails there.
    QVERIFY(ds.fieldCount() > 0);
    ds.append();
    // Columns missing from values keep their blank value.
    for (auto it = values.begin(); it != values.end(); ++it)
        ds.field(it.key()).setValue(it.value());
    ds.post();
}

void TeamSql::statementTexts_data()
{
    QTest::addColumn<Builder>("build");
    QTest::addColumn<QString>("expected");
    // The four texts are sex, unit, event and level, in that order, as the expected free text
    // shows. A level of "0" adds no level condition.
    const QStringList four = {QStringLiteral("1"), QStringLiteral("11"), QStringLiteral("3001"),
                              QStringLiteral("0")};
    QStringList levelled = four;
    levelled[3] = QStringLiteral("21");
    // Kind 1 lists a team's members by FN_TTID. The team id is pasted unquoted, so it must be a
    // number; notNumbersRaise covers texts that are not.
    QTest::newRow("members") << Builder([] { return GetTeamSql(1, QStringLiteral("77")); })
                             << "select A.FN_ID,A.FC_YDY_ID,A.FC_YDY_XM,B.FC_BMCJ,B.FC_ZHCJ from "
                                "kvl_ydyb A left join kvl_ydybsxmb B ON A.FN_ID = B.FN_YDY_ID2 "
                                "WHERE A.FN_KVL_ID = 8101 AND A.FN_XMLB_ID = 1 AND B.FN_TTID = 77";
    // Kind 2 frees every registration of the team in this meet and category.
    QTest::newRow("release") << Builder([] { return GetTeamSql(2, QStringLiteral("77")); })
                             << "UPDATE kvl_ydybsxmb SET FN_TTID = 0,FC_TTBH = '' WHERE FN_KVL_ID "
                                "= 8101 AND FN_XMLB_ID = 1 AND FN_TTID = 77";
    // Kinds 3 and 4 ignore their text argument, so an empty one is passed.
    QTest::newRow("team events") << Builder([] { return GetTeamSql(3, {}); })
                                 << "SELECT A.* FROM kvl_csbsxmb A LEFT JOIN kvl_dict B ON "
                                    "A.FN_CSXM_DM = B.CODE WHERE A.FN_KVL_ID = 8101 AND "
                                    "A.FN_XMLB_ID = 1 AND B.MEMO lIKE '%X112002%'";
    QTest::newRow("team list")
        << Builder([] { return GetTeamSql(4, {}); })
        << "SELECT A.*,IF(FN_XB = 1,'男','女') as FC_CXB,B.FC_CSJB_NAME,C.FC_CSDW_NAME from "
           "kvl_ttxmb A LEFT JOIN kvl_csjbb B ON A.FN_JB_ID = B.FN_ID LEFT JOIN kvl_csdwb C ON "
           "A.FN_DW_ID = C.FN_ID WHERE A.FN_KVL_ID = 8101 AND A.FN_XMLB_ID = 1";
    const QString free = QStringLiteral(
        "select A.FN_ID,A.FC_YDY_ID,A.FC_YDY_XM,B.FC_BMCJ,B.FC_ZHCJ from kvl_ydyb A left join "
        "kvl_ydybsxmb B ON A.FN_ID = B.FN_YDY_ID2 WHERE A.FN_KVL_ID = 8101 AND A.FN_XMLB_ID = 1 "
        "AND A.FN_YDY_XBH = 1 AND A.FN_YDY_DWID = 11 AND B.FN_CSXM_DM = 3001 AND ( B.FN_TTID IS "
        "NULL OR B.FN_TTID = 0)");
    QTest::newRow("free, no level") << Builder([four] { return GetTeamListSql(1, four); }) << free;
    QTest::newRow("free, level") << Builder([levelled] { return GetTeamListSql(1, levelled); })
                                 << free + QStringLiteral(" AND A.FN_YDY_JBID = 21");
    // List kind 2 takes the team id, the team number, the athlete id and the event. Only the
    // number becomes a quoted text; the others go in as bare numbers.
    QTest::newRow("link")
        << Builder([] {
               return GetTeamListSql(2, {QStringLiteral("77"), QStringLiteral("O'B\\"),
                                         QStringLiteral("101"), QStringLiteral("3001")});
           })
        // The quote is doubled and the backslash escaped, so the number stays one literal.
        << "UPDATE kvl_ydybsxmb SET FN_TTID = 77,FC_TTBH = 'O''B\\\\' WHERE FN_KVL_ID = 8101 "
           "AND FN_XMLB_ID = 1 AND FN_YDY_ID2 = 101 AND FN_CSXM_DM = 3001";
    // Unlike kind 2 of GetTeamSql, releasing one member also matches FN_TTID. A registration
    // linked to some other team is therefore left alone.
    QTest::newRow("member release, of the team named only")
        << Builder([] {
               return ReleaseMemberSql(QStringLiteral("77"), QStringLiteral("101"),
                                       QStringLiteral("3001"));
           })
        << "UPDATE kvl_ydybsxmb SET FN_TTID = 0,FC_TTBH = '' WHERE FN_KVL_ID = 8101 AND "
           "FN_XMLB_ID = 1 AND FN_YDY_ID2 = 101 AND FN_CSXM_DM = 3001 AND FN_TTID = 77";
    // Kinds outside 1 to 4, list kinds other than 1 and 2, and insert kinds other than 1 give an
    // empty text instead of a statement.
    QTest::newRow("kind 0") << Builder([] { return GetTeamSql(0, QStringLiteral("1")); }) << "";
    QTest::newRow("kind 5") << Builder([] { return GetTeamSql(5, QStringLiteral("1")); }) << "";
    QTest::newRow("list kind 3") << Builder([four] { return GetTeamListSql(3, four); }) << "";
    // Kind 2 returns empty without reading the dataset, so a null pointer is accepted here.
    QTest::newRow("insert kind 2") << Builder([] { return GetTeamInsertSql(nullptr, 2); }) << "";
}

void TeamSql::statementTexts()
{
    QFETCH(Builder, build);
    QFETCH(QString, expected);
    // The text is compared exactly, spaces and letter case included.
    QCOMPARE(build(), expected);
}

void TeamSql::insertStoresHostileTexts_data()
{
    // The five texts go into the name, result, remark, level and seed fields of one kvl_ttxmb row.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("seed");
    QTest::newRow("plain") << "一中接力队"
                           << "44.10"
                           << "备注"
                           << "21"
                           << "3";
    QTest::newRow("quotes") << "O'Brien''s 队"
                            << "1'2"
                            << "it's \"x\""
                            << "21"
                            << "";
    // A backslash before a quote, followed by a comment marker. The row must still store this text
    // whole.
    QTest::newRow("backslashes") << "a\\' OR 1=1 -- "
                                 << "\\"
                                 << "\\\\n"
                                 << ""
                                 << "";
    // Blank texts test trimming: "  44.1  " must be stored as "44.1", and a blank level or seed is
    // passed as null.
    QTest::newRow("blanks") << "   "
                            << "  44.1  "
                            << ""
                            << "  "
                            << " ";
}

void TeamSql::insertStoresHostileTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, result);
    QFETCH(QString, remark);
    QFETCH(QString, level);
    QFETCH(QString, seed);
    kvl::DataSet ds;
    teamDataSet(ds, {{QStringLiteral("FN_DW_ID"), 11},
                     {QStringLiteral("FN_DW_BH"), 3},
                     {QStringLiteral("FC_DBD_MC"), name},
                     {QStringLiteral("FN_JB_ID"), level.trimmed().isEmpty() ? QVariant() : level},
                     {QStringLiteral("FN_XM_ID"), 5101},
                     {QStringLiteral("FN_XM_DM"), 3001},
                     {QStringLiteral("FC_TTBH"), QStringLiteral("00301100712345")},
                     {QStringLiteral("FC_TT_XM"), name},
                     {QStringLiteral("FC_BMCJ"), result},
                     {QStringLiteral("FC_ZGS_CJ"), result},
                     {QStringLiteral("FD_ZGS_CJ"), 44.1},
                     {QStringLiteral("FN_XB"), 1},
                     {QStringLiteral("FN_ID"), 9001},
                     {QStringLiteral("FN_SFZZ"), seed.trimmed().isEmpty() ? QVariant() : seed},
                     {QStringLiteral("FC_BZ"), remark}});
    QVERIFY(ds.recordCount() == 1);
    // Kind 1 builds the insert from the dataset's current row. On failure the statement is
    // printed.
    const QString sql = GetTeamInsertSql(&ds, 1);
    QVERIFY2(G_UniDataIF->DoSQL(kvl::u16(sql)), qPrintable(sql));
    // Read back through m_db rather than G_UniDataIF, so the check does not rely on the code under
    // test.
    const auto rows = m_db->query(QStringLiteral(
        "SELECT FC_DBD_MC, FC_TT_XM, FC_BMCJ, FC_ZGS_CJ, FC_BZ, FN_JB_ID, FN_JB_BH, FN_SFZZ, "
        "FN_SFQR, FN_KVL_ID, FN_XMLB_ID, FD_ZGS_CJ, gridmark FROM kvl_ttxmb WHERE FN_ID = 9001"));
    QCOMPARE(rows.size(), size_t(1));
    const auto &r = rows.front();
    // Stored texts are the trimmed inputs: the blank name "   " comes back empty.
    QCOMPARE(r[0].value_or(QString()), name.trimmed());
    QCOMPARE(r[1].value_or(QString()), name.trimmed());
    QCOMPARE(r[2].value_or(QString()), result.trimmed());
    QCOMPARE(r[3].value_or(QString()), result.trimmed());
    QCOMPARE(r[4].value_or(QString()), remark.trimmed());
    // A non-blank level or seed is compared untrimmed, so "21" and "3" must come back unchanged. A
    // null one reads as 0.
    QCOMPARE(r[5].value_or(QString()), level.trimmed().isEmpty() ? QStringLiteral("0") : level);
    // FN_JB_BH, FN_SFQR and gridmark are never set in the dataset, yet each is expected as 0.
    QCOMPARE(r[6].value_or(QString()), QStringLiteral("0"));
    QCOMPARE(r[7].value_or(QString()), seed.trimmed().isEmpty() ? QStringLiteral("0") : seed);
    QCOMPARE(r[8].value_or(QString()), QStringLiteral("0"));
    // The meet and category are never set in the dataset. They must come from the sign-on state
    // set in initTestCase.
    QCOMPARE(r[9].value_or(QString()), QString::number(teamtest::Meet));
    QCOMPARE(r[10].value_or(QString()), QStringLiteral("1"));
    // The double 44.1 reads back as the text "44.100".
    QCOMPARE(r[11].value_or(QString()), QStringLiteral("44.100"));
    QCOMPARE(r[12].value_or(QString()), QStringLiteral("0"));
}

void TeamSql::linkAndReleaseRoundTrip()
{
    // The number holds a quote and a backslash, and must come back character for character after
    // the link statement.
    const QString number = QStringLiteral("N'o\\1");
    QVERIFY(G_UniDataIF->DoSQL(kvl::u16(GetTeamListSql(
        2, {QStringLiteral("77"), number, QStringLiteral("101"), QStringLiteral("3001")}))));
    // The link matches athlete 101 in event 3001, and row 1101 is the one expected to carry the
    // number.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT FC_TTBH FROM kvl_ydybsxmb WHERE FN_ID = 1101")),
             std::optional<QString>(number));
    // The athlete's registration for the other event keeps no link.
    QCOMPARE(m_db->count(QStringLiteral("SELECT count(*) FROM kvl_ydybsxmb WHERE FN_TTID = 77")),
             qint64(1));
    kvl::DataSet members;
    // Kind 1 joins kvl_ydyb to the linked registrations. FN_ID here is therefore the athlete's id,
    // 101, not the registration's 1101.
    QVERIFY(G_UniDataIF->GetDATA(kvl::u16(GetTeamSql(1, QStringLiteral("77"))), &members));
    QCOMPARE(members.recordCount(), 1);
    QCOMPARE(members.field(QStringLiteral("FN_ID")).asInt64(), qint64(101));
    // Kind 2 clears both the team id and the number, which the concat below reads as "0/".
    QVERIFY(G_UniDataIF->DoSQL(kvl::u16(GetTeamSql(2, QStringLiteral("77")))));
    QCOMPARE(m_db->scalar(QStringLiteral(
                 "SELECT concat(FN_TTID, '/', FC_TTBH) FROM kvl_ydybsxmb WHERE FN_ID = 1101")),
             std::optional<QString>(QStringLiteral("0/")));
    // Released (0) and never linked (NULL) registrations are both free again.
    kvl::DataSet free;
    QVERIFY(G_UniDataIF->GetDATA(
        kvl::u16(GetTeamListSql(1, {QStringLiteral("1"), QStringLiteral("11"),
                                    QStringLiteral("3001"), QStringLiteral("0")})),
        &free));
    // Six is the count listsReadTheFixture finds on the untouched fixture. While athlete 101 was
    // linked to 77, the FN_TTID condition kept that registration out of this list.
    QCOMPARE(free.recordCount(), 6);
}

void TeamSql::listsReadTheFixture_data()
{
    QTest::addColumn<Builder>("build");
    QTest::addColumn<int>("rows");
    // The expected count depends on the fixture's events and kvl_dict rows, filtered by kind 3's
    // join and MEMO condition.
    QTest::newRow("team events, not the individual or unlisted one")
        << Builder([] { return GetTeamSql(3, {}); }) << 3;
    QTest::newRow("free men of unit 11 in 3001, any level") << Builder([] {
        return GetTeamListSql(1, {QStringLiteral("1"), QStringLiteral("11"), QStringLiteral("3001"),
                                  QStringLiteral("0")});
    }) << 6;
    // Level 22 narrows the six free men to one.
    QTest::newRow("free men of unit 11 in 3001, level 22") << Builder([] {
        return GetTeamListSql(1, {QStringLiteral("1"), QStringLiteral("11"), QStringLiteral("3001"),
                                  QStringLiteral("22")});
    }) << 1;
    // A sex of "0" selects the women instead of the men.
    QTest::newRow("free women of unit 11 in 3001") << Builder([] {
        return GetTeamListSql(1, {QStringLiteral("0"), QStringLiteral("11"), QStringLiteral("3001"),
                                  QStringLiteral("0")});
    }) << 1;
}

void TeamSql::listsReadTheFixture()
{
    QFETCH(Builder, build);
    QFETCH(int, rows);
    kvl::DataSet ds;
    // Only the row count is checked, so these numbers must follow any change to the fixture.
    QVERIFY(G_UniDataIF->GetDATA(kvl::u16(build()), &ds));
    QCOMPARE(ds.recordCount(), rows);
}

void TeamSql::notNumbersRaise_data()
{
    QTest::addColumn<Builder>("build");
    // Pasted as it stands, this id would widen the condition, so the builder must raise instead.
    QTest::newRow("members of a text id")
        << Builder([] { return GetTeamSql(1, QStringLiteral("1 OR 1=1")); });
    // A blank id is no number either, and must raise too.
    QTest::newRow("members of a blank id")
        << Builder([] { return GetTeamSql(1, QStringLiteral(" ")); });
    QTest::newRow("release of a text id")
        << Builder([] { return GetTeamSql(2, QStringLiteral("0 OR 1")); });
    QTest::newRow("free list sex") << Builder([] {
        return GetTeamListSql(1, {QStringLiteral("1;DROP"), QStringLiteral("11"),
                                  QStringLiteral("3001"), QStringLiteral("0")});
    });
    QTest::newRow("free list level") << Builder([] {
        return GetTeamListSql(1, {QStringLiteral("1"), QStringLiteral("11"), QStringLiteral("3001"),
                                  QStringLiteral("x")});
    });
    QTest::newRow("member release of a text team") << Builder([] {
        return ReleaseMemberSql(QStringLiteral("77 OR 1=1"), QStringLiteral("101"),
                                QStringLiteral("3001"));
    });
    QTest::newRow("member release of a blank team") << Builder([] {
        return ReleaseMemberSql(QStringLiteral(" "), QStringLiteral("101"), QStringLiteral("3001"));
    });
    QTest::newRow("link athlete") << Builder([] {
        return GetTeamListSql(2, {QStringLiteral("7"), QStringLiteral("n"),
                                  QStringLiteral("101 OR 1=1"), QStringLiteral("3001")});
    });
    // Rows whose number fields hold texts, as a list read from elsewhere could.
    for (const char *field : {"FN_DW_ID", "FN_SFZZ", "FN_ID", "FD_ZGS_CJ"})
        QTest::newRow(field) << Builder([field] {
            kvl::DataSet ds;
            // The fields are declared by hand, not read from the server, so a number column can
            // hold a text.
            QList<kvl::FieldDef> defs;
            for (const char *name :
                 {"FN_DW_ID", "FN_DW_BH", "FC_DBD_MC", "FN_JB_ID", "FN_JB_BH", "FN_XM_ID",
                  "FN_XM_DM", "FC_TTBH", "FC_TT_XM", "FC_BMCJ", "FC_ZHCJ", "FC_ZGS_CJ", "FD_ZGS_CJ",
                  "FN_XB", "FN_ID", "FN_SFZZ", "FN_SFQR", "FC_BZ"})
                defs << kvl::FieldDef{QLatin1String(name)};
            ds.setFields(defs);
            ds.append();
            ds.field(QLatin1String(field)).setValue(QStringLiteral("1.2.3"));
            ds.post();
            // Kind 1 must raise while reading the bad field, before it returns any statement.
            return GetTeamInsertSql(&ds, 1);
        });
}

void TeamSql::notNumbersRaise()
{
    QFETCH(Builder, build);
    // The builder runs inside the macro. The check fails if nothing is thrown or if some other
    // exception is.
    QVERIFY_THROWS_EXCEPTION(kvl::ConvertError, build());
}

void TeamSql::teamNumber_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("sex");
    QTest::addColumn<int>("event");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("number");
    // The rows expect the unit padded to three digits, the level to two, the sex as one digit, the
    // event to three, then the id's last five digits: 3, 1, 1, 7, 98765432101 give 003 01 1 007
    // 32101.
    QTest::newRow("all fit") << 3 << 1 << 1 << 7 << qint64(98765432101) << "00301100732101";
    // Unit 12 becomes 012, level 0 becomes 00 and event 38 becomes 038. From 55501234 the last
    // five digits, 01234, keep their leading zero.
    QTest::newRow("no level, women") << 12 << 0 << 0 << 38 << qint64(55501234) << "01200003801234";
    // An id shorter than five digits is not padded: 42 ends the number, which gives eleven
    // characters.
    QTest::newRow("short id") << 1 << 2 << 1 << 5 << qint64(42) << "00102100542";
    // Values wider than their width are not cut: 1234, 100 and 1000 go in whole, while the id is
    // still cut to 23456.
    QTest::newRow("wide numbers kept whole")
        << 1234 << 100 << 0 << 1000 << qint64(123456) << "12341000100023456";
}

void TeamSql::teamNumber()
{
    QFETCH(int, unit);
    QFETCH(int, level);
    QFETCH(int, sex);
    QFETCH(int, event);
    QFETCH(qint64, id);
    QFETCH(QString, number);
    // The number is compared as text, so its length and zeros count.
    QCOMPARE(teamevt::ComposeTeamNo(unit, level, sex, event, id), number);
}

QTEST_MAIN(TeamSql)
#include "tst_teamevt_sql.moc"
