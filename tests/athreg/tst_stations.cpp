// Two stations of one unit on one server, each with its own service object, connection and
// athlete form: nothing lost or doubled between them, numbers taken meanwhile are named and
// (when the form proposed them) offered anew, a deleted athlete is not brought back, a killed
// connection comes back, a save cut off runs again whole, a failed offered save keeps the
// form, the free-number search costs the same at any size, a save whose COMMIT loses its
// answer is reported done when it was stored and never leaves a stored athlete or registration
// "new".

#include "CommonInterfaceRealization.h"
#include "F_Common.h"
#include "UniDataStatus.h"
#include "UniIterfaceRealization.h"
#include "athreg_Form.h"
#include "choicecombobox.h"
#include "dataset.h"
#include "dbtextedit.h"
#include "dialogs.h"
#include "gridcolumn.h"
#include "gridmodel.h"
#include "gridview.h"
#include "killwhenwaiting.h"
#include "lookupcombobox.h"
#include "pluginservices.h"
#include "relayedservice.h"
#include "stationsession.h"
#include "tcprelay.h"
#include "testdb.h"
#include "unistate.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;

namespace {

constexpr qint64 Meet = 8101;
constexpr qint64 Unit = 31;

const char *const FixtureMeet = R"SQL(
DELETE FROM kvl_dict; DELETE FROM kvl_csdwb; DELETE FROM kvl_csjbb; DELETE FROM kvl_csbsxmb;
INSERT INTO kvl_dict (category, code, lemma, memo) VALUES
 ('set','102005','0',''),('set','102018','0',''),('set','102019','0',''),
 ('set','102022','0',''),('set','102023','',''),('set','102026','1',''),
 ('set','102020','1',''),('set','102006','0',''),('set','102007','3',''),
 ('set','102027','0',''),('set','102028','0',''),('set','102029','0',''),
 ('set','102033','1',''),('set','102012','4',''),
 ('kind','900','个人',''),('event','1001','100米','X900'),('event','1002','跳远','X900');
INSERT INTO kvl_csdwb (FN_ID, FN_KVL_ID, FC_CSDW_NAME, FN_CSDW_BH) VALUES (31, 8101, '一中', 3);
INSERT INTO kvl_csjbb (FN_ID, FN_KVL_ID, FN_XMLB_ID, FC_CSJB_NAME, FN_JB_DM, FN_CSJB_BH,
 FN_MDMX_RS, FN_MR_XMS) VALUES (41, 8101, 1, '甲组', 1, 1, 0, 0);
INSERT INTO kvl_csbsxmb (FN_ID, FN_KVL_ID, FN_XMLB_ID, FC_CSXM_NAME, FN_CSXM_DM, FN_CSXM_BH,
 FN_XMRS, FN_DWRS, FN_ISQNXM) VALUES
 (6001, 8101, 1, '100米', 1001, 1, 0, -1, 0), (6002, 8101, 1, '跳远', 1002, 2, 0, -1, 0)
)SQL";

// One station: its own service object (and connection) and its own form.
struct Station
{
    kvl::ComPtr<kvl::UniDataIF> uni;
    std::unique_ptr<QWidget> page;
    Tathreg_FM *form = nullptr;
};

// Answers as the scripted dialogs do and lets the other station work while a question is up,
// as it does while an operator reads the box.
class WhileAsked final : public kvl::Dialogs
{
public:
    WhileAsked(kvl::ScriptedDialogs &inner, std::function<void()> meanwhile)
        : m_inner(inner), m_meanwhile(std::move(meanwhile))
    {
        kvl::Dialogs::install(this);
    }
    ~WhileAsked() override { kvl::Dialogs::install(&m_inner); }
    Q_DISABLE_COPY_MOVE(WhileAsked)

    void message(const QString &caption, const QString &text, Icon icon) override
    {
        m_inner.message(caption, text, icon);
    }
    QMessageBox::StandardButton ask(const QString &caption, const QString &text, Icon icon,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override
    {
        const auto answer = m_inner.ask(caption, text, icon, buttons, defaultButton);
        m_meanwhile();
        return answer;
    }
    QMessageBox::StandardButton askLabelled(const QString &caption, const QString &text, Icon icon,
                                            const LabelledButtons &buttons,
                                            QMessageBox::StandardButton defaultButton,
                                            QMessageBox::StandardButton escapeButton) override
    {
        return m_inner.askLabelled(caption, text, icon, buttons, defaultButton, escapeButton);
    }
    std::optional<QString> inputText(const QString &caption, const QString &label,
                                     const QString &text, bool password) override
    {
        return m_inner.inputText(caption, label, text, password);
    }
    QString openFileName(const QString &caption, const QString &dir, const QString &filter) override
    {
        return m_inner.openFileName(caption, dir, filter);
    }
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter) override
    {
        return m_inner.saveFileName(caption, dir, filter);
    }
    QString existingDirectory(const QString &caption, const QString &dir) override
    {
        return m_inner.existingDirectory(caption, dir);
    }

private:
    kvl::ScriptedDialogs &m_inner;
    std::function<void()> m_meanwhile;
};

} // namespace

class Stations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void listedAthleteInTheMakingIsKept();
    void proposedNumbersTakenMeanwhileAreOffered_data();
    void proposedNumbersTakenMeanwhileAreOffered();
    void offerComesAgainWhileAccepted_data();
    void offerComesAgainWhileAccepted();
    void typedNumberTakenMeanwhileIsNamedNotChanged();
    void changedNumberReachesEntriesWithTheAthlete_data();
    void changedNumberReachesEntriesWithTheAthlete();
    void athleteChangedElsewhereIsRefused_data();
    void athleteChangedElsewhereIsRefused();
    void athleteStoredWithHisEntriesIsGuarded();
    void uncertainSaveIsSettledOnTheServer_data();
    void uncertainSaveIsSettledOnTheServer();
    void athleteDeletedElsewhereIsNamedAndOffered_data();
    void athleteDeletedElsewhereIsNamedAndOffered();
    void refusedTextNamesTheRowAndTheField();
    void killedConnectionComesBack();
    void transactionCutOffRunsAgainAndIsStoredWhole();
    void failedOfferedSaveKeepsTheForm_data();
    void failedOfferedSaveKeepsTheForm();
    void entryFilledMeanwhileIsRefusedAtSave_data();
    void entryFilledMeanwhileIsRefusedAtSave();
    void storedEntryOverItsLimitStillSaves();
    void refusedSaveAtAthleteChangeKeepsHisEntries();
    void freeNumberCostsTheSameAtAnySize_data();
    void freeNumberCostsTheSameAtAnySize();
    void lostCommitAnswer_data();
    void lostCommitAnswer();
    void sameEventWaitsInsteadOfDeadlock_data();
    void sameEventWaitsInsteadOfDeadlock();
    void rewriteKeepsTheServersTeamLink_data();
    void rewriteKeepsTheServersTeamLink();
    void entryDeletedElsewhereIsNotBroughtBack_data();
    void entryDeletedElsewhereIsNotBroughtBack();
    void deleteOfAnEntryDeletedElsewhereSaysSo();
    void entryForAnAthleteDeletedElsewhereIsRefused();
    void athleteEventLimitCountedAtSave();
    void entryChangedElsewhereIsRefused_data();
    void entryChangedElsewhereIsRefused();
    void entryInDoubtIsSettledOnTheServer_data();
    void entryInDoubtIsSettledOnTheServer();

private:
    Tathreg_FM *use(Station &s); // the station the next clicks are made on
    void confirm(Station &s);
    void addAthlete(Station &s, const QString &name);
    void nameFocused(Station &s, const QString &name);
    void addEntry(Station &s, const QString &event);
    void focusAthlete(Station &s, qint64 id);
    void storeTwoAthletes();
    // Registrations of athlete 1 (0101): 100米 (id 11) and 跳远 (id 12).
    void storeTwoEntries();
    void editEntry(Station &s, qint64 id, const QString &column, const QString &value);
    void typeNumber(Station &s, const QString &number);
    // Types into a detail editor of the focused athlete and leaves it.
    void typeDetail(Station &s, const QString &editor, const QString &text);
    QStringList numbers(Station &s); // the list's numbers in list order
    qint64 count(const QString &where, const QString &table = QStringLiteral("kvl_ydyb"));

    kvltest::DbSettings m_settings;
    std::unique_ptr<kvltest::TestDb> m_db;
    std::unique_ptr<kvl::ScriptedDialogs> m_dialogs;
    Station m_a, m_b;
};

void Stations::initTestCase()
{
    m_settings = kvltest::TestDb::freshDatabase(QStringLiteral("kvl_athreg_stations"));
    m_db = std::make_unique<kvltest::TestDb>(m_settings.database);
    m_db->execScript(QString::fromUtf8(FixtureMeet));
    G_ComIF = kvl::ComPtr<kvl::ComIF>(new kvl::TCommonData);
    G_ComIF->SetKVLID(Meet);
    G_ComIF->SetBSXMLB(1);
    G_ComIF->SetBHSize(4);
    G_ComIF->SetCSDWID(Unit);
    G_ComIF->SetCSDWBH(3);
    G_ComIF->SetUserRole(1);
    kvl::uniState().com = G_ComIF.get();
    m_dialogs = std::make_unique<kvl::ScriptedDialogs>();
    for (Station *s : {&m_a, &m_b}) {
        s->uni = kvl::ComPtr<kvl::UniDataIF>(kvl::TUniData::withOwnConnection());
        QVERIFY(kvl::ConnectUni(s->uni.get(), kvltest::uniParams(m_settings)));
        use(*s);
        s->form = kvltest::openForm<Tathreg_FM>(s->page, {1000, 700});
    }
    QVERIFY(kvltest::sessionConnectionId(*m_a.uni) != kvltest::sessionConnectionId(*m_b.uni));
}

void Stations::cleanupTestCase()
{
    for (Station *s : {&m_a, &m_b}) {
        use(*s);
        s->page.reset();
        s->uni->UniFree();
        s->uni.reset();
    }
    m_dialogs.reset();
    kvl::uniState().com = nullptr;
    kvl::plugin::releaseServices();
    m_db.reset();
}

void Stations::init()
{
    m_db->execScript(QStringLiteral("DELETE FROM kvl_ydyb; DELETE FROM kvl_ydybsxmb"));
    G_ComIF->SetCSDWBHB(101);
    G_ComIF->SetCSDWBHE(199);
    for (Station *s : {&m_a, &m_b}) {
        use(*s);
        s->form->If_bc_ydy = s->form->If_bc_xm = false;
        s->form->shown();
    }
    m_dialogs->answers.clear();
    m_dialogs->clear();
}

Tathreg_FM *Stations::use(Station &s)
{
    G_UniDataIF = s.uni;
    return s.form;
}

void Stations::confirm(Station &s)
{
    Tathreg_FM *f = use(s);
    f->ydy_jb_ComboBox->setCurrentIndex(f->ydy_jb_ComboBox->findText(QStringLiteral("甲组")));
    f->ydy_xb_ComboBox->setCurrentIndex(f->ydy_xb_ComboBox->findText(QStringLiteral("男")));
    f->ydy_qd_Button->click();
}

void Stations::nameFocused(Station &s, const QString &name)
{
    Tathreg_FM *f = use(s);
    kvl::GridColumn *c = f->ydy_qk_View->column(QStringLiteral("ydy_xm_Column"));
    QVERIFY(f->ydy_qk_View->gridModel()->writeValue(f->ClientDataSet1->recNo() - 1, c, name));
}

void Stations::addAthlete(Station &s, const QString &name)
{
    Tathreg_FM *f = use(s);
    const int before = f->ClientDataSet1->recordCount();
    f->ydy_tj_Button->click();
    QCOMPARE(f->ClientDataSet1->recordCount(), before + 1);
    if (!name.isEmpty())
        nameFocused(s, name);
}

void Stations::addEntry(Station &s, const QString &event)
{
    Tathreg_FM *f = use(s);
    f->yxm_tj_Button->click();
    kvl::GridColumn *c = f->ydy_xm_View->column(QStringLiteral("ydy_bsxm_Column"));
    QVERIFY(f->ydy_xm_View->gridModel()->writeValue(f->ClientDataSet2->recNo() - 1, c, event));
}

void Stations::typeNumber(Station &s, const QString &number)
{
    Tathreg_FM *f = use(s);
    kvl::GridColumn *c = f->ydy_qk_View->column(QStringLiteral("ydy_bh_Column"));
    QVERIFY(f->ydy_qk_View->gridModel()->writeValue(f->ClientDataSet1->recNo() - 1, c, number));
    QCOMPARE(f->ClientDataSet1->field(QStringLiteral("FC_YDY_ID")).asString(), number);
}

QStringList Stations::numbers(Station &s)
{
    kvl::DataSet *ds = s.form->ClientDataSet1;
    QStringList out;
    for (int i = 0; i < ds->recordCount(); ++i)
        out << ds->visibleValue(i, ds->fieldIndex(QStringLiteral("FC_YDY_ID"))).toString();
    return out;
}

qint64 Stations::count(const QString &where, const QString &table)
{
    return m_db->count(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, where));
}

// A adds an athlete and saves an event for him; B lists at that moment, then adds and saves
// an athlete of its own: A's athlete, named and saved meanwhile, stays with his event.
void Stations::listedAthleteInTheMakingIsKept()
{
    confirm(m_a);
    addAthlete(m_a, {});
    addEntry(m_a, QStringLiteral("100米"));
    use(m_a)->yxm_bc_Button->click();
    QCOMPARE(count(QStringLiteral("1"), QStringLiteral("kvl_ydybsxmb")), qint64(1));
    // The athlete went in with his registration, in the same transaction.
    QCOMPARE(count(QStringLiteral("1")), qint64(1));
    confirm(m_b);
    QCOMPARE(m_b.form->ClientDataSet1->recordCount(), 1); // A's athlete, no name yet
    nameFocused(m_a, QStringLiteral("甲"));
    use(m_a)->ydy_bc_Button->click();
    addAthlete(m_b, QStringLiteral("乙"));
    use(m_b)->ydy_bc_Button->click();
    QVERIFY(m_dialogs->texts().isEmpty());
    QCOMPARE(count(QStringLiteral("FC_YDY_XM = '甲'")), qint64(1));
    QCOMPARE(count(QStringLiteral("FC_YDY_XM = '乙'")), qint64(1));
    QCOMPARE(count(QStringLiteral("1")), qint64(2));
    QCOMPARE(count(QStringLiteral("FN_YDY_ID2 IN (SELECT FN_ID FROM kvl_ydyb WHERE "
                                  "FC_YDY_XM = '甲')"),
                   QStringLiteral("kvl_ydybsxmb")),
             qint64(1));
    // Nothing of an added athlete reaches the server before a save.
    addAthlete(m_b, {});
    QCOMPARE(count(QStringLiteral("1")), qint64(2));
}

void Stations::proposedNumbersTakenMeanwhileAreOffered_data()
{
    QTest::addColumn<bool>("entrySave"); // saved by the registrations' "保存", else the athletes'
    QTest::addColumn<int>("answer");
    QTest::newRow("athletes, 否") << false << int(QMessageBox::No);
    QTest::newRow("athletes, 是") << false << int(QMessageBox::Yes);
    QTest::newRow("registrations, 是") << true << int(QMessageBox::Yes);
}

// Both stations add before either saves and so are offered the same free numbers; A saves
// first. B's save names every clash in one box and offers the next free numbers: "否" leaves
// the form and the server as they were, "是" renumbers and saves in the same go.
void Stations::proposedNumbersTakenMeanwhileAreOffered()
{
    QFETCH(bool, entrySave);
    QFETCH(int, answer);
    confirm(m_a);
    confirm(m_b);
    addAthlete(m_a, QStringLiteral("甲"));
    addAthlete(m_a, QStringLiteral("丁"));
    addAthlete(m_b, QStringLiteral("乙"));
    addAthlete(m_b, QStringLiteral("丙"));
    Tathreg_FM *b = use(m_b);
    b->ClientDataSet1->first(); // 乙, whose registration list is shown
    b->ydy_qk_ViewFocusedRecordChanged();
    addEntry(m_b, QStringLiteral("跳远"));
    const QStringList offered{QStringLiteral("0101"), QStringLiteral("0102")};
    QCOMPARE(numbers(m_a), offered);
    QCOMPARE(numbers(m_b), offered);
    use(m_a)->ydy_bc_Button->click();
    QVERIFY(m_dialogs->texts().isEmpty());
    use(m_b);
    m_dialogs->answers = {QMessageBox::StandardButton(answer)};
    (entrySave ? b->yxm_bc_Button : b->ydy_bc_Button)->click();
    const QString expected =
        entrySave ? QStringLiteral("比赛号（0101）已存在!\n这些比赛号是系统给出的，已被另一工作站"
                                   "使用。改用下一个空号并保存吗？\n乙：0101 → 0103")
                  : QStringLiteral("比赛号（0101）已存在!\n比赛号（0102）已存在!\n这些比赛号是系"
                                   "统给出的，已被另一工作站使用。改用下一个空号并保存吗？\n"
                                   "乙：0101 → 0103\n丙：0102 → 0104");
    QCOMPARE(m_dialogs->texts(), QStringList{expected}); // one box, nothing after it
    QCOMPARE(m_dialogs->shown.constFirst().kind, QStringLiteral("ask"));
    if (answer == QMessageBox::No) {
        QCOMPARE(numbers(m_b), offered);
        QCOMPARE(count(QStringLiteral("FC_YDY_XM IN ('乙', '丙')")), qint64(0));
        QVERIFY(b->If_bc_ydy);
        QCOMPARE(b->ClientDataSet1->field(QStringLiteral("gridmark")).asInteger(), 1);
        return;
    }
    QCOMPARE(count(QStringLiteral("FC_YDY_XM = '乙' AND FC_YDY_ID = '0103'")), qint64(1));
    QCOMPARE(count(QStringLiteral("FC_YDY_XM = '丙' AND FC_YDY_ID = '0104'")),
             entrySave ? qint64(0) : qint64(1));
    QCOMPARE(numbers(m_b), entrySave
                               ? (QStringList{QStringLiteral("0103"), QStringLiteral("0102")})
                               : (QStringList{QStringLiteral("0103"), QStringLiteral("0104")}));
    if (entrySave)
        QCOMPARE(count(QStringLiteral("FC_YDY_ID = '0103'"), QStringLiteral("kvl_ydybsxmb")),
                 qint64(1));
    QCOMPARE(count(QStringLiteral("1")), entrySave ? qint64(3) : qint64(4));
}

void Stations::offerComesAgainWhileAccepted_data()
{
    QTest::addColumn<int>("last"); // the answer to the fourth offer
    QTest::newRow("是") << int(QMessageBox::Yes);
    QTest::newRow("否") << int(QMessageBox::No);
}

// B's athlete was offered 0101, which A took. While each of B's offers is up, A adds and saves
// an athlete, who takes the number offered. Three offers accepted in turn each name the number
// the list holds and offer the next one really free; the fourth, with A idle, stores him on
// "是", or on "否" leaves him with the number the box named.
void Stations::offerComesAgainWhileAccepted()
{
    QFETCH(int, last);
    confirm(m_a);
    confirm(m_b);
    addAthlete(m_b, QStringLiteral("乙"));
    addAthlete(m_a, QStringLiteral("甲"));
    use(m_a)->ydy_bc_Button->click();
    QVERIFY(m_dialogs->texts().isEmpty());
    int taken = 0;
    {
        WhileAsked meanwhile(*m_dialogs, [&] {
            if (taken == 3)
                return;
            ++taken;
            addAthlete(m_a, QStringLiteral("甲%1").arg(taken));
            use(m_a)->ydy_bc_Button->click();
            use(m_b);
        });
        m_dialogs->answers = {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes,
                              QMessageBox::StandardButton(last)};
        use(m_b)->ydy_bc_Button->click();
    }
    const auto offer = [](int held, int next) {
        return QStringLiteral("比赛号（%1）已存在!\n这些比赛号是系统给出的，已被另一工作站使用。"
                              "改用下一个空号并保存吗？\n乙：%1 → %2")
            .arg(held, 4, 10, QLatin1Char('0'))
            .arg(next, 4, 10, QLatin1Char('0'));
    };
    QCOMPARE(m_dialogs->texts(),
             (QStringList{offer(101, 102), offer(102, 103), offer(103, 104), offer(104, 105)}));
    QCOMPARE(count(QStringLiteral("FC_YDY_XM LIKE '甲%'")), qint64(4));
    if (last == QMessageBox::Yes) {
        QVERIFY(!m_b.form->If_bc_ydy);
        QCOMPARE(numbers(m_b), QStringList{QStringLiteral("0105")});
        QCOMPARE(count(QStringLiteral("FC_YDY_XM = '乙' AND FC_YDY_ID = '0105'")), qint64(1));
        return;
    }
    QVERIFY(m_b.form->If_bc_ydy);
    QCOMPARE(numbers(m_b), QStringList{QStringLiteral("0104")});
    QCOMPARE(count(QStringLiteral("FC_YDY_XM = '乙'")), qint64(0));
}

// A number the operator typed is his: when another station took it meanwhile the save names it
// with every other clash and changes nothing, offering no number.
void Stations::typedNumberTakenMeanwhileIsNamedNotChanged()
{
    confirm(m_a);
    confirm(m_b);
    addAthlete(m_b, QStringLiteral("乙"));
    typeNumber(m_b, QStringLiteral("0105"));
    addAthlete(m_b, QStringLiteral("丙")); // offered 0101, the first free one
    addAthlete(m_a, QStringLiteral("甲"));
    addAthlete(m_a, QStringLiteral("丁"));
    typeNumber(m_a, QStringLiteral("0105"));
    use(m_a)->ydy_bc_Button->click();
    QVERIFY(m_dialogs->texts().isEmpty());
    use(m_b)->ydy_bc_Button->click();
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("比赛号（0105）已存在!\n比赛号（0101）已存在!")});
    QCOMPARE(m_dialogs->shown.constFirst().kind, QStringLiteral("message"));
    QCOMPARE(numbers(m_b), (QStringList{QStringLiteral("0105"), QStringLiteral("0101")}));
    QCOMPARE(count(QStringLiteral("FC_YDY_XM IN ('乙', '丙')")), qint64(0));
    QVERIFY(m_b.form->If_bc_ydy);
}

void Stations::changedNumberReachesEntriesWithTheAthlete_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("shown"); // the box the end of it shows; empty none
    QTest::addColumn<QString>("held");  // the number athlete and registrations hold after it
    QTest::newRow("保存") << "save" << QString() << "0105";
    QTest::newRow("确定, 否") << "decline"
                              << "“运动员”表纪录已修改，保存吗？"
                              << "0101";
    QTest::newRow("taken meanwhile") << "taken"
                                     << "比赛号（0105）已存在!"
                                     << "0101";
    QTest::newRow("update fails") << "fails"
                                  << "“运动员”表保存失败，数据库中的记录未改变，请重试。"
                                  << "0101";
}

// A types a new number for 甲, who has a stored registration, and registers him for another
// event before saving him. The registrations hold his stored number until his row is saved,
// and take the new one with it, in the same transaction: declined, refused (B took the number
// meanwhile) or failed, his row and his registrations keep the number they held.
void Stations::changedNumberReachesEntriesWithTheAthlete()
{
    QFETCH(QString, how);
    QFETCH(QString, shown);
    QFETCH(QString, held);
    storeTwoAthletes();
    m_db->exec(QStringLiteral(
        "INSERT INTO kvl_ydybsxmb (FN_ID, FN_KVL_ID, FN_XMLB_ID, FC_YDY_ID, FN_YDY_ID2, "
        "FN_CSXM_DM, FC_CSXM_NAME, FN_CSXM_ID) VALUES (11, 8101, 1, '0101', 1, 1001, '100米', "
        "6001)"));
    confirm(m_a);
    confirm(m_b);
    focusAthlete(m_a, 1);
    typeNumber(m_a, QStringLiteral("0105"));
    Tathreg_FM *a = use(m_a);
    addEntry(m_a, QStringLiteral("跳远"));
    a->yxm_bc_Button->click();
    QVERIFY(m_dialogs->texts().isEmpty());
    const auto entriesHolding = [&](const QString &number) {
        return count(QStringLiteral("FN_YDY_ID2 = 1 AND FC_YDY_ID = '%1'").arg(number),
                     QStringLiteral("kvl_ydybsxmb"));
    };
    QCOMPARE(entriesHolding(QStringLiteral("0101")), qint64(2));
    if (how == QStringLiteral("taken")) {
        addAthlete(m_b, QStringLiteral("丙"));
        typeNumber(m_b, QStringLiteral("0105"));
        use(m_b)->ydy_bc_Button->click();
        QVERIFY(m_dialogs->texts().isEmpty());
    }
    if (how == QStringLiteral("fails"))
        m_db->exec(QStringLiteral("RENAME TABLE kvl_ydybsxmb TO kvl_ydybsxmb_away"));
    use(m_a);
    if (how == QStringLiteral("decline")) {
        m_dialogs->answers = {QMessageBox::No};
        a->ydy_qd_Button->click();
    } else {
        a->ydy_bc_Button->click();
    }
    if (how == QStringLiteral("fails"))
        m_db->exec(QStringLiteral("RENAME TABLE kvl_ydybsxmb_away TO kvl_ydybsxmb"));
    QCOMPARE(m_dialogs->texts(), shown.isEmpty() ? QStringList() : QStringList{shown});
    QCOMPARE(count(QStringLiteral("FN_ID = 1 AND FC_YDY_ID = '%1'").arg(held)), qint64(1));
    QCOMPARE(entriesHolding(held), qint64(2));
    if (how == QStringLiteral("save")) {
        QVERIFY(!a->If_bc_ydy);
        for (int i = 0; i < a->ClientDataSet2->recordCount(); ++i)
            QCOMPARE(a->ClientDataSet2->visibleValue(
                         i, a->ClientDataSet2->fieldIndex(QStringLiteral("FC_YDY_ID"))),
                     QVariant(QStringLiteral("0105")));
    }
}

void Stations::typeDetail(Station &s, const QString &editor, const QString &text)
{
    Tathreg_FM *f = use(s);
    auto *e = f->findChild<kvl::DbTextEdit *>(editor);
    QVERIFY(e);
    f->Object_Enter();
    e->setText(text);
    QVERIFY(e->commit());
}

void Stations::athleteChangedElsewhereIsRefused_data()
{
    QTest::addColumn<QString>("editorOfA"); // a detail editor, "name" the grid's name cell
    QTest::addColumn<QString>("editorOfB");
    QTest::addColumn<QString>("named"); // the field B's refusal names
    QTest::addColumn<QString>("shown"); // what B's list holds of 甲 after the refusal
    QTest::newRow("remark, then foreign name") << "bz_DBTE"
                                               << "wwxm_DBTE"
                                               << "备注"
                                               << "FC_YDY_BZ=A|FC_YDY_WWXM=B";
    QTest::newRow("rename against rename") << "name"
                                           << "name"
                                           << "姓名"
                                           << "FC_YDY_XM=A";
}

// Both stations list 甲 and 乙. A changes 甲 and saves; B, whose list still holds the old 甲,
// changes him and 乙 and saves: refused whole, naming 甲 and the field A changed, nothing of
// B's stored. B's list is read again: A's value shows, B's other edits and marks stay, and
// B's next save stores them over A's row without undoing A's change.
void Stations::athleteChangedElsewhereIsRefused()
{
    QFETCH(QString, editorOfA);
    QFETCH(QString, editorOfB);
    QFETCH(QString, named);
    QFETCH(QString, shown);
    storeTwoAthletes();
    confirm(m_a);
    confirm(m_b);
    const auto edit = [&](Station &s, const QString &editor, const QString &text) {
        if (editor == QStringLiteral("name"))
            nameFocused(s, text);
        else
            typeDetail(s, editor, text);
    };
    focusAthlete(m_a, 1);
    edit(m_a, editorOfA, QStringLiteral("A"));
    use(m_a)->ydy_bc_Button->click();
    QVERIFY(m_dialogs->texts().isEmpty());
    focusAthlete(m_b, 2);
    typeDetail(m_b, QStringLiteral("bz_DBTE"), QStringLiteral("乙的备注"));
    focusAthlete(m_b, 1);
    edit(m_b, editorOfB, QStringLiteral("B"));
    Tathreg_FM *b = use(m_b);
    b->ydy_bc_Button->click();
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("运动员“") +
                         (editorOfB == QStringLiteral("name") ? QStringLiteral("B")
                                                              : QStringLiteral("甲")) +
                         QStringLiteral("”（0101）的“") + named +
                         QStringLiteral("”已被另一工作站修改，保存未完成，数据库中的记录未改变。列"
                                        "表已重新读取：该项现为另一工作站保存的内容，您的其他修改"
                                        "仍保留，请检查后再保存。")});
    QCOMPARE(count(QStringLiteral("FC_YDY_BZ = '乙的备注'")), qint64(0));
    QCOMPARE(count(QStringLiteral("FC_YDY_WWXM = 'B' OR FC_YDY_XM = 'B'")), qint64(0));
    QVERIFY(b->If_bc_ydy);
    kvl::DataSet *list = b->ClientDataSet1;
    QCOMPARE(list->recordCount(), 2);
    QVERIFY(list->locate(QStringLiteral("FN_ID"), 1));
    for (const QString &pair : shown.split(QLatin1Char('|'))) {
        const QStringList kv = pair.split(QLatin1Char('='));
        QCOMPARE(list->field(kv.at(0)).asString(), kv.at(1));
    }
    QCOMPARE(list->field(QStringLiteral("gridmark")).asInteger(), 1);
    QVERIFY(list->locate(QStringLiteral("FN_ID"), 2));
    QCOMPARE(list->field(QStringLiteral("FC_YDY_BZ")).asString(), QStringLiteral("乙的备注"));
    QCOMPARE(list->field(QStringLiteral("gridmark")).asInteger(), 1);
    m_dialogs->clear();
    b->ydy_bc_Button->click();
    QVERIFY(m_dialogs->texts().isEmpty());
    QVERIFY(!b->If_bc_ydy);
    QCOMPARE(count(QStringLiteral("FN_ID = 2 AND FC_YDY_BZ = '乙的备注'")), qint64(1));
    for (const QString &pair : shown.split(QLatin1Char('|'))) {
        const QStringList kv = pair.split(QLatin1Char('='));
        QCOMPARE(count(QStringLiteral("FN_ID = 1 AND %1 = '%2'").arg(kv.at(0), kv.at(1))),
                 qint64(1));
    }
}

// A's registrations' save stores the new 甲 with his first event; B then changes his remark.
// A's later athlete save of another field is refused naming the remark, as for an athlete the
// list read: what that save stored is what A's list holds of him.
void Stations::athleteStoredWithHisEntriesIsGuarded()
{
    confirm(m_a);
    addAthlete(m_a, QStringLiteral("甲"));
    addEntry(m_a, QStringLiteral("100米"));
    Tathreg_FM *a = use(m_a);
    const qint64 id = a->ClientDataSet1->field(QStringLiteral("FN_ID")).asInt64();
    a->yxm_bc_Button->click();
    QVERIFY(m_dialogs->texts().isEmpty());
    QCOMPARE(count(QStringLiteral("FN_ID = %1").arg(id)), qint64(1));
    confirm(m_b);
    focusAthlete(m_b, id);
    typeDetail(m_b, QStringLiteral("bz_DBTE"), QStringLiteral("B的备注"));
    use(m_b)->ydy_bc_Button->click();
    QVERIFY(m_dialogs->texts().isEmpty());

    focusAthlete(m_a, id);
    typeDetail(m_a, QStringLiteral("wwxm_DBTE"), QStringLiteral("A"));
    use(m_a)->ydy_bc_Button->click();
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("运动员“甲”（0101）的“备注”已被另一工作站修改，保存未完成，"
                                        "数据库中的记录未改变。列表已重新读取：该项现为另一工作站"
                                        "保存的内容，您的其他修改仍保留，请检查后再保存。")});
    QCOMPARE(count(QStringLiteral("FN_ID = %1 AND FC_YDY_BZ = 'B的备注' AND "
                                  "IFNULL(FC_YDY_WWXM, '') = ''")
                       .arg(id)),
             qint64(1));
}

void Stations::uncertainSaveIsSettledOnTheServer_data()
{
    QTest::addColumn<int>("cut");
    QTest::addColumn<QString>("meanwhile"); // what B does to 甲 before A saves again
    QTest::addColumn<QString>("shown");     // A's next save; empty: stored, no box
    const QString notThere = QStringLiteral(
        "运动员“甲一”（0101）不在数据库中：上次保存时与数据库服务器的连接中断，未能存入，或已被另一"
        "工"
        "作站删除。\n按列表中的内容重新存入该运动员并保存吗？\n选“否”则不保存，列表中的修改仍保"
        "留；不要该运动员时，请选中他并按“删除”。");
    using Cut = kvltest::TcpRelay::CommitCut;
    QTest::newRow("stored, left alone") << int(Cut::AfterServer) << ""
                                        << "";
    QTest::newRow("stored, deleted by B") << int(Cut::AfterServer) << "delete" << notThere;
    QTest::newRow("stored, changed by B")
        << int(Cut::AfterServer) << "remark"
        << "运动员“甲一”（0101）的“备注”已被另一工作站修改，保存未完成，数据库中的记录未改变。列表"
           "已重新读取：该项现为另一工作站保存的内容，您的其他修改仍保留，请检查后再保存。";
    QTest::newRow("not stored") << int(Cut::BeforeServer) << "" << notThere;
}

// A's save of a new athlete loses its COMMIT answer and the server cannot be asked. A's next
// save (he is renamed meanwhile) finds out on the server: there, he is written as a stored row,
// compared with what that save wrote, so a change or delete of B's meanwhile is not undone;
// not there, he is named, and stored again only on "是" ("否" here).
void Stations::uncertainSaveIsSettledOnTheServer()
{
    QFETCH(int, cut);
    QFETCH(QString, meanwhile);
    QFETCH(QString, shown);
    confirm(m_a);
    addAthlete(m_a, QStringLiteral("甲"));
    {
        kvltest::RelayedService relayed(m_settings, [&] { use(m_a); });
        QVERIFY(relayed.connected());
        relayed.relay().cutAtCommit(kvltest::TcpRelay::CommitCut(cut), true);
        m_a.form->ydy_bc_Button->click(); // through the relay
        QCOMPARE(relayed.relay().commitsCut(), 1);
    }
    QVERIFY(m_dialogs->texts().value(0).contains(QStringLiteral("无法确定记录是否已保存")));
    m_dialogs->clear();
    confirm(m_b);
    if (meanwhile == QStringLiteral("delete")) {
        use(m_b)->ydy_sc_Button->click();
        m_dialogs->clear();
    } else if (meanwhile == QStringLiteral("remark")) {
        focusAthlete(m_b, m_a.form->ClientDataSet1->field(QStringLiteral("FN_ID")).asInt64());
        typeDetail(m_b, QStringLiteral("bz_DBTE"), QStringLiteral("B的备注"));
        use(m_b)->ydy_bc_Button->click();
        QVERIFY(m_dialogs->texts().isEmpty());
    }
    nameFocused(m_a, QStringLiteral("甲一"));
    m_dialogs->answers = {QMessageBox::No};
    Tathreg_FM *a = use(m_a);
    a->ydy_bc_Button->click();
    QCOMPARE(m_dialogs->texts(), shown.isEmpty() ? QStringList() : QStringList{shown});
    QCOMPARE(count(QStringLiteral("FC_YDY_XM = '甲一'")), qint64(shown.isEmpty() ? 1 : 0));
    QCOMPARE(count(QStringLiteral("1")),
             qint64(meanwhile == QStringLiteral("remark") ||
                            (cut == int(kvltest::TcpRelay::CommitCut::AfterServer) &&
                             meanwhile.isEmpty())
                        ? 1
                        : 0));
    QCOMPARE(a->If_bc_ydy, !shown.isEmpty());
    if (meanwhile == QStringLiteral("remark"))
        QCOMPARE(count(QStringLiteral("FC_YDY_BZ = 'B的备注' AND FC_YDY_XM = '甲'")), qint64(1));
}

void Stations::athleteDeletedElsewhereIsNamedAndOffered_data()
{
    QTest::addColumn<QString>("way"); // how A saves: "保存" or "确定" (which offers to save)
    QTest::addColumn<int>("answer");  // to the offer to store him again; 0 the default
    QTest::newRow("保存, 否") << "ydy_bc_Button" << int(QMessageBox::No);
    QTest::newRow("保存, default") << "ydy_bc_Button" << 0;
    QTest::newRow("确定, defaults") << "ydy_qd_Button" << 0;
}

// B deletes an athlete A still lists; A edits him and adds another, then saves. The save is
// refused whole and names him without blaming anyone in particular (an earlier save may never
// have stored him); nothing is brought back unasked. "否" keeps every edit and mark; the
// default answers, by "保存" or by "确定" and its save question, store both, and he saves as a
// stored athlete afterwards.
void Stations::athleteDeletedElsewhereIsNamedAndOffered()
{
    QFETCH(QString, way);
    QFETCH(int, answer);
    m_db->exec(QStringLiteral(
        "INSERT INTO kvl_ydyb (FN_ID, FN_KVL_ID, FN_XMLB_ID, FC_YDY_ID, FN_YDY_DWID, FN_YDY_DWH, "
        "FN_YDY_JBID, FN_YDY_JBH, FN_YDY_XBH, FC_YDY_XM) VALUES (1, 8101, 1, '0101', 31, 3, 41, "
        "1, 1, '甲')"));
    confirm(m_a);
    confirm(m_b);
    m_dialogs->answers = {QMessageBox::Ok};
    use(m_b)->ydy_sc_Button->click();
    QCOMPARE(count(QStringLiteral("1")), qint64(0));
    m_dialogs->clear();
    m_dialogs->answers.clear();
    Tathreg_FM *a = use(m_a);
    a->ClientDataSet1->first();
    nameFocused(m_a, QStringLiteral("甲一"));
    addAthlete(m_a, QStringLiteral("乙"));
    if (answer != 0)
        m_dialogs->answers = {QMessageBox::StandardButton(answer)};
    a->findChild<QPushButton *>(way)->click();
    const QString offer = QStringLiteral(
        "运动员“甲一”（0101）在数据库中已不存在（已被另一工作站删除，或以前的保存未能存入），保存"
        "未完成，数据库中的记录未改变。\n按列表中的内容重新存入该运动员并保存吗？\n选“否”则不保存"
        "，列表中的修改仍保留；不要该运动员时，请选中他并按“删除”。");
    QStringList shown = m_dialogs->texts();
    if (way == QStringLiteral("ydy_qd_Button")) {
        QCOMPARE(shown.value(0), QStringLiteral("“运动员”表纪录已修改，保存吗？"));
        shown.removeFirst();
    }
    QCOMPARE(shown, QStringList{offer}); // one box, nothing after it
    QCOMPARE(m_dialogs->shown.constLast().defaultButton, QMessageBox::Yes);
    if (answer == QMessageBox::No) {
        QCOMPARE(count(QStringLiteral("1")), qint64(0));
        QVERIFY(a->If_bc_ydy);
        QCOMPARE(a->ClientDataSet1->recordCount(), 2);
        QVERIFY(a->ClientDataSet1->locate(QStringLiteral("FN_ID"), 1));
        QCOMPARE(a->ClientDataSet1->field(QStringLiteral("FC_YDY_XM")).asString(),
                 QStringLiteral("甲一"));
        QCOMPARE(a->ClientDataSet1->field(QStringLiteral("gridmark")).asInteger(), 1);
        // The way out the box names: he is removed, the other athlete saves as typed.
        m_dialogs->clear();
        a->ydy_qk_ViewFocusedRecordChanged();
        a->ydy_sc_Button->click();
        a->ydy_bc_Button->click();
        QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral(
                                         "删除运动员记录，将删除运动员及所报的所有项目，删除所选择"
                                         "的记录吗?")});
        QCOMPARE(count(QStringLiteral("1")), qint64(1));
        QCOMPARE(count(QStringLiteral("FC_YDY_XM = '乙'")), qint64(1));
        return;
    }
    QVERIFY(!a->If_bc_ydy);
    QCOMPARE(count(QStringLiteral("FN_ID = 1 AND FC_YDY_XM = '甲一' AND FC_YDY_ID = '0101'")),
             qint64(1));
    QCOMPARE(count(QStringLiteral("FC_YDY_XM = '乙'")), qint64(1));
    QCOMPARE(a->ClientDataSet1->recordCount(), 2);
    // Stored again, he is an ordinary stored athlete: his next edit rewrites him once.
    m_dialogs->clear();
    QVERIFY(a->ClientDataSet1->locate(QStringLiteral("FN_ID"), 1));
    nameFocused(m_a, QStringLiteral("甲二"));
    a->ydy_bc_Button->click();
    QVERIFY(m_dialogs->texts().isEmpty());
    QCOMPARE(count(QStringLiteral("FN_ID = 1 AND FC_YDY_XM = '甲二'")), qint64(1));
    QCOMPARE(count(QStringLiteral("1")), qint64(2));
}

// The server refuses a name longer than its column: the message names the row and the field's
// caption instead of only the general text.
void Stations::refusedTextNamesTheRowAndTheField()
{
    m_db->exec(QStringLiteral("ALTER TABLE kvl_ydyb MODIFY FC_YDY_XM VARCHAR(3) NULL"));
    confirm(m_a);
    addAthlete(m_a, QStringLiteral("欧阳春晓"));
    use(m_a)->ydy_bc_Button->click();
    m_db->exec(QStringLiteral("ALTER TABLE kvl_ydyb MODIFY FC_YDY_XM VARCHAR(100) NULL"));
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("“运动员”表第1行（欧阳春晓）的“姓名”内容太长，保存失败，"
                                        "数据库中的记录未改变。请修改后再保存。")});
    QCOMPARE(count(QStringLiteral("1")), qint64(0));
    QVERIFY(m_a.form->If_bc_ydy);
}

// The server drops the form's connection between "添加" and "保存": nothing was stored, and
// the save reconnects and stores the athlete once.
void Stations::killedConnectionComesBack()
{
    confirm(m_a);
    addAthlete(m_a, QStringLiteral("甲"));
    const qint64 before = kvltest::sessionConnectionId(*m_a.uni);
    m_db->exec(QStringLiteral("KILL CONNECTION %1").arg(before));
    QCOMPARE(count(QStringLiteral("1")), qint64(0));
    use(m_a)->ydy_bc_Button->click();
    QVERIFY(m_dialogs->texts().isEmpty());
    QCOMPARE(count(QStringLiteral("FC_YDY_XM = '甲' AND FC_YDY_ID = '0101'")), qint64(1));
    QVERIFY(kvltest::sessionConnectionId(*m_a.uni) != before);
    // A read after another drop runs again on the new connection: the next number is found.
    m_db->exec(QStringLiteral("KILL CONNECTION %1").arg(kvltest::sessionConnectionId(*m_a.uni)));
    addAthlete(m_a, QStringLiteral("乙"));
    QCOMPARE(m_a.form->ClientDataSet1->field(QStringLiteral("FC_YDY_ID")).asString(),
             QStringLiteral("0102"));
    QVERIFY(m_dialogs->texts().isEmpty());
}

// The connection is killed while the save waits for a row another session holds: the server
// rolled back what ran, so the save runs again on the new connection and stores everything.
void Stations::transactionCutOffRunsAgainAndIsStoredWhole()
{
    m_db->exec(QStringLiteral(
        "INSERT INTO kvl_ydyb (FN_ID, FN_KVL_ID, FN_XMLB_ID, FC_YDY_ID, FN_YDY_DWID, FN_YDY_DWH, "
        "FN_YDY_JBID, FN_YDY_JBH, FN_YDY_XBH, FC_YDY_XM) VALUES (1, 8101, 1, '0101', 31, 3, 41, "
        "1, 1, '甲')"));
    confirm(m_a);
    addAthlete(m_a, QStringLiteral("乙"));
    m_a.form->ClientDataSet1->first();
    nameFocused(m_a, QStringLiteral("甲一"));
    kvltest::TestDb holder(m_settings.database);
    holder.exec(QStringLiteral("START TRANSACTION"));
    holder.query(QStringLiteral("SELECT * FROM kvl_ydyb WHERE FN_ID = 1 FOR UPDATE"));
    const qint64 victim = kvltest::sessionConnectionId(*m_a.uni);
    kvltest::KillWhenWaiting killer(m_settings.database, victim, holder);
    use(m_a)->ydy_bc_Button->click();
    QVERIFY(killer.join());
    QVERIFY(m_dialogs->texts().isEmpty());
    QVERIFY(!m_a.form->If_bc_ydy);
    QVERIFY(kvltest::sessionConnectionId(*m_a.uni) != victim);
    QCOMPARE(count(QStringLiteral("1")), qint64(2));
    QCOMPARE(count(QStringLiteral("FN_ID = 1 AND FC_YDY_XM = '甲一'")), qint64(1));
    QCOMPARE(count(QStringLiteral("FC_YDY_XM = '乙'")), qint64(1));
}

void Stations::failedOfferedSaveKeepsTheForm_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("确定") << "ydy_qd_Button";
    QTest::newRow("查找") << "ydy_cz_Button";
}

void Stations::focusAthlete(Station &s, qint64 id)
{
    Tathreg_FM *f = use(s);
    QVERIFY(f->ClientDataSet1->locate(QStringLiteral("FN_ID"), id));
    f->ydy_qk_ViewFocusedRecordChanged();
}

void Stations::storeTwoAthletes()
{
    m_db->exec(QStringLiteral(
        "INSERT INTO kvl_ydyb (FN_ID, FN_KVL_ID, FN_XMLB_ID, FC_YDY_ID, FN_YDY_DWID, FN_YDY_DWH, "
        "FN_YDY_JBID, FN_YDY_JBH, FN_YDY_XBH, FC_YDY_XM) VALUES (1, 8101, 1, '0101', 31, 3, 41, "
        "1, 1, '甲'), (2, 8101, 1, '0102', 31, 3, 41, 1, 1, '乙')"));
}

void Stations::storeTwoEntries()
{
    m_db->exec(QStringLiteral(
        "INSERT INTO kvl_ydybsxmb (FN_ID, FN_KVL_ID, FN_XMLB_ID, FC_YDY_ID, FN_YDY_ID2, "
        "FN_CSXM_DM, FC_CSXM_NAME, FN_CSXM_ID, FC_BZ) VALUES (11, 8101, 1, '0101', 1, 1001, "
        "'100米', 6001, ''), (12, 8101, 1, '0101', 1, 1002, '跳远', 6002, '')"));
}

void Stations::editEntry(Station &s, qint64 id, const QString &column, const QString &value)
{
    Tathreg_FM *f = use(s);
    QVERIFY(f->ClientDataSet2->locate(QStringLiteral("FN_ID"), id));
    kvl::GridColumn *c = f->ydy_xm_View->column(column);
    QVERIFY(c);
    QVERIFY(f->ydy_xm_View->gridModel()->writeValue(f->ClientDataSet2->recNo() - 1, c, value));
}

void Stations::entryFilledMeanwhileIsRefusedAtSave_data()
{
    QTest::addColumn<int>("entrants"); // FN_XMRS of 100米
    QTest::addColumn<int>("perUnit");  // FN_DWRS of 100米
    QTest::addColumn<qint64>("athleteOfB");
    QTest::addColumn<QString>("refusal"); // empty: both stored
    QTest::newRow("per-unit limit")
        << 0 << 1 << qint64(2) << "此项目，每个单位只能报1人，此项目已报满。";
    QTest::newRow("entrants of every unit") << 1 << -1 << qint64(2) << "该项目参赛人数已报满！";
    QTest::newRow("same athlete") << 0 << -1 << qint64(1) << "另一工作站已为该运动员报了此项目。";
    QTest::newRow("room for both") << 3 << 2 << qint64(2) << QString();
}

// A and B each choose 100米 while the event has room for one more; B saves first. A's save
// counts again with its row written: refused whole, named, the row kept for another choice.
void Stations::entryFilledMeanwhileIsRefusedAtSave()
{
    QFETCH(int, entrants);
    QFETCH(int, perUnit);
    QFETCH(qint64, athleteOfB);
    QFETCH(QString, refusal);
    m_db->exec(QStringLiteral("UPDATE kvl_csbsxmb SET FN_XMRS = %1, FN_DWRS = %2 WHERE FN_ID = "
                              "6001")
                   .arg(entrants)
                   .arg(perUnit));
    storeTwoAthletes();
    confirm(m_a);
    confirm(m_b);
    focusAthlete(m_a, 1);
    focusAthlete(m_b, athleteOfB);
    addEntry(m_a, QStringLiteral("100米"));
    addEntry(m_b, QStringLiteral("100米"));
    QVERIFY(m_dialogs->texts().isEmpty()); // each passed when chosen
    use(m_b)->yxm_bc_Button->click();
    Tathreg_FM *a = use(m_a);
    a->yxm_bc_Button->click();
    m_db->exec(QStringLiteral("UPDATE kvl_csbsxmb SET FN_XMRS = 0, FN_DWRS = -1"));
    const QString hundred = QStringLiteral("FN_CSXM_DM = 1001");
    if (refusal.isEmpty()) {
        QVERIFY(m_dialogs->texts().isEmpty());
        QCOMPARE(count(hundred, QStringLiteral("kvl_ydybsxmb")), qint64(2));
        return;
    }
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("“100米”：") + refusal +
                                             QStringLiteral("参赛项目未保存，数据库中的记录未改变。"
                                                            "请删除或更换该项目后再保存。")});
    QCOMPARE(count(hundred, QStringLiteral("kvl_ydybsxmb")), qint64(1));
    QCOMPARE(count(hundred + QStringLiteral(" AND FN_YDY_ID2 = %1").arg(athleteOfB),
                   QStringLiteral("kvl_ydybsxmb")),
             qint64(1));
    QVERIFY(a->If_bc_xm);
    QCOMPARE(a->ClientDataSet2->field(QStringLiteral("gridmark")).asInteger(), 1);
    // Another event for the kept row saves.
    m_dialogs->clear();
    kvl::GridColumn *c = a->ydy_xm_View->column(QStringLiteral("ydy_bsxm_Column"));
    QVERIFY(a->ydy_xm_View->gridModel()->writeValue(a->ClientDataSet2->recNo() - 1, c,
                                                    QStringLiteral("跳远")));
    a->yxm_bc_Button->click();
    QVERIFY(m_dialogs->texts().isEmpty());
    QVERIFY(!a->If_bc_xm);
    QCOMPARE(count(QStringLiteral("FN_CSXM_DM = 1002 AND FN_YDY_ID2 = 1"),
                   QStringLiteral("kvl_ydybsxmb")),
             qint64(1));
}

// A registration loaded with its event is not counted again: editing it saves even when the
// event holds more entrants than its limit now allows.
void Stations::storedEntryOverItsLimitStillSaves()
{
    storeTwoAthletes();
    m_db->exec(QStringLiteral(
        "INSERT INTO kvl_ydybsxmb (FN_ID, FN_KVL_ID, FN_XMLB_ID, FC_YDY_ID, FN_YDY_ID2, "
        "FN_CSXM_DM, FC_CSXM_NAME, FN_CSXM_ID) VALUES (11, 8101, 1, '0101', 1, 1001, '100米', "
        "6001), (12, 8101, 1, '0102', 2, 1001, '100米', 6001)"));
    m_db->exec(
        QStringLiteral("UPDATE kvl_csbsxmb SET FN_XMRS = 1, FN_DWRS = 1 WHERE FN_ID = 6001"));
    confirm(m_a);
    focusAthlete(m_a, 1);
    Tathreg_FM *a = use(m_a);
    QCOMPARE(a->ClientDataSet2->recordCount(), 1);
    kvl::GridColumn *c = a->ydy_xm_View->column(QStringLiteral("ydy_xmbz_Column"));
    QVERIFY(a->ydy_xm_View->gridModel()->writeValue(0, c, QStringLiteral("改了备注")));
    a->yxm_bc_Button->click();
    m_db->exec(QStringLiteral("UPDATE kvl_csbsxmb SET FN_XMRS = 0, FN_DWRS = -1"));
    QVERIFY(m_dialogs->texts().isEmpty());
    QCOMPARE(
        count(QStringLiteral("FN_ID = 11 AND FC_BZ = '改了备注'"), QStringLiteral("kvl_ydybsxmb")),
        qint64(1));
}

// A chooses 100米 for 甲, B fills the unit's one place meanwhile; A clicks 乙 and saves when
// offered: refused, the focus goes back to 甲 with his unsaved row. Changed to 跳远, the next
// click on 乙 saves it and lists 乙's registrations.
void Stations::refusedSaveAtAthleteChangeKeepsHisEntries()
{
    m_db->exec(QStringLiteral("UPDATE kvl_csbsxmb SET FN_DWRS = 1 WHERE FN_ID = 6001"));
    storeTwoAthletes();
    confirm(m_a);
    confirm(m_b);
    focusAthlete(m_a, 1);
    focusAthlete(m_b, 2);
    addEntry(m_a, QStringLiteral("100米"));
    addEntry(m_b, QStringLiteral("100米"));
    use(m_b)->yxm_bc_Button->click();
    Tathreg_FM *a = use(m_a);
    kvl::GridView *athletes = a->ydy_qk_View;
    athletes->show();
    const auto rowOf = [&](qint64 id) {
        for (int r = 0; r < athletes->model()->rowCount(); ++r)
            if (a->ClientDataSet1
                    ->valueAt(athletes->gridModel()->recordOfRow(r),
                              a->ClientDataSet1->fieldIndex(QStringLiteral("FN_ID")))
                    .toLongLong() == id)
                return r;
        return -1;
    };
    const auto clickAthlete = [&](qint64 id) {
        QVERIFY(rowOf(id) >= 0);
        const QRect cell = athletes->visualRect(
            athletes->model()->index(rowOf(id), athletes->currentIndex().column()));
        QTest::mouseClick(athletes->viewport(), Qt::LeftButton, {}, cell.center());
    };
    m_dialogs->answers = {QMessageBox::Yes};
    clickAthlete(2);
    m_db->exec(QStringLiteral("UPDATE kvl_csbsxmb SET FN_DWRS = -1"));
    QCOMPARE(m_dialogs->texts().size(), 2); // the offer, then the refusal
    QVERIFY(
        m_dialogs->texts().at(1).startsWith(QStringLiteral("“100米”：此项目，每个单位只能报1人")));
    QCOMPARE(a->ClientDataSet1->field(QStringLiteral("FN_ID")).asInt64(), qint64(1));
    QCOMPARE(a->ydy_qk_View->focusedRecord(), a->ClientDataSet1->recNo() - 1);
    QTRY_VERIFY(athletes->selectionModel()->isRowSelected(rowOf(1), {}));
    QVERIFY(!athletes->selectionModel()->isRowSelected(rowOf(2), {}));
    QCOMPARE(a->ClientDataSet2->recordCount(), 1);
    QCOMPARE(a->ClientDataSet2->field(QStringLiteral("FC_CSXM_NAME")).asString(),
             QStringLiteral("100米"));
    QCOMPARE(a->ClientDataSet2->field(QStringLiteral("gridmark")).asInteger(), 1);
    QVERIFY(a->If_bc_xm);
    m_dialogs->clear();
    kvl::GridColumn *c = a->ydy_xm_View->column(QStringLiteral("ydy_bsxm_Column"));
    QVERIFY(a->ydy_xm_View->gridModel()->writeValue(a->ClientDataSet2->recNo() - 1, c,
                                                    QStringLiteral("跳远")));
    m_dialogs->answers = {QMessageBox::Yes};
    clickAthlete(2);
    QCOMPARE(m_dialogs->texts().size(), 1); // the offer only
    QCOMPARE(a->ClientDataSet1->field(QStringLiteral("FN_ID")).asInt64(), qint64(2));
    QCOMPARE(count(QStringLiteral("FN_CSXM_DM = 1002 AND FN_YDY_ID2 = 1"),
                   QStringLiteral("kvl_ydybsxmb")),
             qint64(1));
    QCOMPARE(a->ClientDataSet2->recordCount(), 1); // 乙's 100米 from B
    QCOMPARE(a->ClientDataSet2->field(QStringLiteral("FN_YDY_ID2")).asInt64(), qint64(2));
}

// "确定" or "查找" offers to save; the save fails: the list, the typed name and the marks stay,
// and once the server takes it again the same offer saves them.
void Stations::failedOfferedSaveKeepsTheForm()
{
    QFETCH(QString, button);
    confirm(m_a);
    addAthlete(m_a, QStringLiteral("甲"));
    addEntry(m_a, QStringLiteral("100米"));
    Tathreg_FM *a = use(m_a);
    auto *press = a->findChild<QPushButton *>(button);
    QVERIFY(press);
    m_db->exec(QStringLiteral("RENAME TABLE kvl_ydybsxmb TO kvl_ydybsxmb_away"));
    m_dialogs->answers = {QMessageBox::Yes, QMessageBox::Yes};
    press->click();
    m_db->exec(QStringLiteral("RENAME TABLE kvl_ydybsxmb_away TO kvl_ydybsxmb"));
    QVERIFY(m_dialogs->texts().contains(
        QStringLiteral("“参赛项目”表保存失败，数据库中的记录未改变，请重试。")));
    QCOMPARE(a->listState(), Tathreg_FM::ListState::Editing);
    QCOMPARE(a->ClientDataSet1->recordCount(), 1);
    QCOMPARE(a->ClientDataSet1->field(QStringLiteral("FC_YDY_XM")).asString(),
             QStringLiteral("甲"));
    QCOMPARE(a->ClientDataSet2->recordCount(), 1);
    QCOMPARE(a->ClientDataSet2->field(QStringLiteral("gridmark")).asInteger(), 1);
    QVERIFY(a->If_bc_xm);
    QCOMPARE(count(QStringLiteral("1")), qint64(1)); // saved by the first offer
    m_dialogs->clear();
    m_dialogs->answers = {QMessageBox::Yes};
    press->click();
    QVERIFY(m_dialogs->texts().size() == 1); // the offer only, no failure
    QCOMPARE(count(QStringLiteral("FC_CSXM_NAME = '100米'"), QStringLiteral("kvl_ydybsxmb")),
             qint64(1));
}

void Stations::freeNumberCostsTheSameAtAnySize_data()
{
    QTest::addColumn<int>("stored"); // athletes of the unit already holding numbers from 101
    QTest::newRow("empty unit") << 0;
    QTest::newRow("60 athletes") << 60;
}

// The search reads the range once (the number width was read when the form opened); then the
// new id and the new athlete's (empty) registration list: three SELECTs, whatever the unit
// holds.
void Stations::freeNumberCostsTheSameAtAnySize()
{
    QFETCH(int, stored);
    QStringList rows;
    for (int i = 0; i < stored; ++i)
        rows << QStringLiteral("(%1, 8101, 1, '%2', 31, 3, 41, 1, 1, 'A%1')")
                    .arg(1000 + i)
                    .arg(101 + i, 4, 10, QLatin1Char('0'));
    if (!rows.isEmpty())
        m_db->exec(QStringLiteral("INSERT INTO kvl_ydyb (FN_ID, FN_KVL_ID, FN_XMLB_ID, "
                                  "FC_YDY_ID, FN_YDY_DWID, FN_YDY_DWH, FN_YDY_JBID, FN_YDY_JBH, "
                                  "FN_YDY_XBH, FC_YDY_XM) VALUES ") +
                   rows.join(QLatin1Char(',')));
    confirm(m_a);
    const qint64 before = kvltest::sessionSelects(*m_a.uni);
    addAthlete(m_a, {});
    const qint64 spent = kvltest::sessionSelects(*m_a.uni) - before;
    QCOMPARE(spent, qint64(3));
    QCOMPARE(m_a.form->ClientDataSet1->field(QStringLiteral("FC_YDY_ID")).asString(),
             QString::number(101 + stored).rightJustified(4, QLatin1Char('0')));
}

void Stations::lostCommitAnswer_data()
{
    QTest::addColumn<bool>("entrySave"); // the registrations' save, the athlete with them
    QTest::addColumn<int>("cut");
    QTest::addColumn<bool>("unreachable"); // the server cannot be reached after the cut
    for (bool entrySave : {false, true}) {
        const char *what = entrySave ? "registrations, " : "athletes, ";
        kvltest::forEachLostCommitCase([&](const char *name, int cut, bool unreachable) {
            QTest::addRow("%s%s", what, name) << entrySave << cut << unreachable;
        });
    }
}

// A's save of a new athlete (with his registration) loses its connection at COMMIT (a relay
// in front of the server cuts it). Done or uncertain, the save (or the one after an uncertain
// one) stores him once, clears the flag, and the next save of him works.
void Stations::lostCommitAnswer()
{
    QFETCH(bool, entrySave);
    QFETCH(int, cut);
    QFETCH(bool, unreachable);
    confirm(m_a);
    addAthlete(m_a, QStringLiteral("甲"));
    if (entrySave)
        addEntry(m_a, QStringLiteral("100米"));
    Tathreg_FM *a = m_a.form;
    QPushButton *save = entrySave ? a->yxm_bc_Button : a->ydy_bc_Button;
    bool &changed = entrySave ? a->If_bc_xm : a->If_bc_ydy;
    kvltest::RelayedService relayed(m_settings, [&] { use(m_a); });
    QVERIFY(relayed.connected());
    kvltest::TcpRelay &relay = relayed.relay();
    relay.cutAtCommit(kvltest::TcpRelay::CommitCut(cut), unreachable);
    save->click();
    QCOMPARE(relay.commitsCut(), 1);
    if (unreachable) {
        QCOMPARE(m_dialogs->texts(),
                 QStringList{QStringLiteral("“") +
                             (entrySave ? QStringLiteral("参赛项目") : QStringLiteral("运动员")) +
                             QStringLiteral("”表保存时与数据库服务器的连接中断，无法确定记录是否"
                                            "已保存。列表中的修改仍保留，请再保存一次。")});
        QVERIFY(changed);
        m_dialogs->clear();
        relay.acceptAgain();
        save->click();
        // The next save asks the server: an athlete that is not there is named before he is
        // stored again (the default answer stores him, and his registration with him).
        if (cut == int(kvltest::TcpRelay::CommitCut::BeforeServer))
            QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral(
                                             "运动员“甲”（0101）不在数据库中：上次保存时与数据库"
                                             "服务器的连接中断，未能存入，或已被另一工作站删除。\n"
                                             "按列表中的内容重新存入该运动员并保存吗？\n选“否”则"
                                             "不保存，列表中的修改仍保留；不要该运动员时，请选中他"
                                             "并按“删除”。")});
        m_dialogs->clear();
    }
    QCOMPARE(m_dialogs->texts(), QStringList());
    QVERIFY(!changed);
    QCOMPARE(count(QStringLiteral("FC_YDY_XM = '甲'")), qint64(1));
    QCOMPARE(count(QStringLiteral("1"), QStringLiteral("kvl_ydybsxmb")), qint64(entrySave ? 1 : 0));
    nameFocused(m_a, QStringLiteral("甲一"));
    a->ydy_bc_Button->click();
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(count(QStringLiteral("1")), qint64(1));
    QCOMPARE(count(QStringLiteral("FC_YDY_XM = '甲一'")), qint64(1));
    if (entrySave) {
        addEntry(m_a, QStringLiteral("跳远"));
        a->yxm_bc_Button->click();
        QCOMPARE(m_dialogs->texts(), QStringList());
        QCOMPARE(count(QStringLiteral("1"), QStringLiteral("kvl_ydybsxmb")), qint64(2));
    }
}

void Stations::sameEventWaitsInsteadOfDeadlock_data()
{
    QTest::addColumn<int>("entrants"); // FN_XMRS of 100米
    QTest::addColumn<bool>("bothStored");
    QTest::newRow("room for both: both stored") << 3 << true;
    QTest::newRow("one place: the second refused") << 1 << false;
}

// B's save of 乙's 100米 is replayed on a session of its own, statement by statement as the
// server logged it, and held after its writes; A saves 甲's 100米 meanwhile, and B's save ends
// once A waits. Both stations take their locks in one order, so A waits for B instead of the
// two deadlocking (A runs once, B is no victim); the limit still refuses A when B took the
// last place.
void Stations::sameEventWaitsInsteadOfDeadlock()
{
    QFETCH(int, entrants);
    QFETCH(bool, bothStored);
    m_db->exec(
        QStringLiteral("UPDATE kvl_csbsxmb SET FN_XMRS = %1 WHERE FN_ID = 6001").arg(entrants));
    const auto restore =
        qScopeGuard([this] { m_db->exec(QStringLiteral("UPDATE kvl_csbsxmb SET FN_XMRS = 0")); });
    storeTwoAthletes();
    confirm(m_a);
    confirm(m_b);
    focusAthlete(m_a, 1);
    focusAthlete(m_b, 2);
    addEntry(m_a, QStringLiteral("100米"));
    addEntry(m_b, QStringLiteral("100米"));
    QVERIFY(m_dialogs->texts().isEmpty());
    // B's save as the server logged it; its rows are removed again, for the replay.
    const qint64 bSession = kvltest::sessionConnectionId(*m_b.uni);
    m_db->exec(QStringLiteral("SET GLOBAL log_output = 'TABLE'"));
    m_db->exec(QStringLiteral("SET GLOBAL general_log = 1"));
    use(m_b)->yxm_bc_Button->click();
    m_db->exec(QStringLiteral("SET GLOBAL general_log = 0"));
    QVERIFY(m_dialogs->texts().isEmpty());
    QStringList logged;
    for (const kvltest::Row &row :
         m_db->query(QStringLiteral("SELECT argument FROM mysql.general_log WHERE thread_id = %1 "
                                    "AND command_type = 'Query'")
                         .arg(bSession)))
        logged << row.at(0).value_or(QString());
    const qsizetype begin = logged.lastIndexOf(QStringLiteral("START TRANSACTION"));
    QVERIFY(begin >= 0);
    QStringList tx = logged.mid(begin);
    tx = tx.mid(0, tx.indexOf(QStringLiteral("COMMIT")));
    qsizetype lastWrite = -1;
    for (qsizetype i = 0; i < tx.size(); ++i)
        if (!tx.at(i).startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive) &&
            !tx.at(i).startsWith(QStringLiteral("SHOW"), Qt::CaseInsensitive))
            lastWrite = i;
    QVERIFY(lastWrite > 0);
    m_db->exec(QStringLiteral("DELETE FROM kvl_ydybsxmb WHERE FN_YDY_ID2 = 2"));
    kvltest::TestDb other(m_settings.database);
    for (qsizetype i = 0; i <= lastWrite; ++i)
        other.exec(tx.at(i));
    const qint64 aSession = kvltest::sessionConnectionId(*m_a.uni);
    std::atomic<bool> otherFailed{false};
    std::thread finish([&] {
        kvltest::TestDb watch(m_settings.database);
        const QString waiting =
            QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1 "
                           "AND COMMAND = 'Query' AND TIME_MS > 100")
                .arg(aSession);
        for (int i = 0; i < 500 && watch.count(waiting) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        try {
            for (qsizetype i = lastWrite + 1; i < tx.size(); ++i)
                other.exec(tx.at(i));
            other.exec(QStringLiteral("COMMIT"));
        } catch (const std::exception &) {
            otherFailed = true;
            other.exec(QStringLiteral("ROLLBACK"));
        }
    });
    const auto inserts = [this] {
        return kvltest::sessionCounter(*m_a.uni, u"SHOW SESSION STATUS LIKE 'Com_insert'");
    };
    const qint64 before = inserts();
    use(m_a)->yxm_bc_Button->click();
    finish.join();
    QVERIFY(!otherFailed);
    QCOMPARE(inserts() - before, qint64(1)); // one run: A was no deadlock victim either
    const QString hundred = QStringLiteral("FN_CSXM_DM = 1001");
    QCOMPARE(count(hundred + QStringLiteral(" AND FN_YDY_ID2 = 2"), QStringLiteral("kvl_ydybsxmb")),
             qint64(1));
    if (bothStored) {
        QVERIFY(m_dialogs->texts().isEmpty());
        QCOMPARE(count(hundred, QStringLiteral("kvl_ydybsxmb")), qint64(2));
        return;
    }
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("“100米”：该项目参赛人数已报满！参赛项目未保存，数据库中"
                                        "的记录未改变。请删除或更换该项目后再保存。")});
    QCOMPARE(count(hundred, QStringLiteral("kvl_ydybsxmb")), qint64(1));
    QVERIFY(m_a.form->If_bc_xm);
}

void Stations::rewriteKeepsTheServersTeamLink_data()
{
    QTest::addColumn<bool>("inTeamWhenListed");
    QTest::newRow("joined meanwhile: stays in the team") << false;
    QTest::newRow("released meanwhile: does not come back") << true;
}

// A lists 甲's 100米; the team module's session puts him into a team (or releases him); A
// edits the row's remark and saves: the row keeps the link the server holds.
void Stations::rewriteKeepsTheServersTeamLink()
{
    QFETCH(bool, inTeamWhenListed);
    storeTwoAthletes();
    storeTwoEntries();
    const QString join =
        QStringLiteral("UPDATE kvl_ydybsxmb SET FN_TTID = 900, FC_TTBH = '0030110010001' WHERE "
                       "FN_ID = 11");
    const QString release =
        QStringLiteral("UPDATE kvl_ydybsxmb SET FN_TTID = 0, FC_TTBH = '' WHERE FN_ID = 11");
    if (inTeamWhenListed)
        m_db->exec(join);
    confirm(m_a);
    focusAthlete(m_a, 1);
    kvltest::TestDb teams(m_settings.database);
    teams.exec(inTeamWhenListed ? release : join);
    editEntry(m_a, 11, QStringLiteral("ydy_xmbz_Column"), QStringLiteral("改了备注"));
    use(m_a)->yxm_bc_Button->click();
    QVERIFY(m_dialogs->texts().isEmpty());
    const QString link = inTeamWhenListed ? QStringLiteral("FN_TTID = 0 AND FC_TTBH = ''")
                                          : QStringLiteral("FN_TTID = 900 AND FC_TTBH = "
                                                           "'0030110010001'");
    QCOMPARE(count(QStringLiteral("FN_ID = 11 AND FC_BZ = '改了备注' AND FC_YDY_ID = '0101' AND ") +
                       link,
                   QStringLiteral("kvl_ydybsxmb")),
             qint64(1));
}

void Stations::entryDeletedElsewhereIsNotBroughtBack_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("是: read again, the other edit saves") << int(QMessageBox::Yes);
    QTest::newRow("否: the form stays as it is") << int(QMessageBox::No);
}

// B deletes 甲's 100米 with its grid's "删除" and registers 乙 in the freed place; A, still
// listing the row, edits its remark and 跳远's, and saves: refused whole, naming the event and
// the athlete, nothing brought back. "是" reads the list again (100米 gone, the 跳远 edit kept
// and marked) and the next save stores it.
void Stations::entryDeletedElsewhereIsNotBroughtBack()
{
    QFETCH(int, answer);
    m_db->exec(QStringLiteral("UPDATE kvl_csbsxmb SET FN_XMRS = 1 WHERE FN_ID = 6001"));
    const auto restore =
        qScopeGuard([this] { m_db->exec(QStringLiteral("UPDATE kvl_csbsxmb SET FN_XMRS = 0")); });
    storeTwoAthletes();
    storeTwoEntries();
    confirm(m_a);
    confirm(m_b);
    focusAthlete(m_a, 1);
    focusAthlete(m_b, 1);
    Tathreg_FM *b = use(m_b);
    QVERIFY(b->ClientDataSet2->locate(QStringLiteral("FN_ID"), 11));
    m_dialogs->answers = {QMessageBox::Ok};
    b->yxm_sc_Button->click();
    QCOMPARE(count(QStringLiteral("FN_ID = 11"), QStringLiteral("kvl_ydybsxmb")), qint64(0));
    focusAthlete(m_b, 2);
    addEntry(m_b, QStringLiteral("100米"));
    b->yxm_bc_Button->click();
    QCOMPARE(count(QStringLiteral("FN_CSXM_DM = 1001 AND FN_YDY_ID2 = 2"),
                   QStringLiteral("kvl_ydybsxmb")),
             qint64(1));
    m_dialogs->clear();
    editEntry(m_a, 11, QStringLiteral("ydy_xmbz_Column"), QStringLiteral("改了备注"));
    editEntry(m_a, 12, QStringLiteral("ydy_xmbz_Column"), QStringLiteral("跳远备注"));
    Tathreg_FM *a = use(m_a);
    m_dialogs->answers = {QMessageBox::StandardButton(answer)};
    a->yxm_bc_Button->click();
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("“100米”：运动员“甲”（0101）的这项报名已被另一工作站删除。"
                                        "参赛项目未保存，数据库中的记录未改变。重新读取该运动员的"
                                        "参赛项目吗？其他项目的修改将保留。")});
    QCOMPARE(m_dialogs->shown.constFirst().defaultButton, QMessageBox::Yes);
    QCOMPARE(count(QStringLiteral("FN_CSXM_DM = 1001"), QStringLiteral("kvl_ydybsxmb")), qint64(1));
    QCOMPARE(count(QStringLiteral("FC_BZ = '跳远备注'"), QStringLiteral("kvl_ydybsxmb")),
             qint64(0));
    QVERIFY(a->If_bc_xm);
    if (answer == QMessageBox::No) {
        QCOMPARE(a->ClientDataSet2->recordCount(), 2);
        return;
    }
    QCOMPARE(a->ClientDataSet2->recordCount(), 1);
    QCOMPARE(a->ClientDataSet2->field(QStringLiteral("FN_ID")).asInt64(), qint64(12));
    QCOMPARE(a->ClientDataSet2->field(QStringLiteral("FC_BZ")).asString(),
             QStringLiteral("跳远备注"));
    QCOMPARE(a->ClientDataSet2->field(QStringLiteral("gridmark")).asInteger(), 1);
    QCOMPARE(a->ChDataSet2->recordCount(), 1);
    m_dialogs->clear();
    a->yxm_bc_Button->click();
    QVERIFY(m_dialogs->texts().isEmpty());
    QVERIFY(!a->If_bc_xm);
    QCOMPARE(
        count(QStringLiteral("FN_ID = 12 AND FC_BZ = '跳远备注'"), QStringLiteral("kvl_ydybsxmb")),
        qint64(1));
    QCOMPARE(count(QStringLiteral("FN_ID = 11"), QStringLiteral("kvl_ydybsxmb")), qint64(0));
}

// B deletes 甲's 100米; A, still listing it, deletes it too: told so, and it leaves A's list.
void Stations::deleteOfAnEntryDeletedElsewhereSaysSo()
{
    storeTwoAthletes();
    storeTwoEntries();
    confirm(m_a);
    confirm(m_b);
    focusAthlete(m_a, 1);
    focusAthlete(m_b, 1);
    for (Station *s : {&m_b, &m_a}) {
        Tathreg_FM *f = use(*s);
        QVERIFY(f->ClientDataSet2->locate(QStringLiteral("FN_ID"), 11));
        m_dialogs->answers = {QMessageBox::Ok};
        f->yxm_sc_Button->click();
    }
    QCOMPARE(m_dialogs->texts().size(), 3);
    QCOMPARE(m_dialogs->texts().last(),
             QStringLiteral("“100米”：运动员“甲”（0101）的这项报名已被另一工作站删除。"));
    QCOMPARE(m_a.form->ClientDataSet2->recordCount(), 1);
    QCOMPARE(m_a.form->ChDataSet2->recordCount(), 1);
    QCOMPARE(count(QStringLiteral("1"), QStringLiteral("kvl_ydybsxmb")), qint64(1));
}

// A deletes 甲 with his registrations; B, still listing him, adds 100米 and saves: refused,
// naming him, no orphan; his registrations leave B's form, so "确定" offers nothing to save.
void Stations::entryForAnAthleteDeletedElsewhereIsRefused()
{
    storeTwoAthletes();
    confirm(m_a);
    confirm(m_b);
    focusAthlete(m_a, 1);
    focusAthlete(m_b, 1);
    m_dialogs->answers = {QMessageBox::Ok};
    use(m_a)->ydy_sc_Button->click();
    QCOMPARE(count(QStringLiteral("FN_ID = 1")), qint64(0));
    m_dialogs->clear();
    addEntry(m_b, QStringLiteral("100米"));
    Tathreg_FM *b = use(m_b);
    b->yxm_bc_Button->click();
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("运动员“甲”（0101）已被另一工作站删除，参赛项目未保存，数据"
                                        "库中的记录未改变。他的参赛项目已从列表中清除。请按“确定”"
                                        "重新读取运动员列表。")});
    QCOMPARE(count(QStringLiteral("1"), QStringLiteral("kvl_ydybsxmb")), qint64(0));
    QVERIFY(!b->If_bc_xm);
    m_dialogs->clear();
    confirm(m_b);
    QVERIFY(m_dialogs->texts().isEmpty());
    QCOMPARE(b->ClientDataSet1->recordCount(), 1);
}

// With one individual event per athlete, A chooses 100米 and B 跳远 for 甲; each passes when
// chosen, A saves first: B's save counts his events again and is refused.
void Stations::athleteEventLimitCountedAtSave()
{
    m_db->exec(QStringLiteral("UPDATE kvl_dict SET lemma = '1' WHERE code = '102007'"));
    const auto restore = qScopeGuard([this] {
        m_db->exec(QStringLiteral("UPDATE kvl_dict SET lemma = '3' WHERE code = '102007'"));
    });
    for (Station *s : {&m_a, &m_b}) {
        use(*s);
        s->form->shown(); // reads the settings again
    }
    storeTwoAthletes();
    confirm(m_a);
    confirm(m_b);
    focusAthlete(m_a, 1);
    focusAthlete(m_b, 1);
    addEntry(m_a, QStringLiteral("100米"));
    addEntry(m_b, QStringLiteral("跳远"));
    QVERIFY(m_dialogs->texts().isEmpty());
    use(m_a)->yxm_bc_Button->click();
    QVERIFY(m_dialogs->texts().isEmpty());
    use(m_b)->yxm_bc_Button->click();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral(
                                     "“跳远”：一个运动员只能报\"1\"个个人比赛项目。参赛项目未保存，"
                                     "数据库中的记录未改变。请删除或更换该项目后再保存。")});
    QCOMPARE(count(QStringLiteral("FN_YDY_ID2 = 1"), QStringLiteral("kvl_ydybsxmb")), qint64(1));
    QVERIFY(m_b.form->If_bc_xm);
}

void Stations::entryChangedElsewhereIsRefused_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("是: read again, A's edits laid over B's") << int(QMessageBox::Yes);
    QTest::newRow("否: the form stays as it is") << int(QMessageBox::No);
}

// Both list 甲's registrations; B saves a remark on 100米; A, whose list holds the old row,
// saves an entry result there and a remark on 跳远: refused whole, naming the row and the
// field B changed. "是" reads the list again: B's remark with A's entry result and A's 跳远
// remark, still marked; the next save stores them without losing B's remark.
void Stations::entryChangedElsewhereIsRefused()
{
    QFETCH(int, answer);
    storeTwoAthletes();
    storeTwoEntries();
    confirm(m_a);
    confirm(m_b);
    focusAthlete(m_a, 1);
    focusAthlete(m_b, 1);
    editEntry(m_b, 11, QStringLiteral("ydy_xmbz_Column"), QStringLiteral("乙站备注"));
    use(m_b)->yxm_bc_Button->click();
    QVERIFY(m_dialogs->texts().isEmpty());
    editEntry(m_a, 11, QStringLiteral("ydy_bmcj_Column"), QStringLiteral("12.5"));
    editEntry(m_a, 12, QStringLiteral("ydy_xmbz_Column"), QStringLiteral("跳远备注"));
    Tathreg_FM *a = use(m_a);
    m_dialogs->answers = {QMessageBox::StandardButton(answer)};
    a->yxm_bc_Button->click();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral(
                                     "“100米”：运动员“甲”（0101）的这项报名的“备注”已被另一工作站"
                                     "修改。参赛项目未保存，数据库中的记录未改变。重新读取该运动"
                                     "员的参赛项目吗？其他项目的修改将保留。")});
    QCOMPARE(count(QStringLiteral("FN_ID = 11 AND FC_BZ = '乙站备注' AND IFNULL(FC_BMCJ, '') = ''"),
                   QStringLiteral("kvl_ydybsxmb")),
             qint64(1));
    QCOMPARE(count(QStringLiteral("FC_BZ = '跳远备注'"), QStringLiteral("kvl_ydybsxmb")),
             qint64(0));
    QVERIFY(a->If_bc_xm);
    QVERIFY(a->ClientDataSet2->locate(QStringLiteral("FN_ID"), 11));
    QCOMPARE(a->ClientDataSet2->field(QStringLiteral("FC_BMCJ")).asString(),
             QStringLiteral("12.5"));
    QCOMPARE(a->ClientDataSet2->field(QStringLiteral("gridmark")).asInteger(), 1);
    QCOMPARE(a->ClientDataSet2->field(QStringLiteral("FC_BZ")).asString(),
             answer == QMessageBox::Yes ? QStringLiteral("乙站备注") : QString());
    QVERIFY(a->ClientDataSet2->locate(QStringLiteral("FN_ID"), 12));
    QCOMPARE(a->ClientDataSet2->field(QStringLiteral("FC_BZ")).asString(),
             QStringLiteral("跳远备注"));
    QCOMPARE(a->ClientDataSet2->field(QStringLiteral("gridmark")).asInteger(), 1);
    if (answer == QMessageBox::No)
        return;
    m_dialogs->clear();
    a->yxm_bc_Button->click();
    QVERIFY(m_dialogs->texts().isEmpty());
    QVERIFY(!a->If_bc_xm);
    QCOMPARE(count(QStringLiteral("FN_ID = 11 AND FC_BZ = '乙站备注' AND FC_BMCJ = '12.5'"),
                   QStringLiteral("kvl_ydybsxmb")),
             qint64(1));
    QCOMPARE(
        count(QStringLiteral("FN_ID = 12 AND FC_BZ = '跳远备注'"), QStringLiteral("kvl_ydybsxmb")),
        qint64(1));
}

void Stations::entryInDoubtIsSettledOnTheServer_data()
{
    using Cut = kvltest::TcpRelay::CommitCut;
    QTest::addColumn<int>("cut");
    QTest::addColumn<bool>("deletedElsewhere");
    QTest::addColumn<int>("answer"); // to the question naming the row; 0: none asked
    QTest::newRow("stored and there: written as a stored row")
        << int(Cut::AfterServer) << false << 0;
    QTest::newRow("stored, deleted elsewhere: named, 是 adds it again")
        << int(Cut::AfterServer) << true << int(QMessageBox::Yes);
    QTest::newRow("stored, deleted elsewhere: named, 否 keeps it unsaved")
        << int(Cut::AfterServer) << true << int(QMessageBox::No);
    QTest::newRow("not stored: named, 是 adds it")
        << int(Cut::BeforeServer) << false << int(QMessageBox::Yes);
}

// A's save of 甲's 100米 ends uncertain (its COMMIT lost its answer, the server unreachable);
// B may delete the row meanwhile. A's next save asks the server: a row that is there is
// rewritten once, one that is not is named before it is added again.
void Stations::entryInDoubtIsSettledOnTheServer()
{
    QFETCH(int, cut);
    QFETCH(bool, deletedElsewhere);
    QFETCH(int, answer);
    storeTwoAthletes();
    confirm(m_a);
    focusAthlete(m_a, 1);
    addEntry(m_a, QStringLiteral("100米"));
    Tathreg_FM *a = m_a.form;
    {
        kvltest::RelayedService relayed(m_settings, [&] { use(m_a); });
        QVERIFY(relayed.connected());
        relayed.relay().cutAtCommit(kvltest::TcpRelay::CommitCut(cut), true);
        a->yxm_bc_Button->click();
        QCOMPARE(relayed.relay().commitsCut(), 1);
    }
    QCOMPARE(m_dialogs->texts().size(), 1); // the uncertain save's text
    QVERIFY(a->If_bc_xm);
    m_dialogs->clear();
    const QString hundred = QStringLiteral("FN_YDY_ID2 = 1 AND FN_CSXM_DM = 1001");
    if (deletedElsewhere) {
        confirm(m_b);
        focusAthlete(m_b, 1);
        Tathreg_FM *b = use(m_b);
        QVERIFY(b->ClientDataSet2->locate(QStringLiteral("FC_CSXM_NAME"), QStringLiteral("100米")));
        m_dialogs->answers = {QMessageBox::Ok};
        b->yxm_sc_Button->click();
        QCOMPARE(count(hundred, QStringLiteral("kvl_ydybsxmb")), qint64(0));
        m_dialogs->clear();
    }
    if (answer != 0)
        m_dialogs->answers = {QMessageBox::StandardButton(answer)};
    use(m_a)->yxm_bc_Button->click();
    if (answer == 0) {
        QVERIFY(m_dialogs->texts().isEmpty());
    } else {
        QCOMPARE(m_dialogs->texts(),
                 QStringList{QStringLiteral("上次保存时无法确定是否已保存的参赛项目，数据库中没有"
                                            "（未保存，或已被另一工作站删除）：\n“100米”：运动员"
                                            "“甲”（0101）\n重新添加并保存吗？")});
    }
    const bool stored = answer != int(QMessageBox::No);
    QCOMPARE(count(hundred, QStringLiteral("kvl_ydybsxmb")), qint64(stored ? 1 : 0));
    QCOMPARE(a->If_bc_xm, !stored);
    if (!stored)
        QCOMPARE(a->ClientDataSet2->field(QStringLiteral("gridmark")).asInteger(), 1);
}

QTEST_MAIN(Stations)
#include "tst_stations.moc"
