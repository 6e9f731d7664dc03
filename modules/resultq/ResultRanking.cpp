#include "ResultRanking.h"

#include "dataset.h"

namespace resultq {

namespace {

constexpr int NoPlace = 9999;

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

void numberPlaces(kvl::DataSet &ds, const QString &field)
{
    const kvl::Field value = ds.field(field);
    const kvl::Field place = ds.field(QStringLiteral("FN_BS_MC"));
    ControlsOff off(ds);
    int next = 1;
    for (ds.first(); !ds.eof(); ds.next()) {
        ds.edit();
        place.setValue(withoutValidResult(value.asFloat()) ? NoPlace : next++);
        ds.post();
    }
    ds.first();
}

} // namespace resultq
