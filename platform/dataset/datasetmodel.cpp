/*
 * Adapts a DataSet to Qt's table model, turning each view signal of the dataset into the matching
 * begin/end model call. The model keeps its own row and column counts because the dataset has
 * already changed by the time it signals; between begin and end, reads are remapped so views still
 * see the old order. setDataSet stores every connection so that rebinding or destruction can drop
 * them. data() reads through visibleValue and formats through fieldvalue's textOf. setData() moves
 * the cursor, then runs edit, setValue and post on the dataset.
 */
#include "datasetmodel.h"

#include "fieldvalue.h"

#include <QHash>

namespace kvl {

struct DataSetModel::Private
{
    // A QPointer, so the dataset may be destroyed while bound; every read checks it before use.
    QPointer<DataSet> ds;
    QList<QMetaObject::Connection> connections;
    QHash<int, QString> captions;
    // The model's own idea of the shape: the dataset has already changed when it tells us.
    int rows = 0;
    int columns = 0;
    // While a row change is being announced the dataset already holds it: model rows map
    // around the inserted (+1) or removed (-1) row so the view sees the old order until the end.
    int changeAt = -1;
    int changeDelta = 0;

    // Example: during beginInsertRows at 3, model row 3 reads dataset row 4, since the new row
    // already sits at 3. During beginRemoveRows at 3, model row 3 is the row already gone (-1),
    // and model row 5 reads dataset row 4.
    int datasetRow(int row) const
    {
        if (changeDelta > 0 && row >= changeAt)
            return row + 1;
        if (changeDelta < 0 && row >= changeAt)
            return row == changeAt ? -1 : row - 1;
        return row;
    }
};

DataSetModel::DataSetModel(QObject *parent)
    : QAbstractTableModel(parent), d(std::make_unique<Private>())
{}

DataSetModel::~DataSetModel()
{
    for (const auto &c : d->connections)
        disconnect(c);
}

void DataSetModel::setDataSet(DataSet *ds)
{
    // Rebinding the same dataset emits no reset.
    if (ds == d->ds)
        return;
    beginResetModel();
    for (const auto &c : d->connections)
        disconnect(c);
    d->connections.clear();
    d->ds = ds;
    // The counts are taken inside the reset, so views see the new shape only at endResetModel.
    d->rows = ds ? ds->recordCount() : 0;
    d->columns = ds ? ds->fieldCount() : 0;
    if (ds) {
        d->connections << connect(ds, &DataSet::reset, this, [this] {
            beginResetModel();
            d->rows = d->ds->recordCount();
            d->columns = d->ds->fieldCount();
            endResetModel();
        });
        d->connections << connect(ds, &DataSet::rowInserted, this, [this](int row) {
            d->changeAt = row;
            d->changeDelta = 1;
            beginInsertRows({}, row, row);
            // The remapping only has to hold while beginInsertRows notifies listeners, who read
            // rows in the old order. The count grows before endInsertRows so views see the new row
            // there.
            d->changeDelta = 0;
            ++d->rows;
            endInsertRows();
        });
        d->connections << connect(ds, &DataSet::rowRemoved, this, [this](int row) {
            d->changeAt = row;
            d->changeDelta = -1;
            beginRemoveRows({}, row, row);
            d->changeDelta = 0;
            --d->rows;
            endRemoveRows();
        });
        // Rows the model does not yet count, and a dataset with no columns, produce no signal,
        // since no valid index exists for them.
        d->connections << connect(ds, &DataSet::rowChanged, this, [this](int row) {
            if (row >= 0 && row < d->rows && d->columns > 0)
                Q_EMIT dataChanged(index(row, 0), index(row, d->columns - 1));
        });
        d->connections << connect(ds, &DataSet::currentChanged, this,
                                  [this](int row) { Q_EMIT currentRowChanged(row); });
        // The dataset is going away, so the model empties itself and reports that there is no
        // current row.
        d->connections << connect(ds, &QObject::destroyed, this, [this] {
            beginResetModel();
            d->connections.clear();
            d->rows = 0;
            d->columns = 0;
            endResetModel();
            Q_EMIT currentRowChanged(-1);
        });
    }
    endResetModel();
    // Tells listeners where the cursor is after binding; this is -1 when unbound or empty.
    Q_EMIT currentRowChanged(currentRow());
}

DataSet *DataSetModel::dataSet() const
{
    return d->ds;
}

void DataSetModel::setHeaderCaption(int column, const QString &caption)
{
    // Captions are kept even for columns the model does not have yet; headerData shows them once
    // the dataset has that many columns.
    d->captions.insert(column, caption);
    if (column >= 0 && column < d->columns)
        Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : d->rows;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : d->columns;
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    // Checked against the dataset's own column count, which can differ from the model's between a
    // structure change and its reset.
    if (!d->ds || !index.isValid() || index.column() >= d->ds->fieldCount())
        return {};
    const QVariant value = d->ds->visibleValue(d->datasetRow(index.row()), index.column());
    const FieldType type = d->ds->fields().at(index.column()).type;
    switch (role) {
    case Qt::DisplayRole:
        // A null shows as no text at all, while EditRole hands the stored value to editors
        // unchanged.
        return value.isValid() ? QVariant(detail::textOf(type, value)) : QVariant();
    case Qt::EditRole:
        return value;
    case Qt::TextAlignmentRole:
        if (type == FieldType::Int64 || type == FieldType::Double || type == FieldType::Decimal)
            return QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    default:
        break;
    }
    return {};
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!d->ds || !index.isValid() || role != Qt::EditRole || index.row() >= d->rows ||
        index.column() >= d->ds->fieldCount())
        return false;
    DataSet *ds = d->ds;
    try {
        // Any exception means the pending edit could not be posted, so the cell is refused.
        ds->setRecNo(index.row() + 1); // posts a pending edit of another row
    } catch (const std::exception &) {
        return false; // that row's edit stays pending, as its form left it
    }
    // The cursor did not land on the row, so editing would change a different one.
    if (ds->recNo() != index.row() + 1)
        return false;
    try {
        ds->edit();
        ds->field(index.column()).setValue(value);
        ds->post();
        return true;
    } catch (const std::exception &) {
        // A refused value or post leaves the row as it was.
        ds->cancel();
        return false;
    }
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid cell is editable; refusals happen in setData.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Row headers count from 1, the same as recNo.
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= d->columns)
        return {};
    const auto it = d->captions.constFind(section);
    if (it != d->captions.constEnd())
        return *it;
    if (d->ds && section < d->ds->fieldCount())
        return d->ds->fields().at(section).name;
    return {};
}

int DataSetModel::currentRow() const
{
    // recNo is 0 when there are no rows, which gives -1.
    return d->ds ? d->ds->recNo() - 1 : -1;
}

void DataSetModel::setCurrentRow(int row)
{
    // Unlike setData, nothing raised by setRecNo (such as a refused post) is caught here.
    if (d->ds && row >= 0 && row < d->rows)
        d->ds->setRecNo(row + 1);
}

} // namespace kvl
