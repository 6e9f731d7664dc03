#include "ResultRanking.h"

#include "dataset.h"

#include <vector>

namespace resultq {

namespace {

constexpr int NoPlace = 9999;
// A missing value stands for no result, not for a result of 0: it is read as a value that
// marks no valid result.
constexpr double Missing = -1;

class ControlsOff
{
public:
    explicit ControlsOff(kvl::DataSet &ds) : m_ds(ds) { m_ds.disableControls(); }
    ~ControlsOff() { m_ds.enableControls(); }
    Q_DISABLE_COPY_MOVE(ControlsOff)

private:
    kvl::DataSet &m_ds;
};

} // namespace

bool withoutValidResult(double value)
{
    return value < 0 || value == 999999999;
}

void numberPlaces(kvl::DataSet &ds, const QString &field, const QString &resultField)
{
    const kvl::Field value = ds.field(field);
    const kvl::Field result = ds.field(resultField);
    const kvl::Field place = ds.field(QStringLiteral("FN_BS_MC"));
    const auto valid = [](const kvl::Field &f) {
        return !f.isNull() && !withoutValidResult(f.asFloat());
    };
    ControlsOff off(ds);
    int next = 1;
    if (ds.state() != kvl::DataSet::State::Browse || ds.logChanges() || ds.filtered()) {
        // A list that keeps its changes or is filtered: row by row.
        for (ds.first(); !ds.eof(); ds.next()) {
            ds.edit();
            place.setValue(valid(value) && valid(result) ? next++ : NoPlace);
            ds.post();
        }
    } else {
        // A list as a query filled it: the places go straight into their column.
        const std::vector<double> values = ds.visibleNumbers(value.index(), Missing);
        std::vector<double> results;
        if (result.index() != value.index())
            results = ds.visibleNumbers(result.index(), Missing);
        std::vector<qint64> places;
        places.reserve(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            const bool placed = !withoutValidResult(values[i]) &&
                                (results.empty() || !withoutValidResult(results[i]));
            places.push_back(placed ? next++ : NoPlace);
        }
        ds.setVisibleIntegers(place.index(), places);
    }
    ds.first();
}

} // namespace resultq
