/*
 * Binds DataSource objects to a DataSet and keeps the reverse list in a hidden child object of the
 * dataset. focusField asks a source's handlers in order until one takes the focus. The static
 * overload asks every source bound to the dataset.
 */
#include "datasource.h"

#include "dataset.h"

namespace kvl {

namespace {

// Lives as a child of a dataset and lists the sources bound to it, so a lookup by dataset needs
// no table of its own and ends with the dataset.
class SourceLinks final : public QObject
{
public:
    explicit SourceLinks(DataSet *ds) : QObject(ds)
    {
        setObjectName(QStringLiteral("kvl_sources"));
    }
    // Entries turn null when a source is destroyed; sourcesOf skips them.
    QList<QPointer<DataSource>> sources;

    static SourceLinks *of(const DataSet *ds)
    {
        // Only a direct child with that object name counts.
        return ds ? ds->findChild<SourceLinks *>(QStringLiteral("kvl_sources"),
                                                 Qt::FindDirectChildrenOnly)
                  : nullptr;
    }
};

void unlink(DataSet *ds, DataSource *source)
{
    if (SourceLinks *links = SourceLinks::of(ds))
        links->sources.removeAll(source);
}

} // namespace

DataSource::DataSource(const QString &name, QObject *parent) : QObject(parent)
{
    setObjectName(name);
}

DataSource::~DataSource()
{
    // When the dataset is gone, m_dataSet is null and nothing is unlinked.
    unlink(m_dataSet, this);
}

void DataSource::setDataSet(DataSet *dataSet)
{
    // Binding the same dataset again adds no entry and emits nothing.
    if (m_dataSet == dataSet)
        return;
    unlink(m_dataSet, this);
    m_dataSet = dataSet;
    if (dataSet) {
        SourceLinks *links = SourceLinks::of(dataSet);
        if (!links)
            links = new SourceLinks(dataSet);
        links->sources.append(this);
    }
    Q_EMIT dataSetChanged(dataSet);
}

void DataSource::addFocusHandler(QObject *owner, FocusHandler handler)
{
    m_handlers.append({owner, std::move(handler)});
}

void DataSource::removeFocusHandlers(QObject *owner)
{
    // Handlers of destroyed owners go too.
    m_handlers.removeIf([owner](const Handler &h) { return h.owner.isNull() || h.owner == owner; });
}

bool DataSource::focusField(const QString &field)
{
    m_handlers.removeIf([](const Handler &h) { return h.owner.isNull(); });
    // Handlers are called from a copy, so they may add or remove handlers.
    const QList<Handler> handlers = m_handlers; // a handler may change the list
    for (const Handler &h : handlers) {
        // The owner is checked again, because an earlier handler may have destroyed it.
        if (h.owner && h.handler(field))
            return true;
    }
    return false;
}

QList<DataSource *> DataSource::sourcesOf(const DataSet *dataSet)
{
    QList<DataSource *> result;
    if (SourceLinks *links = SourceLinks::of(dataSet)) {
        for (const QPointer<DataSource> &s : links->sources) {
            if (s)
                result.append(s);
        }
    }
    return result;
}

bool DataSource::focusField(const DataSet *dataSet, const QString &field)
{
    // Sources are asked in the order they were bound.
    const QList<DataSource *> sources = sourcesOf(dataSet);
    for (DataSource *s : sources) {
        if (s->focusField(field))
            return true;
    }
    return false;
}

} // namespace kvl
