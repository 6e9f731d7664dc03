/*
 * Sets up and measures concurrent registration load. loadMeet writes a meet's settings and two
 * events with entry limits. runStations starts station processes side by side, each given its
 * connection in the environment that paramsFromEnvironment reads back. driveStation works this
 * process's athlete form and returns its tally as a JSON object. runStations takes each station's
 * last stdout line starting with '{' as its result, and check compares what those results reported
 * stored with the rows in kvl_ydyb and kvl_ydybsxmb, also counting duplicates, blank names and
 * orphans. All database work goes through the global G_UniDataIF.
 */
#include "stationload.h"

#include "CommonInterface.h"
#include "F_Common.h"
#include "UniIterface.h"
#include "athreg_Form.h"
#include "choicecombobox.h"
#include "dataset.h"
#include "dialogs.h"
#include "gridmodel.h"
#include "gridview.h"
#include "lookupcombobox.h"
#include "utf16text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QWidget>

#include <cstdio>

using kvl::u16;
using kvl::plugin::G_UniDataIF;

namespace kvlstations {

namespace {

// Over all units and per unit: the counts run, locking, at every registration save.
constexpr int EntrantsLimit = 100000;
constexpr int PerUnitLimit = 10000;

// Accumulated over every save of one station by tallyMessages and saveClick, then copied into
// driveStation's JSON result.
struct Tally
{
    int saves = 0;
    int failedSaves = 0; // "...保存失败..." shown
    int numberTaken = 0; // "比赛号（n）已存在!" shown: the other station of the unit was first
    int otherMessages = 0;
    QStringList kept;        // athletes a save reported stored, by the name last saved
    QStringList keptEntries; // those of them whose registrations a save reported stored
    QStringList texts;
};

// What the saves of one athlete reported stored.
struct Reported
{
    QString name;         // the name a save ended without a message with; empty none
    bool entries = false; // a registrations' save ended without a message
};

// Tallies the messages shown; true when one of them was no renumbering notice.
bool tallyMessages(kvl::ScriptedDialogs &dialogs, Tally &t)
{
    // Set only by a message that is not a number-taken notice, so a save whose only message was
    // that notice does not count as answered with a message.
    bool told = false;
    for (const auto &s : dialogs.shown) {
        if (s.kind != QStringLiteral("message"))
            continue;
        // Number-taken notices are counted apart and not kept in texts; saveBoth answers them by
        // renumbering.
        if (s.text.startsWith(QStringLiteral("比赛号（"))) {
            ++t.numberTaken;
            continue;
        }
        told = true;
        if (s.text.contains(QStringLiteral("保存失败")))
            ++t.failedSaves;
        else
            ++t.otherMessages;
        // Only the first five texts of the whole run are kept, so the result stays short however
        // many saves fail.
        if (t.texts.size() < 5)
            t.texts << s.text;
    }
    // After clearing, each call sees only what was shown since the last clear, so no message is
    // counted twice.
    dialogs.shown.clear();
    return told;
}

bool write(kvl::GridView *view, kvl::DataSet *ds, const char *column, const QString &value)
{
    // recNo is 1-based and model rows are 0-based, so current record 3 is written to row 2; false
    // when the model does not accept the value.
    return view->gridModel()->writeValue(ds->recNo() - 1, view->column(QLatin1String(column)),
                                         value);
}

// The user's answer to a number taken meanwhile: the next numbers are typed until one is
// accepted; false when none of the range is.
bool renumber(Tathreg_FM &form, int unit)
{
    kvl::DataSet *ds = form.ClientDataSet1;
    // The unit's last number: unit 2 starts at 2001, so last is 2999.
    const int last = unitRangeStart(unit) + UnitNumbers - 1;
    // Tries each number above the current one, padded to four digits. With FC_YDY_ID 7 in unit 0
    // it types 0008, then 0009, up to 0999, stopping at the first the grid accepts.
    for (int n = ds->field(QStringLiteral("FC_YDY_ID")).asInteger() + 1; n <= last; ++n)
        if (write(form.ydy_qk_View, ds, "ydy_bh_Column",
                  QString::number(n).rightJustified(4, QLatin1Char('0'))))
            return true;
    return false;
}

bool numberTakenShown(const kvl::ScriptedDialogs &dialogs)
{
    for (const auto &s : dialogs.shown)
        if (s.text.startsWith(QStringLiteral("比赛号（")))
            return true;
    return false;
}

// Clicks a save button; true when it had something to save and ended without a message
// (reported done: the form holds nothing to save any more). `taken` tells a number taken.
bool saveClick(QPushButton *button, const bool &pending, kvl::ScriptedDialogs &dialogs, Tally &t,
               bool &taken)
{
    dialogs.shown.clear();
    // pending refers to the form's own flag, so it is read before the click here and again after
    // it in the return.
    const bool had = pending;
    t.saves += int(had);
    button->click();
    // Once set it stays true, since both saves of a round share this flag.
    taken = numberTakenShown(dialogs) || taken;
    const bool told = tallyMessages(dialogs, t);
    // Counts as stored only when something was pending, the flag has cleared, and no message other
    // than a number-taken notice appeared.
    return had && !pending && !told;
}

// Saves the registrations, then the athlete, noting what each save reported stored under
// `name`; after a number taken meanwhile, renumbers and saves again.
void saveBoth(Tathreg_FM &form, kvl::ScriptedDialogs &dialogs, int unit, Tally &t,
              const QString &name, Reported &r)
{
    // At most five rounds, so a unit whose numbers keep being taken cannot loop forever.
    for (int round = 0; round < 5; ++round) {
        bool taken = false;
        if (saveClick(form.yxm_bc_Button, form.If_bc_xm, dialogs, t, taken)) {
            // The registrations' save stores a new athlete with them.
            r.entries = true;
            r.name = name;
        }
        if (saveClick(form.ydy_bc_Button, form.If_bc_ydy, dialogs, t, taken))
            r.name = name;
        // Stops when no number was taken or no free number is left; otherwise both saves run again
        // with the new number.
        if (!taken || !renumber(form, unit))
            return;
        dialogs.shown.clear(); // the number check's own refusals while typing
    }
}

void addEvent(Tathreg_FM &form, const QString &name)
{
    form.yxm_tj_Button->click();
    write(form.ydy_xm_View, form.ClientDataSet2, "ydy_bsxm_Column", name);
}

bool run(const QString &sql)
{
    return G_UniDataIF->DoSQL(u16(sql));
}

QStringList quotedNames(const QJsonValue &list)
{
    QStringList names;
    for (const QJsonValue &v : list.toArray())
        names << QStringLiteral("'") + v.toString() + QStringLiteral("'");
    return names;
}

} // namespace

int unitRangeStart(int unit)
{
    // With UnitNumbers 999, unit 0 gets 1 to 999 and unit 1 gets 1001 to 1999, so multiples of
    // 1000 are never used.
    return unit * 1000 + 1;
}

bool loadMeet(qint64 meet)
{
    const QString m = QString::number(meet);
    bool ok = run(QStringLiteral(
        "INSERT INTO kvl_dict (category, code, lemma, memo) VALUES ('set','102005','0',''),"
        "('set','102018','0',''),('set','102019','0',''),('set','102022','0',''),"
        "('set','102023','',''),('set','102026','1',''),('set','102020','1',''),"
        "('set','102006','0',''),('set','102007','3',''),('set','102027','0',''),"
        "('set','102028','0',''),('set','102029','0',''),('set','102033','1',''),"
        "('set','102012','4',''),('kind','900','个人',''),('event','1001','100米','X900'),"
        "('event','1002','跳远','X900')"));
    // Each later statement runs only while ok holds, so the first failure skips the rest and makes
    // the result false.
    ok = ok && run(QStringLiteral("INSERT INTO kvl_csjbb (FN_ID, FN_KVL_ID, FN_XMLB_ID, "
                                  "FC_CSJB_NAME, FN_JB_DM) VALUES (1, %1, 1, '甲组', 1)")
                       .arg(m));
    // The event codes 1001 and 1002 match the kvl_dict event rows above, whose names driveStation
    // types into the registrations grid.
    ok = ok && run(QStringLiteral("INSERT INTO kvl_csbsxmb (FN_ID, FN_KVL_ID, FN_XMLB_ID, "
                                  "FC_CSXM_NAME, FN_CSXM_DM, FN_XMRS, FN_DWRS, FN_ISQNXM) VALUES "
                                  "(1, %1, 1, '100米', 1001, %2, %3, 0), "
                                  "(2, %1, 1, '跳远', 1002, %2, %3, 0)")
                       .arg(m)
                       .arg(EntrantsLimit)
                       .arg(PerUnitLimit));
    return ok;
}

void signOn(kvl::ComIF &com, qint64 meet, int unit)
{
    com.SetKVLID(meet);
    com.SetBSXMLB(1);
    com.SetBHSize(4);
    com.SetCSDWID(unit);
    com.SetCSDWBH(unit);
    // The unit's number range, the same one renumber walks: unit 3 gets 3001 to 3999.
    com.SetCSDWBHB(unitRangeStart(unit));
    com.SetCSDWBHE(unitRangeStart(unit) + UnitNumbers - 1);
    com.SetUserRole(1);
}

kvl::MySqlParams paramsFromEnvironment()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Unset variables read as empty strings; the port stays a string, as MySqlParams takes it.
    return {env.value(QStringLiteral("KVL_STATION_HOST")),
            env.value(QStringLiteral("KVL_STATION_USER")),
            env.value(QStringLiteral("KVL_STATION_PASSWORD")),
            env.value(QStringLiteral("KVL_STATION_DATABASE")),
            env.value(QStringLiteral("KVL_STATION_PORT"))};
}

QJsonObject driveStation(int unit, int station, int adds, int deleteEvery)
{
    kvl::ScriptedDialogs dialogs;
    Tally t;
    QElapsedTimer clock;
    {
        QWidget page;
        page.resize(1100, 700);
        auto *form = new Tathreg_FM(&page);
        form->create();
        page.show();
        form->shown();
        // Timing starts after the form is created and shown, so setup is not counted.
        clock.start();
        form->ydy_jb_ComboBox->setCurrentIndex(0);
        form->ydy_xb_ComboBox->setCurrentIndex(0);
        form->ydy_qd_Button->click();
        kvl::DataSet *athletes = form->ClientDataSet1;
        const QStringList events{QStringLiteral("100米"), QStringLiteral("跳远")};
        for (int i = 0; i < adds; ++i) {
            const QString name = QStringLiteral("S%1-%2").arg(station).arg(i);
            const int before = athletes->recordCount();
            form->ydy_tj_Button->click();
            // An add the form refused leaves no new record; its messages are tallied and this
            // athlete is skipped.
            if (athletes->recordCount() != before + 1) {
                tallyMessages(dialogs, t);
                continue;
            }
            write(form->ydy_qk_View, athletes, "ydy_xm_Column", name);
            // Half the athletes take the events in the other order.
            addEvent(*form, events.at(i % 2));
            addEvent(*form, events.at(1 - i % 2));
            Reported r;
            saveBoth(*form, dialogs, unit, t, name, r);
            // Renaming and saving again gives each athlete a second save of the same record; r
            // carries over, so the name last reported stored wins.
            write(form->ydy_qk_View, athletes, "ydy_xm_Column", name + QStringLiteral("R"));
            saveBoth(*form, dialogs, unit, t, name + QStringLiteral("R"), r);
            // With deleteEvery 3, the athletes with i 2, 5, 8 and so on are deleted; 0 or less
            // deletes none.
            if (deleteEvery > 0 && i % deleteEvery == deleteEvery - 1) {
                // Answers Ok to whatever question the delete button asks.
                dialogs.answers = {QMessageBox::Ok};
                form->ydy_sc_Button->click();
                // A delete with no message counts as done, so the athlete counts as neither kept
                // nor entered; a delete that showed a message leaves r as it was.
                if (!tallyMessages(dialogs, t))
                    r = Reported();
            }
            if (!r.name.isEmpty())
                t.kept << r.name;
            if (!r.name.isEmpty() && r.entries)
                t.keptEntries << r.name;
        }
        form->If_bc_ydy = form->If_bc_xm = false; // all saved above; nothing to offer
    }
    return {{QStringLiteral("station"), station},
            {QStringLiteral("seconds"), clock.elapsed() / 1000.0},
            {QStringLiteral("saves"), t.saves},
            {QStringLiteral("failed"), t.failedSaves},
            {QStringLiteral("taken"), t.numberTaken},
            {QStringLiteral("other"), t.otherMessages},
            {QStringLiteral("texts"), QJsonArray::fromStringList(t.texts)},
            {QStringLiteral("kept"), QJsonArray::fromStringList(t.kept)},
            {QStringLiteral("keptEntries"), QJsonArray::fromStringList(t.keptEntries)}};
}

std::vector<StationRun> runStations(const QString &program, const QList<QStringList> &args,
                                    const std::function<kvl::MySqlParams(int)> &serverOf,
                                    double &wall)
{
    std::vector<StationRun> runs(args.size());
    QElapsedTimer clock;
    clock.start();
    // Every process is started before any is waited for, so the stations run side by side; station
    // k gets serverOf(k) through the KVL_STATION_ variables.
    for (int k = 0; k < args.size(); ++k) {
        const kvl::MySqlParams p = serverOf(k);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KVL_STATION_HOST"), p.server);
        env.insert(QStringLiteral("KVL_STATION_PORT"), p.port);
        env.insert(QStringLiteral("KVL_STATION_USER"), p.user);
        env.insert(QStringLiteral("KVL_STATION_PASSWORD"), p.password);
        env.insert(QStringLiteral("KVL_STATION_DATABASE"), p.database);
        runs[k].process = std::make_unique<QProcess>();
        runs[k].process->setProcessEnvironment(env);
        // Station stderr goes straight through to this process's stderr; stdout is kept for the
        // result line.
        runs[k].process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        runs[k].process->start(program, args.at(k));
    }
    for (StationRun &r : runs) {
        // Waits up to 1800000 ms (30 minutes) for each station in turn; a station still running
        // then is read as it stands.
        r.process->waitForFinished(1800000);
        // Of the lines starting with '{', the last one parsed wins. A station that printed none
        // keeps an empty result, which check counts as crashed.
        const QList<QByteArray> lines = r.process->readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines)
            if (line.startsWith('{'))
                r.result = QJsonDocument::fromJson(line).object();
    }
    wall = clock.elapsed() / 1000.0;
    return runs;
}

qint64 scalar(const QString &sql)
{
    kvl::DataSet ds;
    // A failed query and a result without columns both give -1.
    if (!G_UniDataIF->GetDATA(u16(sql), &ds) || ds.fieldCount() == 0)
        return -1;
    return ds.field(0).asInt64();
}

Check check(qint64 meet, const std::vector<const StationRun *> &runs)
{
    const QString m = QString::number(meet);
    Check c;
    for (const StationRun *run : runs) {
        const StationRun &r = *run;
        if (r.result.isEmpty()) {
            ++c.crashed;
            continue;
        }
        // Adds the four per-station counters into Check through member pointers, one pair per JSON
        // key.
        for (const auto &[key, member] :
             {std::pair{"saves", &Check::saves}, std::pair{"failed", &Check::failed},
              std::pair{"taken", &Check::taken}, std::pair{"other", &Check::other}})
            c.*member += r.result.value(QLatin1String(key)).toInt();
        for (const QJsonValue &v : r.result.value(QStringLiteral("texts")).toArray())
            std::fprintf(stderr, "  station %d said: %s\n",
                         r.result.value(QStringLiteral("station")).toInt(),
                         v.toString().toUtf8().constData());
        const QStringList names = quotedNames(r.result.value(QStringLiteral("kept")));
        // Athletes are matched by name within the meet: with three names kept and two found, lost
        // grows by one. An empty list is skipped, since IN () is not valid SQL.
        if (!names.isEmpty())
            c.lost += names.size() -
                      scalar(QStringLiteral("SELECT COUNT(DISTINCT FC_YDY_XM) FROM kvl_ydyb WHERE "
                                            "FN_KVL_ID = %1 AND FC_YDY_XM IN (%2)")
                                 .arg(m, names.join(QLatin1Char(','))));
        const QStringList entered = quotedNames(r.result.value(QStringLiteral("keptEntries")));
        if (entered.isEmpty())
            continue;
        const QString in = entered.join(QLatin1Char(','));
        // Each with its two events.
        c.lostEntries +=
            2 * entered.size() -
            scalar(QStringLiteral("SELECT COUNT(DISTINCT A.FN_ID, R.FN_CSXM_DM) FROM kvl_ydyb A "
                                  "JOIN kvl_ydybsxmb R ON R.FN_YDY_ID2 = A.FN_ID WHERE "
                                  "A.FN_KVL_ID = %1 AND A.FC_YDY_XM IN (%2)")
                       .arg(m, in));
    }
    // Adds three surpluses over the whole meet: rows beyond distinct numbers, rows beyond distinct
    // names, and registrations beyond distinct athlete–event pairs. With 10 athletes, 9 distinct
    // numbers and 10 distinct names, it adds 1.
    c.doubled =
        scalar(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT FC_YDY_ID) FROM kvl_ydyb WHERE "
                              "FN_KVL_ID = %1")
                   .arg(m)) +
        scalar(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT FC_YDY_XM) FROM kvl_ydyb "
                              "WHERE FN_KVL_ID = %1")
                   .arg(m)) +
        scalar(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT FN_YDY_ID2, FN_CSXM_DM) FROM "
                              "kvl_ydybsxmb WHERE FN_KVL_ID = %1")
                   .arg(m));
    // Names that are null or only spaces count as blank.
    c.blank = scalar(QStringLiteral("SELECT COUNT(*) FROM kvl_ydyb WHERE FN_KVL_ID = %1 AND "
                                    "TRIM(IFNULL(FC_YDY_XM, '')) = ''")
                         .arg(m));
    // The left join leaves A.FN_ID null for registrations whose FN_YDY_ID2 matches no athlete row.
    c.orphaned =
        scalar(QStringLiteral("SELECT COUNT(*) FROM kvl_ydybsxmb R LEFT JOIN kvl_ydyb A ON A.FN_ID "
                              "= R.FN_YDY_ID2 WHERE R.FN_KVL_ID = %1 AND A.FN_ID IS NULL")
                   .arg(m));
    return c;
}

double meanSeconds(const std::vector<StationRun> &runs)
{
    double sum = 0;
    int n = 0;
    for (const StationRun &r : runs)
        if (!r.result.isEmpty()) {
            sum += r.result.value(QStringLiteral("seconds")).toDouble();
            ++n;
        }
    // Stations without a result are left out of the mean; with none at all the mean is 0.
    return n ? sum / n : 0;
}

} // namespace kvlstations
