// Many stations on one private server and on a Galera cluster: station processes, each with
// its own connection (the station account) and athlete form, add, name, register for two
// events (the entry limits' locking counts taken at each save), save, rename and delete
// athletes through the form (tests/support/stations); then the database is checked for lost,
// doubled and blank athletes, lost and orphaned registrations, and the deadlocks and
// certification conflicts the servers counted under load are given per 1,000 saves. On the cluster
// the stations are split over two nodes (the two of one unit on different nodes) and the check
// reads from the third. One station alone is the baseline of the station time under load.
//
//   bench_stations                  the whole run (servers, one station alone, then the load,
//                                   on each set-up)
//   bench_stations --station U K N  one station (run by the above): unit U, station K, N adds

#include "F_Common.h"
#include "UniIterface.h"
#include "benchservices.h"
#include "dataset.h"
#include "ratioprint.h"
#include "stationload.h"
#include "stationserver.h"
#include "utf16text.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>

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
constexpr int Athletes = 60;     // added by each station, each with two events
constexpr int DeleteEvery = 5;   // every fifth added athlete is deleted again
constexpr int LoadStations = 20; // station processes under load
constexpr int SharedUnit = 19;   // the unit of the last two of them
constexpr int AloneUnit = 30;    // the unit of the baseline run

int runStation(int unit, int station, int adds)
{
    BenchServices services;
    const bool connected =
        services.connect(kvlstations::paramsFromEnvironment(),
                         [unit](kvl::ComIF &com) { kvlstations::signOn(com, Meet, unit); });
    if (!connected) {
        std::fprintf(stderr, "station %d: no connection\n", station);
        return 1;
    }
    const QJsonObject out = kvlstations::driveStation(unit, station, adds, DeleteEvery);
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    return 0;
}

// The offscreen platform's notes on window hints would drown the figures.
void quietQt(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// ---------------------------------------------------------------- the run

using kvlstations::Check;
using kvlstations::scalar;
using kvlstations::StationRun;

std::vector<StationRun> runStations(const std::function<kvl::MySqlParams(int)> &serverOf,
                                    const QList<int> &units, double &wall)
{
    QList<QStringList> args;
    for (int k = 0; k < units.size(); ++k)
        args << QStringList{QStringLiteral("--station"), QString::number(units[k]),
                            QString::number(units[k] * 10 + k), QString::number(Athletes)};
    return kvlstations::runStations(QCoreApplication::applicationFilePath(), args, serverOf, wall);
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
    qint64 aborts = -1;    // deadlocks and certification conflicts counted under load
    int nodesEqual = -1;   // 1 when every node holds the same rows
};

// A server's status value as a number; -1 when it cannot tell.
qint64 status(const char *name)
{
    return scalar(QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                                 "WHERE VARIABLE_NAME = '%1'")
                      .arg(QString::fromLatin1(name)));
}

// The transactions the nodes aborted so far: deadlocks, and on a cluster certification
// conflicts; -1 when a node cannot tell.
qint64 abortsSoFar(const StationServer &server)
{
    qint64 sum = 0;
    for (int node = 1; node <= server.nodes(); ++node) {
        BenchServices services;
        if (!services.connect(server.admin(node)))
            return -1;
        const qint64 deadlocks = status("INNODB_DEADLOCKS");
        const qint64 conflicts = server.nodes() > 1 ? status("WSREP_LOCAL_CERT_FAILURES") : 0;
        if (deadlocks < 0 || conflicts < 0)
            return -1;
        sum += deadlocks + conflicts;
    }
    return sum;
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
            G_UniDataIF->DoSQL(u"SET SESSION wsrep_sync_wait = 1");
            conflicts += status("WSREP_LOCAL_CERT_FAILURES") + status("WSREP_LOCAL_BF_ABORTS");
        }
        sums << checksum();
        if (node != server.nodes())
            continue;
        std::vector<const StationRun *> all;
        for (const auto *set : {&s.alone, &s.load})
            for (const StationRun &r : *set)
                all.push_back(&r);
        s.check = kvlstations::check(Meet, all);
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
    std::printf("stations: %d under load (units 1-%d, two on unit %d), %d athletes each with "
                "two events (entry limits over all units and per unit), every %dth deleted again; "
                "on the cluster split over nodes 1 and 2 (the two of unit "
                "%d on different nodes), checked on node 3\n",
                LoadStations, SharedUnit, SharedUnit, Athletes, DeleteEvery, SharedUnit);
    printRow("", setUps, [](const SetUp &s) { return QString::fromUtf8(s.label); });
    const std::pair<const char *, qint64 Check::*> counts[] = {
        {"lost athletes", &Check::lost},
        {"lost registrations", &Check::lostEntries},
        {"doubled athletes or registrations", &Check::doubled},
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
    printRow("saves under load", setUps, [](const SetUp &s) {
        qint64 n = 0;
        for (const StationRun &r : s.load)
            n += r.result.value(QStringLiteral("saves")).toInt();
        return number(n);
    });
    printRow("deadlocks and conflicts under load", setUps,
             [](const SetUp &s) { return number(s.aborts); });
    printRow("deadlocks and conflicts per 1,000 saves", setUps, [](const SetUp &s) {
        qint64 n = 0;
        for (const StationRun &r : s.load)
            n += r.result.value(QStringLiteral("saves")).toInt();
        return s.aborts < 0 || n == 0 ? QStringLiteral("-")
                                      : QString::number(1000.0 * s.aborts / n, 'f', 1);
    });
    printRow("every node holds the same rows", setUps, [](const SetUp &s) {
        return s.nodesEqual < 0 ? QStringLiteral("-")
               : s.nodesEqual   ? QStringLiteral("yes")
                                : QStringLiteral("NO");
    });
    // Each added athlete: its row and two registrations.
    const double rows = double(LoadStations) * Athletes * 3;
    printRow("rows per second under load", setUps, [rows](const SetUp &s) {
        return QString::number(s.loadWall > 0 ? rows / s.loadWall : 0.0, 'f', 1);
    });
    printRow("one station alone, s", setUps, [](const SetUp &s) {
        return QString::number(kvlstations::meanSeconds(s.alone), 'f', 1);
    });
    printRow("a station under load, s (mean)", setUps, [](const SetUp &s) {
        return QString::number(kvlstations::meanSeconds(s.load), 'f', 1);
    });
    for (const SetUp &s : setUps) {
        const double alone = kvlstations::meanSeconds(s.alone);
        const std::string label = std::string("under load, ") + s.label;
        kvlbench::printRatio(label.c_str(),
                             alone > 0 ? kvlstations::meanSeconds(s.load) / alone : 0.0);
    }
}

bool clean(const SetUp &s)
{
    const Check &c = s.check;
    return c.lost == 0 && c.lostEntries == 0 && c.doubled == 0 && c.blank == 0 && c.orphaned == 0 &&
           c.failed == 0 && c.crashed == 0 && s.nodesEqual != 0;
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
        if (!services.connect(server->admin()) || !kvlstations::loadMeet(Meet)) {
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
        benchmark::RegisterBenchmark(
            ("StationAlone/" + name).c_str(),
            [&s](benchmark::State &state) {
                for (auto _ : state) {
                    s.alone = runStations(s.stationServer, {AloneUnit}, s.aloneWall);
                    state.SetIterationTime(kvlstations::meanSeconds(s.alone));
                }
            })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark(("Stations20/" + name).c_str(),
                                     [&s, &units](benchmark::State &state) {
                                         for (auto _ : state) {
                                             const qint64 before = abortsSoFar(*s.server);
                                             s.load =
                                                 runStations(s.stationServer, units, s.loadWall);
                                             const qint64 after = abortsSoFar(*s.server);
                                             s.aborts =
                                                 before < 0 || after < 0 ? -1 : after - before;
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
