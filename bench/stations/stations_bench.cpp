// Many stations on one private server and on a Galera cluster: station processes, each with
// its own connection (the station account) and athlete form, add, name, register, save, rename
// and delete athletes through the form; then the database is checked for lost, doubled and
// blank athletes and orphaned registrations. On the cluster the stations are split over two
// nodes (the two of one unit on different nodes) and the check reads from the third. One
// station alone is the baseline of the station time under load.
//
//   bench_stations                  the whole run (servers, one station alone, then the load,
//                                   on each set-up)
//   bench_stations --station U K N  one station (run by the above): unit U, station K, N adds

#include "CommonInterface.h"
#include "F_Common.h"
#include "UniIterface.h"
#include "athreg_Form.h"
#include "benchservices.h"
#include "choicecombobox.h"
#include "dataset.h"
#include "dialogs.h"
#include "gridcolumn.h"
#include "gridmodel.h"
#include "gridview.h"
#include "lookupcombobox.h"
#include "ratioprint.h"
#include "stationserver.h"
#include "utf16text.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using kvl::u16;
using kvl::plugin::G_UniDataIF;

namespace {

constexpr qint64 Meet = 9101;
constexpr int Athletes = 100;    // added by each station
constexpr int DeleteEvery = 5;   // every fifth added athlete is deleted again
constexpr int LoadStations = 20; // station processes under load
constexpr int SharedUnit = 19;   // the unit of the last two of them
constexpr int AloneUnit = 30;    // the unit of the baseline run

int unitRangeStart(int unit)
{
    return unit * 1000 + 1;
}

// ---------------------------------------------------------------- one station

struct Tally
{
    int failedSaves = 0; // "...保存失败..." shown
    int numberTaken = 0; // "比赛号（n）已存在!" shown: the other station of the unit was first
    int otherMessages = 0;
    QStringList kept; // names this station left in the database
    QStringList texts;
};

void tallyMessages(kvl::ScriptedDialogs &dialogs, Tally &t)
{
    for (const auto &s : dialogs.shown) {
        if (s.kind != QStringLiteral("message"))
            continue;
        if (s.text.startsWith(QStringLiteral("比赛号（"))) {
            ++t.numberTaken;
            continue;
        }
        if (s.text.contains(QStringLiteral("保存失败")))
            ++t.failedSaves;
        else
            ++t.otherMessages;
        if (t.texts.size() < 5)
            t.texts << s.text;
    }
    dialogs.shown.clear();
}

bool write(kvl::GridView *view, kvl::DataSet *ds, const char *column, const QString &value)
{
    return view->gridModel()->writeValue(ds->recNo() - 1, view->column(QLatin1String(column)),
                                         value);
}

// The user's answer to a number taken meanwhile: the next numbers are typed until one is
// accepted; false when none of the range is.
bool renumber(Tathreg_FM &form, int unit)
{
    kvl::DataSet *ds = form.ClientDataSet1;
    const int last = unitRangeStart(unit) + 998;
    for (int n = ds->field(QStringLiteral("FC_YDY_ID")).asInteger() + 1; n <= last; ++n)
        if (write(form.ydy_qk_View, ds, "ydy_bh_Column",
                  QString::number(n).rightJustified(4, QLatin1Char('0'))))
            return true;
    return false;
}

// Saves the registrations, then the athletes; after a number taken meanwhile, renumbers and
// saves again.
void saveBoth(Tathreg_FM &form, kvl::ScriptedDialogs &dialogs, int unit, Tally &t)
{
    for (int round = 0; round < 5; ++round) {
        dialogs.shown.clear();
        form.yxm_bc_Button->click();
        form.ydy_bc_Button->click();
        bool taken = false;
        for (const auto &s : dialogs.shown)
            taken = taken || s.text.startsWith(QStringLiteral("比赛号（"));
        tallyMessages(dialogs, t);
        if (!taken || !renumber(form, unit))
            return;
        dialogs.shown.clear(); // the number check's own refusals while typing
    }
}

// The offscreen platform's notes on window hints would drown the figures.
void quietQt(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

int runStation(int unit, int station, int adds)
{
    kvl::ScriptedDialogs dialogs;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const kvl::MySqlParams params{env.value(QStringLiteral("KVL_BENCH_HOST")),
                                  env.value(QStringLiteral("KVL_BENCH_USER")),
                                  env.value(QStringLiteral("KVL_BENCH_PASSWORD")),
                                  env.value(QStringLiteral("KVL_BENCH_DATABASE")),
                                  env.value(QStringLiteral("KVL_BENCH_PORT"))};
    BenchServices services;
    const bool connected = services.connect(params, [unit](kvl::ComIF &com) {
        com.SetKVLID(Meet);
        com.SetBSXMLB(1);
        com.SetBHSize(4);
        com.SetCSDWID(unit);
        com.SetCSDWBH(unit);
        com.SetCSDWBHB(unitRangeStart(unit));
        com.SetCSDWBHE(unitRangeStart(unit) + 998);
        com.SetUserRole(1);
    });
    if (!connected) {
        std::fprintf(stderr, "station %d: no connection\n", station);
        return 1;
    }
    Tally t;
    QElapsedTimer clock;
    {
        QWidget page;
        page.resize(1100, 700);
        auto *form = new Tathreg_FM(&page);
        form->create();
        page.show();
        form->shown();
        clock.start();
        form->ydy_jb_ComboBox->setCurrentIndex(0);
        form->ydy_xb_ComboBox->setCurrentIndex(0);
        form->ydy_qd_Button->click();
        kvl::DataSet *athletes = form->ClientDataSet1;
        for (int i = 0; i < adds; ++i) {
            const QString name = QStringLiteral("S%1-%2").arg(station).arg(i);
            const int before = athletes->recordCount();
            form->ydy_tj_Button->click();
            if (athletes->recordCount() != before + 1) {
                tallyMessages(dialogs, t);
                continue;
            }
            write(form->ydy_qk_View, athletes, "ydy_xm_Column", name);
            form->yxm_tj_Button->click();
            write(form->ydy_xm_View, form->ClientDataSet2, "ydy_bsxm_Column",
                  i % 2 ? QStringLiteral("100米") : QStringLiteral("跳远"));
            saveBoth(*form, dialogs, unit, t);
            write(form->ydy_qk_View, athletes, "ydy_xm_Column", name + QStringLiteral("R"));
            saveBoth(*form, dialogs, unit, t);
            if (i % DeleteEvery == DeleteEvery - 1) {
                dialogs.answers = {QMessageBox::Ok};
                form->ydy_sc_Button->click();
                tallyMessages(dialogs, t);
            } else {
                t.kept << name + QStringLiteral("R");
            }
        }
        form->If_bc_ydy = form->If_bc_xm = false; // all saved above; nothing to offer
    }
    const double seconds = clock.elapsed() / 1000.0;
    QJsonObject out{{QStringLiteral("station"), station},
                    {QStringLiteral("seconds"), seconds},
                    {QStringLiteral("failed"), t.failedSaves},
                    {QStringLiteral("taken"), t.numberTaken},
                    {QStringLiteral("other"), t.otherMessages},
                    {QStringLiteral("texts"), QJsonArray::fromStringList(t.texts)},
                    {QStringLiteral("kept"), QJsonArray::fromStringList(t.kept)}};
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    return 0;
}

// ---------------------------------------------------------------- the run

bool run(const QString &sql)
{
    return G_UniDataIF->DoSQL(u16(sql));
}

qint64 scalar(const QString &sql)
{
    kvl::DataSet ds;
    if (!G_UniDataIF->GetDATA(u16(sql), &ds) || ds.fieldCount() == 0)
        return -1;
    return ds.field(0).asInt64();
}

bool loadMeet()
{
    bool ok = run(QStringLiteral(
        "INSERT INTO kvl_dict (category, code, lemma, memo) VALUES ('set','102005','0',''),"
        "('set','102018','0',''),('set','102019','0',''),('set','102022','0',''),"
        "('set','102023','',''),('set','102026','1',''),('set','102020','1',''),"
        "('set','102006','0',''),('set','102007','3',''),('set','102027','0',''),"
        "('set','102028','0',''),('set','102029','0',''),('set','102033','1',''),"
        "('set','102012','4',''),('kind','900','个人',''),('event','1001','100米','X900'),"
        "('event','1002','跳远','X900')"));
    ok = ok && run(QStringLiteral("INSERT INTO kvl_csjbb (FN_ID, FN_KVL_ID, FN_XMLB_ID, "
                                  "FC_CSJB_NAME, FN_JB_DM) VALUES (1, 9101, 1, '甲组', 1)"));
    ok = ok && run(QStringLiteral(
                   "INSERT INTO kvl_csbsxmb (FN_ID, FN_KVL_ID, FN_XMLB_ID, FC_CSXM_NAME, "
                   "FN_CSXM_DM, FN_XMRS, FN_DWRS, FN_ISQNXM) VALUES "
                   "(1, 9101, 1, '100米', 1001, 0, -1, 0), (2, 9101, 1, '跳远', 1002, 0, -1, 0)"));
    return ok;
}

struct StationRun
{
    std::unique_ptr<QProcess> process;
    QJsonObject result;
};

// Runs the stations (unit of each, the server of each) side by side; the wall time in `wall`.
std::vector<StationRun> runStations(const std::function<kvl::MySqlParams(int)> &serverOf,
                                    const QList<int> &units, double &wall)
{
    std::vector<StationRun> runs(units.size());
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; k < units.size(); ++k) {
        const kvl::MySqlParams p = serverOf(k);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KVL_BENCH_HOST"), p.server);
        env.insert(QStringLiteral("KVL_BENCH_PORT"), p.port);
        env.insert(QStringLiteral("KVL_BENCH_USER"), p.user);
        env.insert(QStringLiteral("KVL_BENCH_PASSWORD"), p.password);
        env.insert(QStringLiteral("KVL_BENCH_DATABASE"), p.database);
        runs[k].process = std::make_unique<QProcess>();
        runs[k].process->setProcessEnvironment(env);
        runs[k].process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        runs[k].process->start(QCoreApplication::applicationFilePath(),
                               {QStringLiteral("--station"), QString::number(units[k]),
                                QString::number(units[k] * 10 + k), QString::number(Athletes)});
    }
    for (StationRun &r : runs) {
        r.process->waitForFinished(1800000);
        const QList<QByteArray> lines = r.process->readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines)
            if (line.startsWith('{'))
                r.result = QJsonDocument::fromJson(line).object();
    }
    wall = clock.elapsed() / 1000.0;
    return runs;
}

struct Check
{
    qint64 lost = 0, doubled = 0, blank = 0, orphaned = 0, failed = 0, taken = 0, other = 0,
           crashed = 0;
};

Check check(const std::vector<const StationRun *> &runs)
{
    Check c;
    for (const StationRun *run : runs) {
        const StationRun &r = *run;
        if (r.result.isEmpty()) {
            ++c.crashed;
            continue;
        }
        c.failed += r.result.value(QStringLiteral("failed")).toInt();
        c.taken += r.result.value(QStringLiteral("taken")).toInt();
        c.other += r.result.value(QStringLiteral("other")).toInt();
        for (const QJsonValue &v : r.result.value(QStringLiteral("texts")).toArray())
            std::fprintf(stderr, "  station %d said: %s\n",
                         r.result.value(QStringLiteral("station")).toInt(),
                         v.toString().toUtf8().constData());
        QStringList names;
        for (const QJsonValue &v : r.result.value(QStringLiteral("kept")).toArray())
            names << QStringLiteral("'") + v.toString() + QStringLiteral("'");
        if (!names.isEmpty())
            c.lost += names.size() -
                      scalar(QStringLiteral("SELECT COUNT(DISTINCT FC_YDY_XM) FROM kvl_ydyb WHERE "
                                            "FN_KVL_ID = 9101 AND FC_YDY_XM IN (%1)")
                                 .arg(names.join(QLatin1Char(','))));
    }
    c.doubled =
        scalar(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT FC_YDY_ID) FROM kvl_ydyb WHERE "
                              "FN_KVL_ID = 9101")) +
        scalar(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT FC_YDY_XM) FROM kvl_ydyb "
                              "WHERE FN_KVL_ID = 9101"));
    c.blank = scalar(QStringLiteral("SELECT COUNT(*) FROM kvl_ydyb WHERE FN_KVL_ID = 9101 AND "
                                    "TRIM(IFNULL(FC_YDY_XM, '')) = ''"));
    c.orphaned = scalar(QStringLiteral(
        "SELECT COUNT(*) FROM kvl_ydybsxmb R LEFT JOIN kvl_ydyb A ON A.FN_ID = R.FN_YDY_ID2 "
        "WHERE R.FN_KVL_ID = 9101 AND A.FN_ID IS NULL"));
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
    return n ? sum / n : 0;
}

// One set-up: where the stations run, what they did, and what the database holds after.
struct SetUp
{
    SetUp(const char *name, StationServer *on, std::function<kvl::MySqlParams(int)> serverOf)
        : label(name), server(on), stationServer(std::move(serverOf))
    {}

    const char *label;
    StationServer *server;
    std::function<kvl::MySqlParams(int)> stationServer; // the server of station k
    std::vector<StationRun> alone, load;
    double aloneWall = 0, loadWall = 0;
    Check check;
    qint64 athletes = 0, entries = 0;
    qint64 conflicts = -1; // certification conflicts the cluster's nodes counted
    int nodesEqual = -1;   // 1 when every node holds the same rows
};

// A server's status value as a number; -1 when it cannot tell.
qint64 status(const char *name)
{
    return scalar(QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                                 "WHERE VARIABLE_NAME = '%1'")
                      .arg(QString::fromLatin1(name)));
}

// A digest of a table's rows from their values: COUNT and BIT_XOR of each row's CRC32. A
// read like this waits for the cluster (wsrep_sync_wait), and it compares values only; CHECKSUM
// TABLE gave nodes that held the same rows different sums.
QString digest(const QString &table)
{
    kvl::DataSet columns;
    if (!G_UniDataIF->GetDATA(
            u16(QStringLiteral("SELECT GROUP_CONCAT(CONCAT('QUOTE(`', COLUMN_NAME, '`)') ORDER BY "
                               "ORDINAL_POSITION) FROM information_schema.COLUMNS WHERE "
                               "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '%1'")
                    .arg(table)),
            &columns))
        return {};
    kvl::DataSet ds;
    if (!G_UniDataIF->GetDATA(u16(QStringLiteral("SELECT COUNT(*), BIT_XOR(CRC32(CONCAT_WS('|', "
                                                 "%1))) FROM %2")
                                      .arg(columns.field(0).asString(), table)),
                              &ds))
        return {};
    return ds.field(0).asString() + QLatin1Char(':') + ds.field(1).asString();
}

QString checksum()
{
    const QString athletes = digest(QStringLiteral("kvl_ydyb"));
    const QString entries = digest(QStringLiteral("kvl_ydybsxmb"));
    return athletes.isEmpty() || entries.isEmpty() ? QString()
                                                   : athletes + QLatin1Char(' ') + entries;
}

// Checks the database after the runs, reading from the last node, and compares the nodes.
bool checkSetUp(SetUp &s)
{
    const StationServer &server = *s.server;
    QStringList sums;
    qint64 conflicts = 0;
    for (int node = server.nodes(); node >= 1; --node) {
        BenchServices services;
        if (!services.connect(server.admin(node)))
            return false;
        if (server.nodes() > 1) {
            // Reads wait until this node has applied all that the cluster committed.
            run(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
            conflicts += status("WSREP_LOCAL_CERT_FAILURES") + status("WSREP_LOCAL_BF_ABORTS");
        }
        sums << checksum();
        if (node != server.nodes())
            continue;
        std::vector<const StationRun *> all;
        for (const auto *set : {&s.alone, &s.load})
            for (const StationRun &r : *set)
                all.push_back(&r);
        s.check = check(all);
        s.athletes = scalar(QStringLiteral("SELECT COUNT(*) FROM kvl_ydyb"));
        s.entries = scalar(QStringLiteral("SELECT COUNT(*) FROM kvl_ydybsxmb"));
    }
    if (server.nodes() > 1) {
        s.conflicts = conflicts;
        const bool read = !sums.contains(QString());
        const QStringList perNode = sums;
        sums.removeDuplicates();
        s.nodesEqual = read && sums.size() == 1;
        if (!s.nodesEqual)
            std::fprintf(stderr, "bench_stations: checksums from node %d down: %s\n",
                         server.nodes(), qPrintable(perNode.join(QStringLiteral("/ "))));
    }
    return true;
}

void printRow(const char *label, const std::vector<SetUp> &setUps,
              const std::function<QString(const SetUp &)> &value)
{
    std::printf("  %-46s", label);
    for (const SetUp &s : setUps)
        std::printf(" %18s", value(s).toUtf8().constData());
    std::printf("\n");
}

QString number(qint64 n)
{
    return n < 0 ? QStringLiteral("-") : QString::number(n);
}

void printFigures(const std::vector<SetUp> &setUps)
{
    std::printf("stations: %d under load (units 1-%d, two on unit %d), %d athletes each, every "
                "%dth deleted again; on the cluster split over nodes 1 and 2 (the two of unit "
                "%d on different nodes), checked on node 3\n",
                LoadStations, SharedUnit, SharedUnit, Athletes, DeleteEvery, SharedUnit);
    printRow("", setUps, [](const SetUp &s) { return QString::fromUtf8(s.label); });
    const std::pair<const char *, qint64 Check::*> counts[] = {
        {"lost athletes", &Check::lost},
        {"doubled athletes", &Check::doubled},
        {"blank athletes", &Check::blank},
        {"orphaned registrations", &Check::orphaned},
        {"failed saves shown", &Check::failed},
        {"stations that did not finish", &Check::crashed},
        {"numbers taken meanwhile (renumbered, saved)", &Check::taken},
        {"other messages", &Check::other}};
    for (const auto &[label, member] : counts)
        printRow(label, setUps, [m = member](const SetUp &s) { return number(s.check.*m); });
    printRow("athletes in the database", setUps, [](const SetUp &s) { return number(s.athletes); });
    printRow("registrations in the database", setUps,
             [](const SetUp &s) { return number(s.entries); });
    printRow("certification conflicts (deadlock, run again)", setUps,
             [](const SetUp &s) { return number(s.conflicts); });
    printRow("every node holds the same rows", setUps, [](const SetUp &s) {
        return s.nodesEqual < 0 ? QStringLiteral("-")
               : s.nodesEqual   ? QStringLiteral("yes")
                                : QStringLiteral("NO");
    });
    // Each added athlete: a registration save and the athlete saves (the row and the rename).
    const double rows = double(LoadStations) * Athletes * 2;
    printRow("rows per second under load", setUps, [rows](const SetUp &s) {
        return QString::number(s.loadWall > 0 ? rows / s.loadWall : 0.0, 'f', 1);
    });
    printRow("one station alone, s", setUps,
             [](const SetUp &s) { return QString::number(meanSeconds(s.alone), 'f', 1); });
    printRow("a station under load, s (mean)", setUps,
             [](const SetUp &s) { return QString::number(meanSeconds(s.load), 'f', 1); });
    for (const SetUp &s : setUps) {
        const double alone = meanSeconds(s.alone);
        const std::string label = std::string("under load, ") + s.label;
        kvlbench::printRatio(label.c_str(), alone > 0 ? meanSeconds(s.load) / alone : 0.0);
    }
}

bool clean(const SetUp &s)
{
    const Check &c = s.check;
    return c.lost == 0 && c.doubled == 0 && c.blank == 0 && c.orphaned == 0 && c.failed == 0 &&
           c.crashed == 0 && s.nodesEqual != 0;
}

int runAll(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    StationServer single(StationServer::Kind::Single);
    StationServer cluster(StationServer::Kind::Cluster);
    if (!single.running() || !cluster.running()) {
        std::fprintf(stderr, "bench_stations: the private server or the cluster did not start\n");
        return 1;
    }
    for (StationServer *server : {&single, &cluster}) {
        BenchServices services;
        if (!services.connect(server->admin()) || !loadMeet()) {
            std::fprintf(stderr, "bench_stations: the meet could not be written\n");
            return 1;
        }
    }
    std::vector<SetUp> setUps;
    setUps.emplace_back("one server", &single, [&](int) { return single.station(1); });
    // Stations alternate between nodes 1 and 2, so the last two (one unit) are on different ones.
    setUps.emplace_back("cluster, 2 of 3 nodes", &cluster,
                        [&](int k) { return cluster.station(1 + k % 2); });
    QList<int> units;
    for (int k = 0; k < LoadStations; ++k)
        units << qMin(k + 1, SharedUnit);
    for (SetUp &s : setUps) {
        const std::string name = s.server == &cluster ? "Cluster" : "OneServer";
        benchmark::RegisterBenchmark(("StationAlone/" + name).c_str(),
                                     [&s](benchmark::State &state) {
                                         for (auto _ : state) {
                                             s.alone = runStations(s.stationServer, {AloneUnit},
                                                                   s.aloneWall);
                                             state.SetIterationTime(meanSeconds(s.alone));
                                         }
                                     })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark(("Stations20/" + name).c_str(),
                                     [&s, &units](benchmark::State &state) {
                                         for (auto _ : state) {
                                             s.load =
                                                 runStations(s.stationServer, units, s.loadWall);
                                             state.SetIterationTime(s.loadWall);
                                         }
                                     })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::vector<SetUp> ran;
    for (SetUp &s : setUps)
        if (!s.alone.empty() && !s.load.empty())
            ran.push_back(std::move(s));
    if (ran.empty())
        return 0; // filtered out: no figures to give
    for (SetUp &s : ran)
        if (!checkSetUp(s)) {
            std::fprintf(stderr, "bench_stations: %s could not be checked\n", s.label);
            return 1;
        }
    printFigures(ran);
    for (const SetUp &s : ran)
        if (!clean(s))
            return 1;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool station = argc >= 5 && QByteArray(argv[1]) == "--station";
    if (station)
        qInstallMessageHandler(quietQt);
    QApplication app(argc, argv);
    if (station)
        return runStation(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt(),
                          QByteArray(argv[4]).toInt());
    return runAll(argc, argv);
}
