#pragma once

#include "dataset.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace kvl {

// Shows a dataset's visible rows in a view: one column per field (header = field name unless a
// caption is set), follows the dataset's cursor and writes edits back through edit() and post().
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(QObject *parent = nullptr);
    ~DataSetModel() override;

    void setDataSet(DataSet *ds); // nullptr unbinds
    DataSet *dataSet() const;

    void setHeaderCaption(int column, const QString &caption);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    int currentRow() const;      // the dataset's cursor as a model row, -1 when none
    void setCurrentRow(int row); // moves the dataset's cursor

Q_SIGNALS:
    void currentRowChanged(int row);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kvl
