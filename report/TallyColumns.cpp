/*
 * Adds the settings-driven columns of the two tally reports to a report layout before its
 * statement is built. addTallyColumns leaves every other layout as it is. For tally table 1 it
 * first reads the group names from the store and adds one score column per name, then for both
 * tables it adds the place columns. Each added column extends the layout's select list and its
 * column list together, so the two stay in step.
 */
#include "TallyColumns.h"

#include "UniDataRead.h"
#include "dataset.h"
#include "reportentry.h"
#include "sqlquote.h"
#include "tallyplaces.h"
#include "utf16text.h"

#include <algorithm>
#include <optional>

namespace kvl::report {
namespace {

// At most this many group columns: names past the tenth row are dropped.
constexpr int MostGroups = 10;

// Setting 102011 read as a whole number and clamped to 0..TallyPlaceColumns, so -3 gives 0. Text
// that does not parse also gives 0.
int placeCount(kvl::UniDataIF &uniDataIF)
{
    const auto value = kvl::sql::parseInteger(fromU16(uniDataIF.GetItem(102011)));
    return value ? int(std::clamp<qint64>(*value, 0, kvl::TallyPlaceColumns)) : 0;
}

// The tally groups' names; none when their query failed (also after its columns), so that
// no report goes out with groups missing.
std::optional<QStringList> groupNames(kvl::ComIF &comIF, kvl::UniDataIF &uniDataIF)
{
    // Both ids are written as numbers, so the statement needs no quoting of its own.
    const QString sql =
        QStringLiteral("select DISTINCT FC_fzm from kvl_ttzfxm WHERE FN_KVL_ID = ") +
        kvl::sql::number(qint64(comIF.GetKVLID())) + QStringLiteral(" AND FN_XMLB_ID = ") +
        kvl::sql::number(qint64(comIF.GetBSXMLB()));
    kvl::DataSet names;
    if (!kvl::readData(uniDataIF, u16(sql), names))
        return std::nullopt;
    QStringList result;
    const int name = names.fieldIndex(QStringLiteral("FC_fzm"));
    // DISTINCT removes repeated names. The names keep the order the store returns, and the first
    // ten become FN_zf1 to FN_zf10.
    for (qsizetype row = 0; row < names.rowCountAll() && result.size() < MostGroups; ++row)
        result << names.valueAt(row, name).toString();
    return result;
}

// The field goes in with a leading comma, so layout.select must already name at least one field.
void addColumn(ReportLayout &layout, const QString &caption, const QString &field)
{
    layout.select += QLatin1Char(',') + field;
    layout.columns.append({caption, field});
}

} // namespace

// Group columns always come before the place columns, so table 1's place columns follow its score
// columns.
bool addTallyColumns(ReportLayout &layout, kvl::ComIF &comIF, kvl::UniDataIF &uniDataIF)
{
    if (layout.code != ReportTally1 && layout.code != ReportTally2)
        return true;
    if (layout.code == ReportTally1) {
        const std::optional<QStringList> names = groupNames(comIF, uniDataIF);
        if (!names)
            return false;
        for (qsizetype i = 0; i < names->size(); ++i)
            addColumn(layout, names->at(i), QStringLiteral("FN_zf%1").arg(i + 1));
    }
    // With a place count of zero, no place columns are added and the layout is still accepted.
    const int places = placeCount(uniDataIF);
    for (int i = 1; i <= places; ++i)
        addColumn(layout, kvl::tallyPlaceCaption(i), kvl::tallyPlaceField(i));
    return true;
}

} // namespace kvl::report
