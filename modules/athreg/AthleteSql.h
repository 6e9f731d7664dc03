#pragma once

#include <QString>
#include <QStringList>

namespace kvl {
class DataSet;
}

// The statements of the athlete module, built as text from the current meet and category of
// the common services. Every text goes through the quoting helper and every number is written
// from its parsed value; a text that should be a number and is not raises kvl::ConvertError.
namespace athreg {

// Kinds 1-8: events by sex, registrations of an athlete, their deletion, number copy, registry
// entry, athletes by condition, partial deletion. Any other kind gives the empty text.
QString GetAthleteSql(int kind, const QString &Text1, const QString &Text2 = {});

// Kinds 1-5 from the form's parameter list (P0, P1, ...); an empty entry leaves its condition
// out unless the kind always writes it. A list shorter than the kind reads raises.
QString GetAthleteListSql(int kind, const QStringList &params);

// How many registrations of the athlete for the event there are, as CN.
QString RegistrationCountSql(qint64 athleteId, int eventCode);

// The registration columns the athlete form writes and compares with the server's row before
// it rewrites one; the team link and the athlete number are not among them.
QStringList EntryColumns();

// The registrations' save's locking reads, taken right after BEGIN in this order: the events
// whose entrants it counts (one at a time, in event code order), the athletes it writes
// registrations for (in id order); then the stored rows it rewrites (the stored-row guard).
QString LockEventSql(qint64 eventId);
QString LockAthleteSql(qint64 athleteId);
// A stored registration's team link and athlete number, kept in session variables before its
// rewrite and put back after it: the team module and the athletes' save write those.
QString KeepEntryLinkSql(qint64 id);
QString RestoreEntryLinkSql(qint64 id);

// The full INSERT of the dataset's current row: kind 1 an athlete, kind 2 a registration.
QString GetInsertSql(kvl::DataSet *ds, int kind, const QString &EventCode, const QString &EventId);

// The columns of kvl_ydyb that the athlete save writes from the list's row (all of the full
// INSERT but the id, meet and category).
QStringList AthleteRowColumns();

// The athlete number filled with "0"s to the width of the number setting.
QString PadAthleteNo(const QString &number);
// The same with the width given: a search over many numbers reads the setting once.
QString PadAthleteNo(const QString &number, int width);
// The width of the number setting (one dictionary query); raises when it is no number.
int AthleteNoWidth();

// The quoted text, or NULL when it is blank.
QString QuoteOrNull(const QString &text);

} // namespace athreg
