/*
 * Shared dataset operations for the forms: each entry point checks the dataset through required,
 * so a null one raises DataSetError instead of crashing. filter and sortByResult start from
 * clearIndex. writePlaces walks the rows in the current order, writing places into FN_BS_MC with
 * bound controls switched off. markChanged and markGridEdit set gridmark on the current row, and
 * fillComboBox copies a field's trimmed texts into a combo box.
 */
#include "datasethelpers.h"

#include "dataset.h"
#include "datasource.h"

#include <QComboBox>

namespace kvl::datasets {

namespace {

// Bound views follow again however the ranking ends.
class ControlsOff
{
public:
    explicit ControlsOff(DataSet *ds) : m_ds(ds) { m_ds->disableControls(); }
    ~ControlsOff() { m_ds->enableControls(); }
    Q_DISABLE_COPY_MOVE(ControlsOff)

private:
    DataSet *m_ds;
};

void editIfBrowsing(DataSet *ds)
{
    if (ds->state() == DataSet::State::Browse)
        ds->edit();
}

// Leading and trailing characters up to U+0020: blanks and control characters.
QString trimLow(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

// A plug-in handing over no object gets an error its handler shows, not a crash of the host.
DataSet *required(DataSet *ds)
{
    if (!ds)
        throw DataSetError(QStringLiteral("No dataset was given"));
    return ds;
}

bool withoutValidResult(double value)
{
    return value < 0 || value == 999999999;
}

} // namespace

void requestFieldFocus(DataSet *ds, const QString &field)
{
    DataSource::focusField(required(ds), field);
}

void requireField(DataSet *ds, const QString &field)
{
    required(ds)->field(field);
}

void clearIndex(DataSet *ds)
{
    required(ds);
    ds->setIndexName(QString());
    ds->clearIndexDefs();
}

bool filter(DataSet *ds, const QString &expression)
{
    required(ds);
    clearIndex(ds);
    // Filtering goes off before the expression changes and back on after it, so the new expression
    // is the one applied.
    ds->setFiltered(false);
    ds->setFilter(expression);
    ds->setFiltered(true);
    return !ds->isEmpty();
}

void sortByResult(DataSet *ds, int direction, const QString &field)
{
    requireField(ds, field);
    clearIndex(ds);
    // The third argument lists the descending fields: none for direction 1, else the field itself.
    ds->addIndex(resultIndex, field, direction == 1 ? QString() : field);
    ds->setIndexName(resultIndex);
}

void writePlaces(DataSet *ds, int kind, const QString &field)
{
    required(ds);
    const Field value = ds->field(field);
    const Field place = ds->field(placeField);
    ControlsOff off(ds);
    ds->first();
    // An empty dataset gets no places; ControlsOff still turns the controls back on.
    if (ds->eof())
        return;
    int next = 1;
    int run = 0;
    double current = value.asFloat();
    double previous = current;
    while (!ds->eof()) {
        ds->edit();
        // A row with an invalid value still advances the counting, so the rows after it keep their
        // numbers.
        place.setValue(withoutValidResult(current) ? 9999 : next);
        ds->next();
        if (ds->eof())
            break;
        current = value.asFloat();
        // Kind 0 example: values 90, 90, 80 give places 1, 1, 3. The second 90 only raises run to
        // 1, and 80 moves next by run + 1, from 1 to 3.
        if (kind != 0) {
            ++next;
        } else if (current == previous) {
            ++run;
        } else {
            next += run + 1;
            run = 0;
        }
        previous = current;
    }
}

bool markChanged(DataSet *ds)
{
    required(ds);
    const Field mark = ds->field(markField);
    // Already marked: nothing is put into edit state and false is returned.
    if (mark.asInteger() == 1)
        return false;
    editIfBrowsing(ds);
    mark.setValue(1);
    return true;
}

void markGridEdit(DataSet *ds)
{
    required(ds);
    const Field mark = ds->field(markField);
    if (mark.asInteger() == 1)
        return;
    editIfBrowsing(ds);
    // Posting before editing again saves the grid's pending values before the mark is set.
    ds->post();
    ds->edit();
    mark.setValue(1);
}

void fillComboBox(QComboBox *combo, const QString &field, DataSet *ds, bool selectFirst)
{
    required(ds);
    if (!combo)
        throw DataSetError(QStringLiteral("No combo box was given for field %1").arg(field));
    const Field column = ds->field(field);
    combo->clear();
    ds->first();
    QStringList items;
    while (!ds->eof()) {
        items << trimLow(column.asString());
        ds->next();
    }
    combo->addItems(items);
    // Qt selects the first item of a filled empty box by itself; without selectFirst the box
    // keeps the no-selection state that clearing it gave.
    combo->setCurrentIndex(selectFirst && combo->count() > 0 ? 0 : -1);
}

} // namespace kvl::datasets
