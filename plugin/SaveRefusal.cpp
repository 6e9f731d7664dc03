/*
 * Turns a failed save into text for the operator. A too-long or out-of-range value becomes a
 * message naming the table, the list row, the row name and the field's grid caption. An uncertain
 * commit gets its own message. Helpers pull the column name out of the server's error text and
 * look up a field's shown value and caption.
 */
#include "SaveRefusal.h"

#include "dataset.h"
#include "gridcolumn.h"
#include "gridview.h"

#include <QRegularExpression>

namespace kvl::plugin {

namespace {

constexpr int DataTooLong = 1406;
constexpr int OutOfRange = 1264;

} // namespace

QString columnOfServerError(const QString &text)
{
    // Takes the first quoted name after "column ", e.g. "Data too long for column 'name' at row 1"
    // gives name; no match gives an empty text.
    static const QRegularExpression column(QStringLiteral("column '([^']+)'"));
    const QRegularExpressionMatch m = column.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString textAtRow(const kvl::DataSet &ds, int recNo, const QString &field)
{
    // recNo counts from 1 and the dataset's rows from 0.
    return ds.visibleValue(recNo - 1, ds.fieldIndex(field)).toString();
}

QString captionOfField(const kvl::GridView *view, const QString &field)
{
    if (!view)
        return {};
    // Field names are compared without regard to case.
    for (const kvl::GridColumn *c : view->columns())
        if (c->fieldName().compare(field, Qt::CaseInsensitive) == 0)
            return c->caption();
    return {};
}

QString refusedValueText(const TransactionFailure &failure, const QString &table,
                         const QString &rowName,
                         const std::function<QString(const QString &column)> &caption)
{
    if (failure.errorNo != DataTooLong && failure.errorNo != OutOfRange)
        return {};
    const QString column = columnOfServerError(failure.errorText);
    // Without a caption callback, or when no caption is found, the raw column name is used in the
    // message.
    QString field = column.isEmpty() || !caption ? QString() : caption(column);
    if (field.isEmpty())
        field = column;
    QString where = QStringLiteral("“") + table + QStringLiteral("”表");
    if (failure.recNo > 0)
        where += QStringLiteral("第") + QString::number(failure.recNo) + QStringLiteral("行");
    if (!rowName.trimmed().isEmpty())
        where += QStringLiteral("（") + rowName.trimmed() + QStringLiteral("）");
    const QString what = failure.errorNo == DataTooLong ? QStringLiteral("内容太长")
                                                        : QStringLiteral("数值超出范围");
    return where + QStringLiteral("的“") + field + QStringLiteral("”") + what +
           QStringLiteral("，保存失败，数据库中的记录未改变。请修改后再保存。");
}

QString uncertainSaveText(const TransactionFailure &failure, const QString &table)
{
    if (!failure.uncertain)
        return {};
    return QStringLiteral("“") + table +
           QStringLiteral("”表保存时与数据库服务器的连接中断，无法确定记录是否已保存。"
                          "列表中的修改仍保留，请再保存一次。");
}

} // namespace kvl::plugin
