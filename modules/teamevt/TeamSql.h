#pragma once

#include <QString>
#include <QStringList>

namespace kvl {
class DataSet;
}

// The statements of the team event module, built as text from the current meet and category of
// the common services. Every text goes through the quoting helper and every number is written
// from its parsed value; a text that should be a number and is not raises kvl::ConvertError.
namespace teamevt {

// Kind 1 the members of a team, 2 their release (the team id as decimal text), 3 the team
// events of the meet, 4 the team list of every unit. Any other kind gives the empty text.
QString GetTeamSql(int kind, const QString &param);

// Kind 1 the athletes free to join a team (sex, unit id, event code, level id or "0"), kind 2
// the team link of one registration (team id, team number, athlete id, event code). The list
// holds four items; any other kind gives the empty text.
QString GetTeamListSql(int kind, const QStringList &params);

// Kind 1: the INSERT of the dataset's current team row; any other kind gives the empty text.
QString GetTeamInsertSql(kvl::DataSet *rows, int kind);

// The release of one athlete's registration for the event from the team `teamId`, and from no
// other: a registration that another station moved meanwhile is left alone.
QString ReleaseMemberSql(const QString &teamId, const QString &athleteId, const QString &eventCode);

// Locking reads of a join, run in its transaction so stations of one unit cannot overfill a
// team or put one athlete into two teams: the team row, the count of its members (CN) and the
// athlete's registration for the event.
QString LockTeamSql(const QString &teamId);
QString LockMemberCountSql(const QString &teamId);
QString LockRegistrationSql(const QString &athleteId, const QString &eventCode);

// Locking read of the names (FC_DBD_MC) of one unit's teams of one level, sex and event, run in
// a save's transaction after its rows are written, so two stations of one unit cannot pass
// the per-unit limit or enter one name twice. A blank level counts as level 0.
QString LockUnitTeamsSql(qint64 unitId, qint64 levelId, int sex, int eventCode);

// The team number: unit number (3), level number (2), sex (1), event number (3), each filled
// with "0"s, then the last five digits of a fresh id.
QString ComposeTeamNo(int unitNo, int levelNo, int sex, int eventNo, qint64 freshId);

} // namespace teamevt
