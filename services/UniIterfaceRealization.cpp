#include "UniIterfaceRealization.h"

#include "dataset.h"
#include "resultfill.h"
#include "serverwait.h"
#include "unistate.h"

#include <QDate>
#include <QDateTime>

namespace kvl {

namespace {

// The class library's date-time: days since 1899-12-30, the time of day as the fraction.
double toDateTimeValue(const QDateTime &dt)
{
    if (!dt.isValid())
        return 0.0;
    static const QDate epoch(1899, 12, 30);
    const double days = static_cast<double>(epoch.daysTo(dt.date()));
    const double fraction = dt.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? days + fraction : days - fraction;
}

QString whereClause(const QString &tj)
{
    return tj.isEmpty() ? QString() : QStringLiteral(" WHERE ") + tj;
}

// One SELECT on the connection, its failure (or success) noted there; true unless it failed.
bool select(MySqlConnection &connection, const QString &sql, DataSet &target,
            SelectOutcome &outcome)
{
    outcome = selectInto(connection.handle(), sql, target);
    if (outcome == SelectOutcome::Failed) {
        connection.noteFailure();
        return false;
    }
    connection.noteSuccess();
    return true;
}

// A ROLLBACK of the whole transaction (not to a savepoint).
bool isRollback(const QString &sql)
{
    const QString s = sql.trimmed().toUpper();
    return s.startsWith(QLatin1String("ROLLBACK")) && !s.contains(QLatin1String(" TO "));
}

// ROLLBACK or a new START TRANSACTION (BEGIN): the statements that may follow a transaction
// whose session was lost.
bool endsLostTransaction(const QString &sql)
{
    if (isRollback(sql))
        return true;
    const QString s = sql.trimmed().toUpper();
    return s.startsWith(QLatin1String("START TRANSACTION")) || s == QLatin1String("BEGIN");
}

} // namespace

bool ConnectUni(UniDataIF *uni, const MySqlParams &params)
{
    auto *own = dynamic_cast<TUniData *>(uni);
    UniState &st = own ? own->state() : uniState();
    if (!st.connection)
        st.connection = std::make_unique<MySqlConnection>();
    if (!st.connection->isOpen()) {
        const ServerWait wait;
        if (wait.refused() || !st.connection->open(params))
            return false;
        st.transactionEnded = 0;
        st.transactionError = 0;
    }
    if (!st.query)
        st.query = std::make_unique<DataSet>();
    if (uni)
        uni->SetIFConn(true);
    return true;
}

TUniData::TUniData() : m_state(&uniState()) {}
TUniData::~TUniData() = default;

TUniData *TUniData::withOwnConnection()
{
    auto *uni = new TUniData;
    uni->m_own = std::make_unique<UniState>();
    uni->m_own->com = uniState().com;
    uni->m_state = uni->m_own.get();
    return uni;
}

HResult TUniData::QueryInterface(const Guid &iid, void **out)
{
    if (!out)
        return E_Pointer;
    if (iid == IID_UniDataIF || iid == IID_IUnknown) {
        *out = static_cast<UniDataIF *>(this);
        AddRef();
        return S_Ok;
    }
    if (iid == IID_UniDataStatusIF) {
        *out = static_cast<UniDataStatusIF *>(this);
        AddRef();
        return S_Ok;
    }
    *out = nullptr;
    return E_NoInterface;
}

std::int32_t TUniData::LastErrorNo()
{
    const UniState &st = *m_state;
    return st.connection ? st.connection->lastErrorNo() : 0;
}

std::int64_t TUniData::LastAffectedRows()
{
    const UniState &st = *m_state;
    return st.connection ? st.connection->affectedRows() : -1;
}

std::int32_t TUniData::TransactionErrorNo()
{
    return m_state->transactionError;
}

const char16_t *TUniData::LastErrorText()
{
    const UniState &st = *m_state;
    m_errorText = st.connection ? st.connection->lastError() : QString();
    if (m_errorText.isEmpty())
        return u"";
    return reinterpret_cast<const char16_t *>(m_errorText.utf16());
}

template <class Call> bool TUniData::reconnecting(const QString &sql, bool again, Call call)
{
    MySqlConnection &connection = *m_state->connection;
    const ServerWait wait;
    if (wait.refused()) {
        connection.noteBusy();
        return false;
    }
    int &ended = m_state->transactionEnded;
    int &failedInTransaction = m_state->transactionError;
    if (ended) {
        // The calls after it belong to a transaction the server rolled back: running them on
        // their own (in autocommit, or on the new session) would store a part of it, and a
        // COMMIT would report stored what is not.
        if (!endsLostTransaction(sql)) {
            connection.noteTransactionLost(ended);
            if (!failedInTransaction)
                failedInTransaction = ended;
            return false;
        }
        ended = 0;
    }
    // The connection went with an earlier call and could not be made again then: nothing of
    // this call has reached the server, so it runs on a new connection like any other.
    if (!connection.isOpen() && !connection.reconnect()) {
        connection.noteFailure();
        return false;
    }
    const bool inTransaction = connection.inTransaction();
    if (!inTransaction)
        failedInTransaction = 0; // a transaction this call begins starts clean
    if (call()) {
        if (!connection.inTransaction())
            failedInTransaction = 0; // ended, or none was open
        return true;
    }
    const int error = connection.lastErrorNo();
    if (inTransaction && !failedInTransaction)
        failedInTransaction = error;
    if (!mysqlerror::isConnectionLost(error)) {
        // A cluster reports a transaction it aborted meanwhile on the next statement, even a
        // ROLLBACK: that one has still ended what was asked, and the calls after it run.
        if (inTransaction && !connection.transactionStillOpen() && !isRollback(sql))
            ended = error;
        return false;
    }
    if (inTransaction)
        ended = mysqlerror::ServerLost;
    if (wait.gaveUp()) {
        connection.giveUp();
        return false;
    }
    if (!connection.reconnect())
        return false;
    // A statement is not run again: its caller learns from the error number that it failed
    // because the connection was lost. Nor is a read inside a transaction: on the new session
    // it would not see what the transaction wrote.
    return again && !inTransaction && call();
}

void TUniData::SetIFConn(bool Value)
{
    m_BooIFConn = Value;
}

bool TUniData::GetIFConn()
{
    return m_BooIFConn;
}

const char16_t *TUniData::keep(const QString &text)
{
    m_StrTempStr = text;
    return this->text();
}

const char16_t *TUniData::text() const
{
    if (m_StrTempStr.isEmpty())
        return u"";
    return reinterpret_cast<const char16_t *>(m_StrTempStr.utf16());
}

DataSet &TUniData::sharedQuery()
{
    UniState &st = *m_state;
    if (!st.query)
        st.query = std::make_unique<DataSet>();
    return *st.query;
}

bool TUniData::OpenUniQuery(const QString &statement)
{
    if (!m_BooIFConn)
        return false;
    UniState &st = *m_state;
    if (!st.connection || !st.query)
        return false;
    st.query->setFields({}); // closed: nothing of the previous result stays readable
    SelectOutcome outcome = SelectOutcome::Failed;
    reconnecting(statement, true,
                 [&] { return select(*st.connection, statement, *st.query, outcome); });
    return outcome == SelectOutcome::Rows;
}

bool TUniData::GetDATA(const char16_t *Cstr, DataSet *CdataSet)
{
    if (!m_BooIFConn || !CdataSet)
        return false;
    UniState &st = *m_state;
    if (!st.connection)
        return false;
    const QString sql = fromText(Cstr);
    SelectOutcome outcome = SelectOutcome::Failed;
    // Views of the caller's dataset paint while the call waits: then it gets the rows once
    // they are all there (or the columns alone, as a result lost on the way leaves them).
    DataSet fetched;
    DataSet &into = CdataSet->hasViews() ? fetched : *CdataSet;
    reconnecting(sql, true, [&] { return select(*st.connection, sql, into, outcome); });
    if (&into == &fetched && fetched.fieldCount() > 0) {
        try {
            CdataSet->takeFrom(fetched);
        } catch (const DataSetError &) {
            return false; // refused while it posts: left as it was
        }
    }
    if (outcome != SelectOutcome::Rows)
        return false;
    // The modules write their changes back with statements of their own; no undo record.
    CdataSet->setLogChanges(false);
    return true;
}

bool TUniData::DoSQL(const char16_t *PSQL)
{
    if (!m_BooIFConn)
        return false;
    UniState &st = *m_state;
    if (!st.connection)
        return false;
    const QString sql = fromText(PSQL);
    // A statement is not run again after a reconnect: it may have been part of a transaction
    // that the server rolled back with the old session.
    return reconnecting(sql, false, [&] { return st.connection->exec(sql); });
}

void TUniData::UniFree()
{
    UniState &st = *m_state;
    st.connection.reset();
    st.query.reset();
}

const char16_t *TUniData::GetFieldV(const char16_t *tablen, const char16_t *fieldn,
                                    const char16_t *tj)
{
    const QString field = fromText(fieldn);
    keep(QStringLiteral("select DISTINCT ") + field + QStringLiteral(" from ") + fromText(tablen) +
         whereClause(fromText(tj)));
    if (!OpenUniQuery(m_StrTempStr))
        return keep(QString());
    // A name the result lacks raises the dataset's field-not-found error to the caller.
    return keep(sharedQuery().field(field).asString());
}

std::int64_t TUniData::GetUUID()
{
    if (!OpenUniQuery(QStringLiteral("select uuid_short() as id")))
        return 0;
    return sharedQuery().field(QStringLiteral("id")).asInt64();
}

double TUniData::GetSysDate()
{
    if (!OpenUniQuery(QStringLiteral("select now() as DT")))
        return 0.0;
    return toDateTimeValue(sharedQuery().field(QStringLiteral("DT")).asDateTime());
}

void TUniData::GetTables(QStringList *StrS)
{
    if (!StrS)
        return;
    StrS->clear();
    UniState &st = *m_state;
    const ServerWait wait;
    if (m_BooIFConn && st.connection && !wait.refused())
        *StrS = st.connection->tables();
}

QString TUniData::countOf(const QString &what, const QString &tablen, const QString &tj)
{
    return QStringLiteral("select count(") + what + QStringLiteral(") as CN from ") + tablen +
           whereClause(tj);
}

std::int32_t TUniData::Getrecordno1(QString tablen, QString tj)
{
    if (!OpenUniQuery(countOf(QStringLiteral("*"), tablen, tj)))
        return 0;
    return sharedQuery().field(QStringLiteral("CN")).asInteger();
}

std::int32_t TUniData::Getrecordno2(QString tablen, QString fieldn, QString tj)
{
    if (!OpenUniQuery(countOf(QStringLiteral("DISTINCT ") + fieldn, tablen, tj)))
        return 0;
    return sharedQuery().field(QStringLiteral("CN")).asInteger();
}

} // namespace kvl
