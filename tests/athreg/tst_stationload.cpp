// A meet day's load in small (the load of bench_stations, tests/support/stations): four station
// processes, two of them of one unit, each with its own connection and athlete form, add
// athletes with two events each while the entry limits make every registration save take its
// locking counts; then the database must hold every athlete and registration a station reported
// saved, nothing twice and no registration without its athlete. Stations that register the
// same events meet in the server's deadlocks: a save the server aborted must run again or be
// told, never be reported done with nothing stored.
//
//   tst_athreg_stationload --station U K N    one station (run by the test): unit U, station K

#include "CommonInterfaceRealization.h"
#include "F_Common.h"
#include "UniIterfaceRealization.h"
#include "pluginservices.h"
#include "stationload.h"
#include "testdb.h"

#include <QApplication>
#include <QJsonDocument>
#include <QtTest>

#include <cstdio>

namespace {

constexpr qint64 Meet = 7101;
constexpr int Adds = 25; // athletes each station adds
const QList<int> Units{1, 1, 2, 3};

int runStation(int unit, int station)
{
    kvltest::PluginServices services;
    kvlstations::signOn(*kvl::plugin::G_ComIF, Meet, unit);
    if (!kvl::ConnectUni(kvl::plugin::G_UniDataIF.get(), kvlstations::paramsFromEnvironment())) {
        std::fprintf(stderr, "station %d: no connection\n", station);
        return 1;
    }
    const QJsonObject out = kvlstations::driveStation(unit, station, Adds, 0);
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    return 0;
}

} // namespace

class StationLoad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everySaveReportedDoneIsStored();
};

void StationLoad::everySaveReportedDoneIsStored()
{
    const kvltest::DbSettings settings =
        kvltest::TestDb::freshDatabase(QStringLiteral("kvl_athreg_stationload"));
    kvltest::PluginServices services;
    QVERIFY(kvltest::PluginServices::connect(settings));
    QVERIFY(kvlstations::loadMeet(Meet));
    QList<QStringList> args;
    for (int k = 0; k < Units.size(); ++k)
        args << QStringList{QStringLiteral("--station"), QString::number(Units[k]),
                            QString::number(k + 1)};
    double wall = 0;
    const std::vector<kvlstations::StationRun> runs = kvlstations::runStations(
        QCoreApplication::applicationFilePath(), args,
        [&](int) { return kvltest::uniParams(settings); }, wall);
    std::vector<const kvlstations::StationRun *> all;
    for (const kvlstations::StationRun &r : runs)
        all.push_back(&r);
    const kvlstations::Check c = kvlstations::check(Meet, all);
    qInfo("%lld saves in %.1f s: %lld athletes reported stored, %lld numbers taken meanwhile, "
          "%lld failed saves shown, %lld other messages",
          c.saves, wall, c.reported, c.taken, c.failed, c.other);
    QCOMPARE(c.crashed, 0);
    QCOMPARE(c.lost, 0);
    QCOMPARE(c.lostEntries, 0);
    QCOMPARE(c.doubled, 0);
    QCOMPARE(c.blank, 0);
    QCOMPARE(c.orphaned, 0);
    // A save the server aborted more often than it is run again is told ("...保存失败..."),
    // and its athlete is not counted as reported; nothing else is told, and most are stored.
    QCOMPARE(c.other, 0);
    QVERIFY(c.reported >= Units.size() * Adds * 3 / 4);
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool station = argc >= 4 && QByteArray(argv[1]) == "--station";
    if (station)
        kvlstations::quietStationProcess();
    QApplication app(argc, argv);
    if (station)
        return runStation(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt());
    StationLoad test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stationload.moc"
