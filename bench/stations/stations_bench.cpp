// Many stations on one private server: station processes, each with its own connection and
// athlete form, add, name, register, save, rename and delete athletes through the form; then
// the database is checked for lost, doubled and blank athletes and orphaned registrations.
// One station alone is the baseline of the station time under load.
//
//   bench_stations                  the whole run (server, one station alone, then the load)
//   bench_stations --station U K N  one station (run by the above): unit U, station K, N adds

#include "CommonInterfaceRealization.h"
#include "F_Common.h"
#include "UniIterfaceRealization.h"
#include "athreg_Form.h"
#include "benchserver.h"
#include "choicecombobox.h"
#include "dataset.h"
#include "dialogs.h"
#include "gridcolumn.h"
#include "gridmodel.h"
#include "gridview.h"
#include "lookupcombobox.h"
#include "ratioprint.h"
#include "unistate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScopeGuard>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;

namespace {

constexpr qint64 Meet = 9101;
constexpr int Athletes = 100;    // added by each station
constexpr int DeleteEvery = 5;   // every fifth added athlete is deleted again
constexpr int LoadStations = 20; // station processes under load
constexpr int SharedUnit = 19;   // the unit of the last two of them
constexpr int AloneUnit = 30;    // the unit of the baseline run

const char16_t *u16(const QString &s)
{
    return reinterpret_cast<const char16_t *>(s.utf16());
}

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
    G_ComIF = kvl::ComPtr<kvl::ComIF>(new kvl::TCommonData);
    G_ComIF->SetKVLID(Meet);
    G_ComIF->SetBSXMLB(1);
    G_ComIF->SetBHSize(4);
    G_ComIF->SetCSDWID(unit);
    G_ComIF->SetCSDWBH(unit);
    G_ComIF->SetCSDWBHB(unitRangeStart(unit));
    G_ComIF->SetCSDWBHE(unitRangeStart(unit) + 998);
    G_ComIF->SetUserRole(1);
    G_UniDataIF = kvl::ComPtr<kvl::UniDataIF>(new kvl::TUniData);
    kvl::uniState().com = G_ComIF.get();
    if (!kvl::ConnectUni(G_UniDataIF.get(), params)) {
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
    G_UniDataIF->UniFree();
    kvl::uniState().com = nullptr;
    kvl::plugin::releaseServices();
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

// Runs the stations (unit of each) side by side; the wall time in `wall`.
std::vector<StationRun> runStations(const kvl::MySqlParams &p, const QList<int> &units,
                                    double &wall)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KVL_BENCH_HOST"), p.server);
    env.insert(QStringLiteral("KVL_BENCH_PORT"), p.port);
    env.insert(QStringLiteral("KVL_BENCH_USER"), p.user);
    env.insert(QStringLiteral("KVL_BENCH_PASSWORD"), p.password);
    env.insert(QStringLiteral("KVL_BENCH_DATABASE"), p.database);
    std::vector<StationRun> runs(units.size());
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; k < units.size(); ++k) {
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

Check check(const std::vector<StationRun> &runs)
{
    Check c;
    for (const StationRun &r : runs) {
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

int runAll(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    BenchServer server;
    if (!server.running()) {
        std::fprintf(stderr, "bench_stations: the private server did not start\n");
        return 1;
    }
    G_ComIF = kvl::ComPtr<kvl::ComIF>(new kvl::TCommonData);
    G_UniDataIF = kvl::ComPtr<kvl::UniDataIF>(new kvl::TUniData);
    kvl::uniState().com = G_ComIF.get();
    if (!kvl::ConnectUni(G_UniDataIF.get(), server.params()) || !loadMeet()) {
        std::fprintf(stderr, "bench_stations: the meet could not be written\n");
        return 1;
    }
    const auto release = qScopeGuard([] {
        G_UniDataIF->UniFree();
        kvl::uniState().com = nullptr;
        kvl::plugin::releaseServices();
    });
    double aloneWall = 0, loadWall = 0;
    std::vector<StationRun> alone, load;
    QList<int> units;
    for (int k = 0; k < LoadStations; ++k)
        units << qMin(k + 1, SharedUnit);
    benchmark::RegisterBenchmark("StationAlone",
                                 [&](benchmark::State &state) {
                                     for (auto _ : state) {
                                         alone =
                                             runStations(server.params(), {AloneUnit}, aloneWall);
                                         state.SetIterationTime(meanSeconds(alone));
                                     }
                                 })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("Stations20",
                                 [&](benchmark::State &state) {
                                     for (auto _ : state) {
                                         load = runStations(server.params(), units, loadWall);
                                         state.SetIterationTime(loadWall);
                                     }
                                 })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (alone.empty() || load.empty())
        return 0; // filtered out: no figures to give

    const double aloneSeconds = meanSeconds(alone);
    const double loadSeconds = meanSeconds(load);
    std::vector<StationRun> all;
    for (auto *set : {&alone, &load})
        for (StationRun &r : *set)
            all.push_back(std::move(r));
    const Check c = check(all);
    const qint64 athletes = scalar(QStringLiteral("SELECT COUNT(*) FROM kvl_ydyb"));
    const qint64 entries = scalar(QStringLiteral("SELECT COUNT(*) FROM kvl_ydybsxmb"));
    std::printf("stations: %d under load (units 1-%d, two on unit %d), %d athletes each, "
                "every %dth deleted again\n",
                LoadStations, SharedUnit, SharedUnit, Athletes, DeleteEvery);
    std::printf("  lost %lld, doubled %lld, blank %lld, orphaned registrations %lld, failed "
                "saves shown %lld, stations that did not finish %lld\n",
                static_cast<long long>(c.lost), static_cast<long long>(c.doubled),
                static_cast<long long>(c.blank), static_cast<long long>(c.orphaned),
                static_cast<long long>(c.failed), static_cast<long long>(c.crashed));
    std::printf("  numbers taken meanwhile (renumbered and saved again) %lld, other messages "
                "%lld\n",
                static_cast<long long>(c.taken), static_cast<long long>(c.other));
    std::printf("  %lld athletes and %lld registrations in the database\n",
                static_cast<long long>(athletes), static_cast<long long>(entries));
    // Each added athlete: a registration save, three athlete saves (the row and the rename).
    const double rows = double(LoadStations) * Athletes * 2;
    std::printf("  rows per second under load: %.1f (athletes and registrations saved)\n",
                loadWall > 0 ? rows / loadWall : 0.0);
    std::printf("  one station alone %.1f s, under load %.1f s on average\n", aloneSeconds,
                loadSeconds);
    kvlbench::printRatio("station under load", aloneSeconds > 0 ? loadSeconds / aloneSeconds : 0.0);
    const bool clean = c.lost == 0 && c.doubled == 0 && c.blank == 0 && c.orphaned == 0 &&
                       c.failed == 0 && c.crashed == 0;
    return clean ? 0 : 1;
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
