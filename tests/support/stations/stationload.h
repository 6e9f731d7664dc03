#pragma once

#include "mysqlconnection.h"

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace kvl {
class ComIF;
}

// A meet day's load on the athlete form, shared by the many-stations benchmark and the test
// suite's smaller form of it: station processes, each with its own connection and form, add
// athletes with two events each and save as the form offers, while the entry limits make every
// registration save take its locking counts; then the database is checked against what each
// station reported saved.
namespace kvlstations {

constexpr int UnitNumbers = 999; // numbers in each unit's range

int unitRangeStart(int unit);

// The meet's settings, its level and its two events, both with entry limits over all units
// and per unit (high enough never to refuse): through G_UniDataIF, connected with an account
// that may write them. False when a statement failed.
bool loadMeet(qint64 meet);

// What the sign-on gives a station of `unit`.
void signOn(kvl::ComIF &com, qint64 meet, int unit);

// The connection of a station process, from the environment its starter gave it.
kvl::MySqlParams paramsFromEnvironment();

// Drives the athlete form of this process (G_ComIF and G_UniDataIF set up and connected):
// `adds` athletes, each named, given two events (in turn in either order) and saved, renamed
// and saved again; every `deleteEvery`th deleted again. The result as one JSON object: the
// station's time, the saves it made, the messages it was shown, and what its saves reported
// stored (a save that ended without a message): the athletes by the name last saved, and those
// whose registrations were.
QJsonObject driveStation(int unit, int station, int adds, int deleteEvery);

struct StationRun
{
    std::unique_ptr<QProcess> process;
    QJsonObject result; // empty when the station did not finish
};

// Starts `program` once per entry of `args`, side by side, station k connected to
// serverOf(k) through the environment; waits for all. The wall time in `wall`, seconds.
std::vector<StationRun> runStations(const QString &program, const QList<QStringList> &args,
                                    const std::function<kvl::MySqlParams(int)> &serverOf,
                                    double &wall);

struct Check
{
    qint64 lost = 0;        // athletes a save reported stored that are not stored
    qint64 lostEntries = 0; // registrations a save reported stored that are not stored
    qint64 doubled = 0;     // athletes stored twice (number or name), registrations twice
    qint64 blank = 0;       // athletes without a name
    qint64 orphaned = 0;    // registrations without their athlete
    qint64 failed = 0;      // "...保存失败..." shown
    qint64 taken = 0;       // "比赛号（n）已存在!" shown (renumbered and saved)
    qint64 other = 0;       // any other message
    qint64 crashed = 0;     // stations that gave no result
    qint64 saves = 0;       // saves the stations made
};

// The database (through G_UniDataIF) against what the stations reported; the first texts each
// station was shown go to stderr.
Check check(qint64 meet, const std::vector<const StationRun *> &runs);

// The first column of the first row; -1 when the read failed.
qint64 scalar(const QString &sql);

double meanSeconds(const std::vector<StationRun> &runs);

} // namespace kvlstations
