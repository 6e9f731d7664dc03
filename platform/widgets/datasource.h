#pragma once

#include "dataset.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace kvl {

// Binds a dataset to any number of grid views and editors. Forms bind and unbind it at run time
// (setDataSet(nullptr)); every control bound to the source follows.
//
// Controls that show a field register a focus handler, so code that knows only the dataset and a
// field name (the services' GridEditChanged) can move the input focus there without knowing the
// controls: DataSource::focusField(dataSet, "FC_CSXM_NAME").
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(const QString &name = {}, QObject *parent = nullptr);
    ~DataSource() override;
    Q_DISABLE_COPY_MOVE(DataSource)

    void setDataSet(DataSet *dataSet); // nullptr unbinds
    DataSet *dataSet() const { return m_dataSet; }
    bool isBound() const { return m_dataSet != nullptr; }

    // A handler returns true when it took the focus for that field. It is dropped when owner is
    // destroyed.
    using FocusHandler = std::function<bool(const QString &field)>;
    void addFocusHandler(QObject *owner, FocusHandler handler);
    void removeFocusHandlers(QObject *owner);
    bool focusField(const QString &field);

    // Every source bound to the dataset now; the first whose controls take the focus wins.
    static QList<DataSource *> sourcesOf(const DataSet *dataSet);
    static bool focusField(const DataSet *dataSet, const QString &field);

Q_SIGNALS:
    void dataSetChanged(kvl::DataSet *dataSet);

private:
    struct Handler
    {
        QPointer<QObject> owner;
        FocusHandler handler;
    };
    QPointer<DataSet> m_dataSet;
    QList<Handler> m_handlers;
};

} // namespace kvl
