/*
 * Joins an editor, its parent object, to one field of a DataSource. bind follows the source
 * swapping its dataset, and rebind follows that dataset's row signals; each turns into
 * valueChanged, after which the editor reads value() again. write is the path every entered value
 * takes: validate hook, edit, store, post, cancel on failure, then valueChanged, so the editor
 * shows what the row really holds.
 */
#include "fieldlink.h"

#include "dataset.h"
#include "datasource.h"
#include "guardedcall.h"

#include <QWidget>

namespace kvl {

FieldLink::FieldLink(QObject *parent) : QObject(parent) {}

void FieldLink::bind(DataSource *source, const QString &field)
{
    // The old source's connection and focus handler go first, so binding again never listens
    // twice.
    disconnect(m_sourceConnection);
    if (m_source)
        m_source->removeFocusHandlers(this);
    m_source = source;
    m_field = field;
    if (source) {
        m_sourceConnection = connect(source, &DataSource::dataSetChanged, this, &FieldLink::rebind);
        // The services move the input focus to the control that shows a field.
        source->addFocusHandler(this, [this](const QString &name) {
            auto *editor = qobject_cast<QWidget *>(parent());
            if (!editor || name.compare(m_field, Qt::CaseInsensitive) != 0 || editor->isHidden())
                return false;
            editor->setFocus(Qt::OtherFocusReason);
            return true;
        });
    }
    rebind();
}

DataSet *FieldLink::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

void FieldLink::rebind()
{
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (DataSet *ds = dataSet()) {
        auto follow = [this] {
            // Silent during write, so edit and post do not reload the editor halfway, and while
            // the dataset's controls are disabled.
            if (!m_writing && dataSet() && !dataSet()->controlsDisabled())
                Q_EMIT valueChanged();
        };
        m_connections << connect(ds, &DataSet::reset, this, follow)
                      << connect(ds, &DataSet::currentChanged, this, follow)
                      << connect(ds, &DataSet::rowChanged, this, follow)
                      << connect(ds, &DataSet::rowRemoved, this, follow)
                      << connect(ds, &DataSet::rowInserted, this, follow);
    }
    // Emitted even without a dataset, so the editor shows empty and blocks input.
    Q_EMIT valueChanged();
}

bool FieldLink::hasRow() const
{
    DataSet *ds = dataSet();
    return ds && ds->hasField(m_field) && ds->recordCount() > 0 && ds->recNo() > 0;
}

QVariant FieldLink::value() const
{
    if (!hasRow())
        return {};
    return dataSet()->field(m_field).value();
}

bool FieldLink::write(const QVariant &value)
{
    if (!hasRow())
        return false;
    DataSet *ds = dataSet();
    bool refused = false;
    m_writing = true;
    const bool ok = runGuarded([&] {
        Field f = ds->field(m_field);
        const QVariant old = f.value();
        QVariant entered = value;
        // A blank string for a field that is not text becomes null: "  " entered in a number field
        // stores null.
        if (entered.typeId() == QMetaType::QString && entered.toString().trimmed().isEmpty() &&
            f.type() != FieldType::Text)
            entered = QVariant();
        // The hook sees the stored value and the new one; refusing leaves the row untouched.
        if (m_validator && !m_validator(old, entered)) {
            refused = true;
            return;
        }
        if (ds->state() == DataSet::State::Browse)
            ds->edit();
        f.setValue(entered);
        ds->post();
    });
    m_writing = false;
    // A failed store leaves the dataset in edit, which is cancelled so the row keeps its old
    // value.
    if (!ok && ds && ds->state() != DataSet::State::Browse)
        ds->cancel();
    Q_EMIT valueChanged(); // shows what the row holds now
    return ok && !refused;
}

} // namespace kvl
