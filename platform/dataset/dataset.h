#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>
#include <vector>

namespace kvl {

enum class FieldType
{
    Int64,
    Double,
    Decimal, // kept as a double
    Text,
    Date,
    DateTime,
    Boolean
};

struct FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    bool nullable = true;
    int size = 0; // texts: declared width, 0 when unknown
    // Whole numbers: the range the column holds; both 0 when unknown.
    qint64 minValue = 0;
    qint64 maxValue = 0;
};

// Every misuse of a dataset (unknown field, wrong state, bad filter) raises this; the message
// names the field or the position in the filter text.
class DataSetError : public std::runtime_error
{
public:
    explicit DataSetError(const QString &message);
    ~DataSetError() override; // out of line: one type identity for every library that catches it
    QString message() const { return m_message; }

private:
    QString m_message;
};

class DataSet;

namespace detail {
class ColumnStore;
}

// A light handle on one column of a dataset, read and written at the current row (including a
// pending edit). Obtained from DataSet::field(); valid while the dataset's columns stay.
class Field
{
public:
    Field(DataSet *ds, int column) : m_ds(ds), m_column(column) {}

    QString name() const;
    FieldType type() const;
    int index() const { return m_column; }

    bool isNull() const;
    QVariant value() const;
    QString asString() const; // null reads as the empty text
    int asInteger() const;    // null and non-numbers read as 0
    qint64 asInt64() const;
    double asFloat() const;
    QDateTime asDateTime() const;
    bool asBoolean() const;

    // Writing needs the dataset in edit or insert state, else DataSetError.
    void setValue(const QVariant &value) const; // a null QVariant stores null
    void setAsString(const QString &text) const;
    void clear() const; // stores null

private:
    DataSet *m_ds;
    int m_column;
};

// The in-memory dataset every form and service works on: typed columns, rows, a cursor over the
// visible rows (filter and current index applied), browse/edit/insert states.
class DataSet : public QObject
{
    Q_OBJECT
public:
    enum class State
    {
        Browse,
        Edit,
        Insert
    };
    Q_ENUM(State)

    explicit DataSet(QObject *parent = nullptr);
    ~DataSet() override;
    Q_DISABLE_COPY_MOVE(DataSet)

    // Structure. setFields drops all rows (and a pending edit), the filter stays (switched off
    // when it names a column that is gone), index definitions and the change log are cleared.
    // A repeated column name (a join) gets a suffix: the second FN_ID becomes FN_ID_1.
    void setFields(const QList<FieldDef> &fields);
    const QList<FieldDef> &fields() const;
    int fieldCount() const;
    int fieldIndex(const QString &name) const; // case-insensitive, -1 when missing
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    Field field(const QString &name); // raises naming the field when missing
    Field field(int column);

    // Bulk filling (service GetDATA, tests, memory rows). Values are converted to the column
    // type; an invalid QVariant is null, as is an empty text in a non-text column; a value that
    // does not convert raises naming the field and adds nothing. The first row that becomes
    // visible in an empty view becomes current (so a fill leaves the cursor on the first row);
    // otherwise the cursor stays. Rows filled this way are the original data: not logged. Each
    // row is announced to views (rowInserted): wrap large fills in disable/enableControls.
    void reserve(qsizetype rows);
    void appendRowValues(const QVariantList &values);
    void clearRows(); // keeps the columns
    void emptyDataSet() { clearRows(); }

    // Loads a whole row set anew, straight into the columns: the rows present go (the columns
    // stay), values come one per column in order, row after row, each of the column's kind.
    // finish() shows them: filter and index applied, the cursor on the first row, one reset.
    // A loader destroyed before finish() leaves the columns and no rows. A value of the wrong
    // kind, or finish() inside a row, raises naming the field. The dataset must not be used
    // while it loads.
    class Loader
    {
    public:
        explicit Loader(DataSet &ds, qsizetype expectedRows = 0);
        ~Loader();
        Q_DISABLE_COPY_MOVE(Loader)

        void addNull();
        void addInt64(qint64 value);     // Int64 columns
        void addDouble(double value);    // Double and Decimal columns
        void addBoolean(bool value);     // Boolean columns
        void addDate(const QDate &date); // Date columns; an invalid date stores null
        // DateTime columns, the wall-clock value; an invalid date or time stores null.
        void addDateTime(const QDate &date, const QTime &time);
        // The same from their parts (year 1-9999), without building a QDate or QTime.
        void addDate(int year, int month, int day);
        void addDateTime(int year, int month, int day, int hour, int minute, int second, int msec);
        void addText(QStringView text); // Text columns, as the rest below
        void addUtf8(const char *data, qsizetype size);
        void addLatin1(const char *data, qsizetype size);

        void finish();
        qsizetype rowCount() const { return m_rows; }

    private:
        detail::ColumnStore &take(FieldType want1, FieldType want2);
        detail::ColumnStore &takeText();

        DataSet &m_ds;
        int m_column = 0;
        qsizetype m_rows = 0;
        bool m_finished = false;
    };

    // Raw access to all rows in storage order (physical rows, no filter/index).
    qsizetype rowCountAll() const;
    QVariant valueAt(qsizetype physicalRow, int column) const;
    // Whole columns at once, for tight loops over every row (places in memory). The values of
    // a number column (Int64, Double, Decimal) for the visible rows in view order, a null as
    // `nullValue`.
    std::vector<double> visibleNumbers(int column, double nullValue = 0.0) const;
    // Writes an Int64 column of the visible rows in view order, one value each, in place: in
    // browse state only, with LogChanges off, and only a column that neither the active index
    // nor an active filter reads, since the rows keep their places. Raises otherwise. Views get
    // one reset.
    void setVisibleIntegers(int column, const std::vector<qint64> &values);

    // Cursor over the visible rows. recNo is 1-based, 0 when there are none.
    void first();
    void last();
    void next();  // past the last row sets eof
    void prior(); // before the first row sets bof
    bool eof() const;
    bool bof() const;
    bool isEmpty() const { return recordCount() == 0; }
    int recordCount() const;
    int recNo() const;
    void setRecNo(int recNo);
    bool locate(const QString &fieldName, const QVariant &value, bool caseInsensitive = false);
    qsizetype currentPhysicalRow() const; // -1 when there is no current row
    qsizetype physicalRowOf(int visibleIndex) const;
    int visibleIndexOf(qsizetype physicalRow) const; // -1 when filtered out

    // Values of any visible row without moving the cursor (views use these).
    QVariant visibleValue(int visibleIndex, int column) const;

    // Editing. Moving the cursor posts a pending edit or insert.
    State state() const;
    void edit();
    void append(); // new empty row at the end, insert state
    void insert(); // new empty row before the current one, insert state
    void post();
    void cancel();
    void deleteRecord(); // the current row; the cursor goes to the next (or the new last)

    // With LogChanges on, post/delete are recorded and can be undone by cancelUpdates();
    // off applies them with no record. GetDATA switches it off when rows came.
    void setLogChanges(bool on);
    bool logChanges() const;
    int changeCount() const;
    void mergeChangeLog();
    void cancelUpdates();

    // Filter: =, <>, <, <=, >, >=, AND, OR, NOT, parentheses, IS [NOT] NULL, numbers and
    // 'quoted' texts ('' inside a text is one quote); also [field name], TRUE/FALSE, LIKE with
    // % and _, quoted dates 'yyyy-mm-dd'. Field names ignore case, text comparisons do not. A
    // comparison with a null value is false (NOT of it is true). A malformed text raises at
    // setFilter, naming the position, and the previous filter stays.
    void setFilter(const QString &expression);
    QString filter() const;
    void setFiltered(bool on);
    bool filtered() const;

    // Named indexes over one or more fields ("A;B"), descFields naming those sorted descending.
    // Equal keys keep their storage order. Null sorts below every value; texts by code unit.
    // A posted row moves to its place (views see a removal and an insertion).
    void addIndex(const QString &name, const QString &fields, const QString &descFields = {});
    void deleteIndex(const QString &name);
    void clearIndexDefs();
    QStringList indexNames() const;
    void setIndexName(const QString &name); // empty: storage order
    QString indexName() const;
    void setIndexFieldNames(const QString &fields); // ascending, unnamed
    QString indexFieldNames() const;

    // Copies the whole data of another dataset: its columns and all its posted rows in storage
    // order, whatever its filter and index (a snapshot). Like setFields, this dataset's index
    // definitions are cleared and its filter stays; the change log starts empty.
    void copyFrom(const DataSet &other);
    // The same without copying: the other's columns and rows move here, and the other is left
    // with its columns and no rows.
    void takeFrom(DataSet &other);

    // Bound views stop following changes until the matching enable; one reset signal then.
    // Calls nest. The hooks beforePost/afterPost/afterScroll keep firing.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const;
    // A view follows this dataset (something listens to its reset signal).
    bool hasViews() const;

    // Bytes the storage holds allocated (values, row ids, view order).
    size_t memoryUsage() const;

Q_SIGNALS:
    // View signals come after the change is made, one row at a time, each when the view order
    // is in that state (a view keeping its own row count adjusts it by one, as DataSetModel does).
    // Everything may have changed (structure, bulk fill, filter, index, copy).
    void reset();
    void rowInserted(int visibleIndex);
    void rowRemoved(int visibleIndex);
    void rowChanged(int visibleIndex);
    void currentChanged(int visibleIndex); // -1 when there is no current row
    void stateChanged(kvl::DataSet::State state);
    // Hooks for forms, before the change is made; a slot may raise DataSetError to refuse it.
    void beforePost();
    void afterPost();
    void afterScroll();

private:
    friend class Field;
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kvl
