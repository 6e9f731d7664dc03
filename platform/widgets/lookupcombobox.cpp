/*
 * Fills a non-editable combo box from one field of a data source's dataset and keeps it in step. A
 * change of the source's dataset rebinds the box, and a reset, insert, remove or change of a row
 * reloads the list. Choosing an entry by click or wheel moves the dataset's cursor to that row.
 * editValueChanged fires once for each change of the shown text: m_lastText holds the last text
 * reported, and m_reloading keeps it quiet while the list refills.
 */
#include "lookupcombobox.h"

#include "dataset.h"
#include "datasource.h"
#include "guardedcall.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QWheelEvent>

namespace kvl {

LookupComboBox::LookupComboBox(const QString &name, QWidget *parent) : QComboBox(parent)
{
    setObjectName(name);
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::activated, this, &LookupComboBox::onChosen);
    // During a refill m_reloading silences this handler, and reloadItems makes its own single
    // comparison and emit at the end.
    connect(this, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        if (m_reloading || text == m_lastText)
            return;
        m_lastText = text;
        // runGuarded turns an exception from a connected hook into a warning box, so it does not
        // escape the signal.
        runGuarded([this] { Q_EMIT editValueChanged(); });
    });
}

void LookupComboBox::setListSource(DataSource *source, const QString &listField)
{
    // Drops the link to the previous source, so that source's dataset swaps no longer rebind this
    // box.
    disconnect(m_sourceConnection);
    m_source = source;
    m_field = listField;
    if (source)
        m_sourceConnection =
            connect(source, &DataSource::dataSetChanged, this, &LookupComboBox::rebind);
    rebind();
}

void LookupComboBox::setExtraListFields(const QStringList &fields)
{
    m_extraFields = fields;
    if (!fields.isEmpty() && !qobject_cast<QTableView *>(view())) {
        auto *table = new QTableView;
        table->horizontalHeader()->hide();
        table->verticalHeader()->hide();
        table->setShowGrid(false);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        table->horizontalHeader()->setStretchLastSection(true);
        setView(table);
    }
    reloadItems();
}

void LookupComboBox::rebind()
{
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (DataSet *ds = m_source ? m_source->dataSet() : nullptr) {
        auto reload = [this] { reloadItems(); };
        m_connections << connect(ds, &DataSet::reset, this, reload)
                      << connect(ds, &DataSet::rowInserted, this, reload)
                      << connect(ds, &DataSet::rowRemoved, this, reload)
                      << connect(ds, &DataSet::rowChanged, this, reload);
    }
    reloadItems();
}

void LookupComboBox::reloadItems()
{
    DataSet *ds = m_source ? m_source->dataSet() : nullptr;
    // While the dataset reports its controls disabled, the list is left exactly as it was.
    if (ds && ds->controlsDisabled())
        return;
    const QString keep = currentText();
    m_reloading = true;
    clear();
    const int field = ds ? ds->fieldIndex(m_field) : -1;
    if (field >= 0) {
        const int n = ds->recordCount();
        QStringList texts;
        texts.reserve(n);
        for (int r = 0; r < n; ++r)
            texts.append(ds->visibleValue(r, field).toString());
        addItems(texts); // one insertion, not one per row
        // Extra fields fill columns 1, 2, … of the combo's item model, with row r beside entry r.
        // A field the dataset lacks gives empty cells. If the model is not a QStandardItemModel,
        // no extras are added.
        auto *items = qobject_cast<QStandardItemModel *>(model());
        for (int c = 0; items && c < m_extraFields.size(); ++c) {
            const int extra = ds->fieldIndex(m_extraFields[c]);
            for (int r = 0; r < n; ++r)
                items->setItem(r, c + 1,
                               new QStandardItem(extra >= 0 ? ds->visibleValue(r, extra).toString()
                                                            : QString()));
        }
    }
    // The value shown stays while the list still holds it.
    setCurrentIndex(keep.isEmpty() ? -1 : findText(keep));
    m_reloading = false;
    // Emits once when the refill changed the shown text, for example when the kept entry is gone
    // and the box is now empty.
    if (currentText() != m_lastText) {
        m_lastText = currentText();
        Q_EMIT editValueChanged();
    }
}

void LookupComboBox::onChosen(int index)
{
    DataSet *ds = m_source ? m_source->dataSet() : nullptr;
    // Entries are the visible rows 0..n-1 in order. The entry at index 2 calls setRecNo(3).
    if (!ds || index < 0 || index >= ds->recordCount())
        return;
    runGuarded([&] { ds->setRecNo(index + 1); });
}

void LookupComboBox::clearChoice()
{
    setCurrentIndex(-1);
}

void LookupComboBox::wheelEvent(QWheelEvent *event)
{
    // An ignored wheel event passes on to the parent widget, and nothing is chosen.
    if (m_wheelIgnored) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
    // A wheel step chooses like a click.
    onChosen(currentIndex());
}

void LookupComboBox::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    // Emitted after the base handling, on every focus-in, whatever caused it.
    Q_EMIT entered();
}

} // namespace kvl
