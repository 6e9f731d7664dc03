/*
 * Builds small in-memory datasets and keyboard input for the widget tests. athleteFields defines
 * twelve columns. athleteSet fills one row per Athlete through appendRowValues and leaves the
 * cursor on the first row. sampleAthletes supplies seven such rows in a fixed order the tests
 * address by record number. nameList makes a one-column list for lookup combos, and typeText turns
 * a string into key events so editors see typing rather than a set value.
 */
#include "gridfixture.h"

#include <QTest>

namespace kvltest {

QList<kvl::FieldDef> athleteFields()
{
    using kvl::FieldType;
    // Column order is part of the contract: athleteSet fills rows by position, so a column added
    // or moved here must be matched in its value list.
    return {{QStringLiteral("FN_ID"), FieldType::Int64},
            {QStringLiteral("FC_CSJB_NAME"), FieldType::Text},
            {QStringLiteral("FC_CSDW_NAME"), FieldType::Text},
            {QStringLiteral("FC_XB"), FieldType::Text},
            {QStringLiteral("FC_YDY_ID"), FieldType::Text},
            {QStringLiteral("FC_YDY_XM"), FieldType::Text},
            {QStringLiteral("FN_YDY_SJ"), FieldType::Int64},
            {QStringLiteral("FD_YDY_CSR"), FieldType::Date},
            {QStringLiteral("FN_YDY_TZ"), FieldType::Double},
            {QStringLiteral("FN_SFZY"), FieldType::Int64},
            {QStringLiteral("FC_CSXM_NAME"), FieldType::Text},
            {QStringLiteral("gridmark"), FieldType::Int64}};
}

std::unique_ptr<kvl::DataSet> athleteSet(const QList<Athlete> &athletes)
{
    auto ds = std::make_unique<kvl::DataSet>();
    ds->setFields(athleteFields());
    for (const Athlete &a : athletes) {
        // Values follow athleteFields by position: the seven Athlete members fill FN_ID through
        // FN_YDY_SJ, four null QVariants leave FD_YDY_CSR, FN_YDY_TZ, FN_SFZY and FC_CSXM_NAME
        // empty, and gridmark starts at 0, making twelve values for twelve columns.
        ds->appendRowValues({a.id, a.level, a.unit, a.sex, a.number, a.name, a.twoEvents,
                             QVariant(), QVariant(), QVariant(), QVariant(), 0});
    }
    // Puts the cursor on row 1, so editors bound through a source start on the first athlete (id
    // 11).
    ds->first();
    return ds;
}

QList<Athlete> sampleAthletes()
{
    // The order matters to callers that pick rows by number: row 1 has twoEvents 1, row 2 has 0
    // and row 3 null, which the check-box cases rely on.
    return {{11, QStringLiteral("乙组"), QStringLiteral("二中"), QStringLiteral("男"),
             QStringLiteral("0101"), QStringLiteral("张三"), 1},
            {12, QStringLiteral("甲组"), QStringLiteral("一中"), QStringLiteral("女"),
             QStringLiteral("0102"), QStringLiteral("李四"), 0},
            {13, QStringLiteral("甲组"), QStringLiteral("二中"), QStringLiteral("男"),
             QStringLiteral("0103"), QStringLiteral("王五"), QVariant()},
            {14, QStringLiteral("乙组"), QStringLiteral("一中"), QStringLiteral("女"),
             QStringLiteral("0104"), QStringLiteral("赵六"), 1},
            {15, QStringLiteral("甲组"), QStringLiteral("一中"), QStringLiteral("男"),
             QStringLiteral("0105"), QStringLiteral("孙七"), 0},
            {16, QStringLiteral("甲组"), QStringLiteral("一中"), QStringLiteral("女"),
             QStringLiteral("0106"), QStringLiteral("周八"), 1},
            {17, QStringLiteral("乙组"), QStringLiteral("二中"), QStringLiteral("男"),
             QStringLiteral("0107"), QStringLiteral("吴九"), 0}};
}

std::unique_ptr<kvl::DataSet> nameList(const QString &field, const QStringList &names)
{
    auto ds = std::make_unique<kvl::DataSet>();
    ds->setFields({{field, kvl::FieldType::Text}});
    for (const QString &n : names)
        ds->appendRowValues({n});
    ds->first();
    return ds;
}

void typeText(QWidget *widget, const QString &text)
{
    // ASCII characters go through keyClick as ordinary key presses; any other character, such as a
    // Chinese one, cannot be passed as a single char, so it is sent as a click with
    // Qt::Key_unknown carrying the character as the event text.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), {});
    }
}

} // namespace kvltest
