/*
 * Exercises the common-services object's dataset operations: writing places into a result column,
 * sorting by a result index, clearing indexes, filtering, marking changed rows from code or from a
 * bound grid, filling a combo box, and which calls overwrite the object's shared text buffer.
 * ResultRows loads a four-column DataSet that most suites share, and GridRows binds a grid to it
 * so focus moves can be checked. Each parameterised suite pairs a case struct, printed by its name
 * for readable test names, with one test body. Every test builds its rows before calling `com`,
 * and texts handed over as pointers go through `t()` so they outlive the call.
 */
#include "comfixture.h"
#include "dataset.h"
#include "datasource.h"
#include "dialogs.h"
#include "gridview.h"

#include <QComboBox>

#include <optional>

using kvltest::ComTest;
using kvltest::str;

namespace {

using Values = std::vector<std::optional<double>>; // nullopt: a null value

// Result rows as the results query loads them: value, place, change mark, name.
class ResultRows : public ComTest
{
protected:
    // Replaces any earlier fields, then appends one row per value with a null place, a mark of 0
    // and a numbered name; a nullopt value becomes a null QVariant. Passing another value field
    // lets a test rank or sort a column other than FD_BSCJ.
    void load(const Values &values, const QString &valueField = QStringLiteral("FD_BSCJ"))
    {
        // The column order is relied on elsewhere: places() reads column 1, the mark checks read
        // column 2 and the grid-edit checks read the name at column 3.
        ds.setFields({{valueField, kvl::FieldType::Double},
                      {QStringLiteral("FN_BS_MC"), kvl::FieldType::Int64},
                      {QStringLiteral("gridmark"), kvl::FieldType::Int64},
                      {QStringLiteral("FC_XM"), kvl::FieldType::Text}});
        // Counting from 1 gives the names 选手1, 选手2 and so on, which the filter expressions below
        // refer to.
        int n = 0;
        for (const auto &v : values)
            ds.appendRowValues(
                {v ? QVariant(*v) : QVariant(), QVariant(), 0, QStringLiteral("选手%1").arg(++n)});
    }
    // Places by storage row.
    std::vector<qint64> places() const
    {
        std::vector<qint64> out;
        // Walks storage rows with rowCountAll rather than visible records, so places are compared
        // by storage row whatever index or filter is active; an unwritten null place reads as -1,
        // which no written place uses.
        for (qsizetype r = 0; r < ds.rowCountAll(); ++r)
            out.push_back(ds.valueAt(r, 1).isNull() ? -1 : ds.valueAt(r, 1).toLongLong());
        return out;
    }
    // Values in the visible order.
    std::vector<double> order()
    {
        std::vector<double> out;
        // Walks only the visible records through visibleValue, so the result follows the current
        // index and filter.
        for (int i = 0; i < ds.recordCount(); ++i)
            out.push_back(ds.visibleValue(i, 0).toDouble());
        return out;
    }

    kvl::DataSet ds;
};

// One ranking run: the kind passed to SetBSCJMC and the places expected by storage row.
struct PlaceCase
{
    const char *name;
    Values values;
    int kind;
    std::vector<qint64> places;
};

std::ostream &operator<<(std::ostream &os, const PlaceCase &c)
{
    return os << c.name;
}

class PlaceTest : public ResultRows, public testing::WithParamInterface<PlaceCase>
{
};

// Besides the places, the dataset must be back in Browse with its controls enabled once ranking
// ends.
TEST_P(PlaceTest, WritesPlacesInTheCurrentOrder)
{
    load(GetParam().values);
    com->SetBSCJMC(&ds, GetParam().kind, nullptr);
    EXPECT_EQ(places(), GetParam().places);
    EXPECT_EQ(ds.state(), kvl::DataSet::State::Browse);
    EXPECT_FALSE(ds.controlsDisabled());
}

// Places follow the current row order, not the size of the values: each row is compared with the
// one before. With kind 0, {10,10,12,12,12,15} gives {1,1,3,3,3,6}, as an equal value shares the
// place and a new value takes its position. Any kind other than 0 just numbers positions. -99 and
// 999999999 get 9999 yet still use up positions, so in {-99,-99,5,999999999,6} the 5 gets 3 and
// the 6 gets 5. A null reads as 0, and 10.0000001 is not equal to 10.
INSTANTIATE_TEST_SUITE_P(
    Runs, PlaceTest,
    testing::Values(
        PlaceCase{"ties_share_and_skip", {10, 10, 12, 12, 12, 15}, 0, {1, 1, 3, 3, 3, 6}},
        PlaceCase{"counting", {10, 10, 12, 12, 12, 15}, 1, {1, 2, 3, 4, 5, 6}},
        PlaceCase{"any_other_kind_counts", {3, 3, 3}, -4, {1, 2, 3}},
        PlaceCase{"no_valid_result", {5, -99, 999999999}, 0, {1, 9999, 9999}},
        PlaceCase{
            "invalid_rows_still_count", {-99, -99, 5, 999999999, 6}, 0, {9999, 9999, 3, 9999, 5}},
        PlaceCase{"run_in_the_middle", {1, 2, 2, 2, 3}, 0, {1, 2, 2, 2, 5}},
        PlaceCase{"all_equal", {7, 7, 7, 7}, 0, {1, 1, 1, 1}},
        PlaceCase{"missing_values_read_as_zero", {std::nullopt, 0, 4}, 0, {1, 1, 3}},
        PlaceCase{"exact_comparison", {10.0, 10.0000001, 10.0000001}, 0, {1, 2, 2}},
        PlaceCase{"one_row", {42}, 0, {1}}, PlaceCase{"empty", {}, 0, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Storage order {3,1,1} gives {1,2,2}, which shows again that places follow order, not value.
TEST_F(ResultRows, RanksAnotherFieldWhenNamed)
{
    load({3, 1, 1}, QStringLiteral("FD_CJ2"));
    com->SetBSCJMC(&ds, 0, u"FD_CJ2");
    EXPECT_EQ(places(), (std::vector<qint64>{1, 2, 2}));
    // Without a name the default FD_BSCJ is looked up, and this dataset has only FD_CJ2.
    EXPECT_THROW(com->SetBSCJMC(&ds, 0, nullptr), kvl::DataSetError); // no FD_BSCJ
}

TEST_F(ResultRows, WithoutAPlaceColumnRaisesAndWritesNothing)
{
    ds.setFields({{QStringLiteral("FD_BSCJ"), kvl::FieldType::Double}});
    ds.appendRowValues({1.0});
    // A failed run must not leave the dataset editing or its controls disabled.
    EXPECT_THROW(com->SetBSCJMC(&ds, 0, nullptr), kvl::DataSetError);
    EXPECT_FALSE(ds.controlsDisabled());
    EXPECT_EQ(ds.state(), kvl::DataSet::State::Browse);
}

struct SortCase
{
    const char *name;
    int kind;
    std::vector<double> order;
    std::vector<qint64> places; // by storage row after SetBSCJMC with kind 0
};

std::ostream &operator<<(std::ostream &os, const SortCase &c)
{
    return os << c.name;
}

class SortTest : public ResultRows, public testing::WithParamInterface<SortCase>
{
};

// The index named Old is gone afterwards, so BSCJPX replaces existing indexes with its own Index1.
// Ranking then follows the sorted order: descending {12,10,15,10} shows as 15,12,10,10, places
// 1,2,3,3, which by storage row are {2,3,1,3}.
TEST_P(SortTest, SortsByTheResultIndex)
{
    load({12, 10, 15, 10});
    ds.addIndex(QStringLiteral("Old"), QStringLiteral("FC_XM"));
    com->BSCJPX(&ds, GetParam().kind, nullptr);
    EXPECT_EQ(ds.indexName(), QStringLiteral("Index1"));
    EXPECT_EQ(ds.indexNames(), QStringList{QStringLiteral("Index1")});
    EXPECT_EQ(order(), GetParam().order);
    com->SetBSCJMC(&ds, 0, nullptr);
    EXPECT_EQ(places(), GetParam().places);
}

// Only kind 1 sorts ascending; 0, 2 and -1 all sort descending.
INSTANTIATE_TEST_SUITE_P(
    Directions, SortTest,
    testing::Values(SortCase{"ascending", 1, {10, 10, 12, 15}, {3, 1, 4, 1}},
                    SortCase{"descending_0", 0, {15, 12, 10, 10}, {2, 3, 1, 3}},
                    SortCase{"descending_2", 2, {15, 12, 10, 10}, {2, 3, 1, 3}},
                    SortCase{"descending_negative", -1, {15, 12, 10, 10}, {2, 3, 1, 3}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ResultRows, SortsByANamedFieldAndRefusesAMissingOne)
{
    ds.setFields({{QStringLiteral("FD_CJ2"), kvl::FieldType::Double},
                  {QStringLiteral("FN_BS_MC"), kvl::FieldType::Int64}});
    for (const double v : {2.0, 3.0, 1.0})
        ds.appendRowValues({v, QVariant()});
    com->BSCJPX(&ds, 1, u"FD_CJ2");
    EXPECT_EQ(order(), (std::vector<double>{1, 2, 3}));
    // A null name falls back to FD_BSCJ, which this dataset lacks, and an unknown name also
    // raises.
    EXPECT_THROW(com->BSCJPX(&ds, 1, nullptr), kvl::DataSetError);
    EXPECT_THROW(com->BSCJPX(&ds, 1, u"FD_NONE"), kvl::DataSetError);
}

TEST_F(ResultRows, ClearIndexReturnsToStorageOrder)
{
    // The sort is applied first so there is an index for ClearIndex to drop; afterwards the
    // visible order is storage order again.
    load({12, 10, 15});
    com->BSCJPX(&ds, 1, nullptr);
    ASSERT_EQ(order(), (std::vector<double>{10, 12, 15}));
    com->ClearIndex(&ds);
    EXPECT_EQ(ds.indexName(), QString());
    EXPECT_TRUE(ds.indexNames().isEmpty());
    EXPECT_EQ(order(), (std::vector<double>{12, 10, 15}));
}

// A nullopt expression is passed as a null pointer; `any` is the expected return value and `rows`
// the visible record count.
struct FilterCase
{
    std::optional<QString> expression;
    bool any;
    int rows;
};

std::ostream &operator<<(std::ostream &os, const FilterCase &c)
{
    return os << (c.expression ? c.expression->toStdString() : "<null>");
}

class FilterTest : public ResultRows, public testing::WithParamInterface<FilterCase>
{
};

TEST_P(FilterTest, LeavesTheDatasetFiltered)
{
    load({12, 10, 15, 10});
    // Sorting first lets the last check prove that bp_Data_cx clears the index before it filters.
    com->BSCJPX(&ds, 1, nullptr);
    const auto &c = GetParam();
    // The return value is true when at least one record stays visible. A null pointer and an empty
    // text both show all four rows, yet filtered() still reports true.
    EXPECT_EQ(com->bp_Data_cx(c.expression ? t(*c.expression) : nullptr, &ds), c.any);
    EXPECT_EQ(ds.recordCount(), c.rows);
    EXPECT_EQ(ds.isEmpty(), !c.any);
    EXPECT_TRUE(ds.filtered());
    EXPECT_EQ(ds.filter(), c.expression.value_or(QString()));
    EXPECT_EQ(ds.indexName(), QString()); // the index is cleared first
}

// FD_BSCJ = 10 matches storage rows 2 and 4; names compare as quoted strings, and AND combines
// conditions.
INSTANTIATE_TEST_SUITE_P(
    Expressions, FilterTest,
    testing::Values(FilterCase{QStringLiteral("FD_BSCJ = 10"), true, 2},
                    FilterCase{QStringLiteral("FD_BSCJ > 100"), false, 0},
                    FilterCase{QStringLiteral("FC_XM = '选手3'"), true, 1},
                    FilterCase{QStringLiteral("FD_BSCJ >= 12 AND FC_XM <> '选手1'"), true, 1},
                    FilterCase{std::nullopt, true, 4}, FilterCase{QString(), true, 4}));

TEST_F(ResultRows, AMalformedFilterRaises)
{
    load({1});
    // A malformed expression raises rather than returning false.
    EXPECT_THROW(com->bp_Data_cx(u"FD_BSCJ = = 1", &ds), kvl::DataSetError);
}

// The change mark.
struct MarkCase
{
    // mark is preset on the first row, flagBefore goes in by reference, flagAfter is what it
    // should hold afterwards, and editing is whether the dataset is left in Edit.
    QVariant mark;
    bool flagBefore;
    bool flagAfter;
    bool editing;
};

std::ostream &operator<<(std::ostream &os, const MarkCase &c)
{
    return os << c.mark.toString().toStdString() << "/" << c.flagBefore;
}

class MarkTest : public ResultRows, public testing::WithParamInterface<MarkCase>
{
protected:
    // The mark is written and posted, then the cursor returns to the first row, so FeildChanged
    // starts in Browse on row 0.
    void SetUp() override
    {
        load({1, 2});
        ds.first();
        ds.edit();
        ds.field(QStringLiteral("gridmark")).setValue(GetParam().mark);
        ds.post();
        ds.first();
    }
};

TEST_P(MarkTest, MarksARowOnlyOnce)
{
    bool flag = GetParam().flagBefore;
    // On a row whose mark is not 1, FeildChanged enters Edit, sets the mark to 1 and sets the flag
    // true; on a row already marked it stays in Browse and leaves the flag as it was.
    com->FeildChanged(&ds, flag);
    EXPECT_EQ(flag, GetParam().flagAfter);
    EXPECT_EQ(ds.state() == kvl::DataSet::State::Edit, GetParam().editing);
    EXPECT_EQ(ds.field(QStringLiteral("gridmark")).asInteger(), 1);
    // Moving on posts the pending mark; only row 0 may end up marked.
    ds.next(); // posts
    EXPECT_EQ(ds.valueAt(0, 2).toInt(), 1);
    EXPECT_EQ(ds.valueAt(1, 2).toInt(), 0);
}

// 0, null and 2 all count as unmarked; only exactly 1 counts as marked.
INSTANTIATE_TEST_SUITE_P(
    Marks, MarkTest,
    testing::Values(MarkCase{0, false, true, true}, MarkCase{0, true, true, true},
                    MarkCase{QVariant(), false, true, true}, MarkCase{2, false, true, true},
                    MarkCase{1, false, false, false}, MarkCase{1, true, true, false}));

// A row being appended stays in Insert rather than switching to Edit, and posting stores its mark
// of 1 in storage row 1.
TEST_F(ResultRows, MarkingARowBeingInsertedKeepsItInserting)
{
    load({1});
    ds.append();
    bool flag = false;
    com->FeildChanged(&ds, flag);
    EXPECT_TRUE(flag);
    EXPECT_EQ(ds.state(), kvl::DataSet::State::Insert);
    ds.post();
    EXPECT_EQ(ds.valueAt(1, 2).toInt(), 1);
}

TEST_F(ResultRows, MarkingWithoutAMarkColumnRaises)
{
    ds.setFields({{QStringLiteral("FD_BSCJ"), kvl::FieldType::Double}});
    ds.appendRowValues({1.0});
    bool flag = false;
    // The flag is left untouched when the mark column is missing.
    EXPECT_THROW(com->FeildChanged(&ds, flag), kvl::DataSetError);
    EXPECT_FALSE(flag);
}

// A grid bound to the rows, as a form shows them; the focus request must reach it.
class GridRows : public ResultRows
{
protected:
    // The grid shows name, value and place through the data source but has no column for gridmark;
    // showing it lets focus be checked.
    void SetUp() override
    {
        load({1, 2, 3});
        source.setDataSet(&ds);
        grid.setDataSource(&source);
        grid.addColumn(QStringLiteral("col_xm"), QStringLiteral("姓名"), QStringLiteral("FC_XM"));
        grid.addColumn(QStringLiteral("col_cj"), QStringLiteral("成绩"), QStringLiteral("FD_BSCJ"));
        grid.addColumn(QStringLiteral("col_mc"), QStringLiteral("名次"),
                       QStringLiteral("FN_BS_MC"));
        grid.show();
        ds.first();
    }
    QString focusedField() const
    {
        // Empty when no column has focus.
        return grid.focusedColumn() ? grid.focusedColumn()->fieldName() : QString();
    }

    kvl::DataSource source;
    kvl::GridView grid{QStringLiteral("cxGrid1DBTableView1")};
};

TEST_F(GridRows, AGridEditKeepsTheTypedValuesAndMarksTheRow)
{
    ds.edit();
    ds.field(QStringLiteral("FC_XM")).setAsString(QStringLiteral("改名"));
    // GridEditChanged posts the typed value before entering Edit again to set the mark, so
    // cancelling discards only the mark; the focus moves to the edited field's column.
    com->GridEditChanged(&ds, u"FC_XM");
    EXPECT_EQ(ds.state(), kvl::DataSet::State::Edit);
    EXPECT_EQ(ds.field(QStringLiteral("gridmark")).asInteger(), 1);
    ds.cancel(); // the typed name was posted before the mark
    EXPECT_EQ(ds.valueAt(0, 3).toString(), QStringLiteral("改名"));
    EXPECT_EQ(ds.valueAt(0, 2).toInt(), 0);
    EXPECT_EQ(focusedField(), QStringLiteral("FC_XM"));
}

TEST_F(GridRows, AGridEditOnAMarkedRowOnlyMovesTheFocus)
{
    ds.next();
    ds.edit();
    ds.field(QStringLiteral("gridmark")).setValue(1);
    ds.post();
    // On a row already marked, no edit starts; only the focused column changes, and the focused
    // record stays on row 1.
    com->GridEditChanged(&ds, u"FD_BSCJ");
    EXPECT_EQ(ds.state(), kvl::DataSet::State::Browse);
    EXPECT_EQ(focusedField(), QStringLiteral("FD_BSCJ"));
    EXPECT_EQ(grid.focusedRecord(), 1);
    com->GridEditChanged(&ds, u"FN_BS_MC");
    EXPECT_EQ(focusedField(), QStringLiteral("FN_BS_MC"));
    EXPECT_EQ(grid.focusedRecord(), 1);
}

TEST_F(GridRows, AFieldNoControlShowsIsMarkedWithoutAFocusMove)
{
    // This first call marks row 0 and focuses FC_XM; the post and move prepare the call on row 1.
    com->GridEditChanged(&ds, u"FC_XM");
    ASSERT_EQ(focusedField(), QStringLiteral("FC_XM"));
    ds.post();
    ds.next();
    // gridmark has no grid column, so the focus stays on FC_XM while row 1 is still marked.
    com->GridEditChanged(&ds, u"gridmark");
    EXPECT_EQ(focusedField(), QStringLiteral("FC_XM"));
    EXPECT_EQ(ds.field(QStringLiteral("gridmark")).asInteger(), 1);
}

TEST_F(GridRows, AGridEditOnAMissingFieldRaisesBeforeChangingAnything)
{
    // An unknown field raises before the state or the mark changes.
    EXPECT_THROW(com->GridEditChanged(&ds, u"FC_NONE"), kvl::DataSetError);
    EXPECT_EQ(ds.state(), kvl::DataSet::State::Browse);
    EXPECT_EQ(ds.valueAt(0, 2).toInt(), 0);
}

// Filling a combo box.
struct ComboCase
{
    const char *name;
    QStringList texts;
    // Kind 0 selects the first new item and kind 1 leaves none selected, giving -1.
    int kind;
    QStringList items;
    int current;
};

std::ostream &operator<<(std::ostream &os, const ComboCase &c)
{
    return os << c.name;
}

class ComboTest : public ComTest, public testing::WithParamInterface<ComboCase>
{
};

TEST_P(ComboTest, FillsTheItemsFromTheColumn)
{
    kvl::DataSet ds;
    ds.setFields({{QStringLiteral("FN_ID"), kvl::FieldType::Int64},
                  {QStringLiteral("FC_MC"), kvl::FieldType::Text}});
    // Ids count from 1 alongside the texts; only the text column feeds the combo.
    qint64 id = 0;
    for (const auto &text : GetParam().texts)
        ds.appendRowValues({++id, text});
    QComboBox combo;
    // The old items and selection show that AddComboBoxItem clears the combo first.
    combo.addItems({QStringLiteral("old 1"), QStringLiteral("old 2")});
    combo.setCurrentIndex(1);
    // The lowercase fc_mc still finds the field FC_MC.
    com->AddComboBoxItem(&combo, QStringLiteral("fc_mc"), &ds, GetParam().kind);
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    EXPECT_EQ(items, GetParam().items);
    EXPECT_EQ(combo.currentIndex(), GetParam().current);
    // The dataset is left at its end after all rows are read.
    EXPECT_TRUE(ds.eof());
}

// Ends are trimmed of spaces, tabs and CR LF, but inner blanks and the wide space U+3000 are kept,
// and a null text gives an empty item. An empty dataset leaves no items and no selection for both
// kinds.
INSTANTIATE_TEST_SUITE_P(
    Columns, ComboTest,
    testing::Values(
        ComboCase{
            "trimmed_first_selected",
            {QStringLiteral(" 男子组 "), QStringLiteral("\t女子组\r\n"), QStringLiteral("混合")},
            0,
            {QStringLiteral("男子组"), QStringLiteral("女子组"), QStringLiteral("混合")},
            0},
        ComboCase{"no_selection",
                  {QStringLiteral("a"), QStringLiteral("b")},
                  1,
                  {QStringLiteral("a"), QStringLiteral("b")},
                  -1},
        ComboCase{"inner_blanks_and_wide_space_kept",
                  {QStringLiteral("a b"), QStringLiteral("\u3000c\u3000"), QString()},
                  0,
                  {QStringLiteral("a b"), QStringLiteral("\u3000c\u3000"), QString()},
                  0},
        ComboCase{"empty_kind_0", {}, 0, {}, -1}, ComboCase{"empty_kind_1", {}, 1, {}, -1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ComTest, AComboBoxFromAMissingColumnRaisesAndKeepsItsItems)
{
    kvl::DataSet ds;
    ds.setFields({{QStringLiteral("FC_MC"), kvl::FieldType::Text}});
    QComboBox combo;
    combo.addItem(QStringLiteral("kept"));
    // The missing column raises before the old items are cleared.
    EXPECT_THROW(com->AddComboBoxItem(&combo, QStringLiteral("FC_NONE"), &ds, 0),
                 kvl::DataSetError);
    EXPECT_EQ(combo.count(), 1);
}

// Operations that write the object's buffer replace a text returned by MStrToStr; the
// others leave it alone.
struct BufferCase
{
    const char *name;
    std::function<void(kvl::ComIF *, kvl::DataSet *)> call;
    // When set, the text the returned pointer should show afterwards.
    std::optional<QString> after; // nullopt: the returned text is unchanged
};

std::ostream &operator<<(std::ostream &os, const BufferCase &c)
{
    return os << c.name;
}

class BufferTest : public ResultRows, public testing::WithParamInterface<BufferCase>
{
};

TEST_P(BufferTest, ReplacesTheReturnedTextOnlyWhenItWritesTheBuffer)
{
    kvl::ScriptedDialogs dialogs;
    load({1, 2});
    const QString setting = QStringLiteral("a setting long enough for every later text");
    // Scrambling with kind 2 and unscrambling with the same kind must give back the setting,
    // checked just below, so the pointer starts out showing a known text.
    const QString scrambled = str(com->StrToMStr(t(setting), 2));
    const char16_t *text = com->MStrToStr(t(scrambled), 2);
    ASSERT_EQ(str(text), setting);
    // Reading the same pointer after the call shows whether the call rewrote the object's buffer.
    GetParam().call(com.get(), &ds);
    EXPECT_EQ(str(text), GetParam().after.value_or(setting));
}

// The buffer is rewritten by DIS_Message with its text (empty for null), GridEditChanged with the
// field name, BSCJPX with a null name with the default FD_BSCJ, and StrToMStr and MStrToStr with
// their results; a blank text passes StrToMStr unchanged. The remaining calls leave the earlier
// text in place.
INSTANTIATE_TEST_SUITE_P(
    Operations, BufferTest,
    testing::Values(
        BufferCase{"DIS_Message", [](auto *c, auto *) { c->DIS_Message(u"提示文字"); },
                   QStringLiteral("提示文字")},
        BufferCase{"DIS_Message_null", [](auto *c, auto *) { c->DIS_Message(nullptr); }, QString()},
        BufferCase{"GridEditChanged", [](auto *c, auto *d) { c->GridEditChanged(d, u"FC_XM"); },
                   QStringLiteral("FC_XM")},
        BufferCase{"BSCJPX_default", [](auto *c, auto *d) { c->BSCJPX(d, 1, nullptr); },
                   QStringLiteral("FD_BSCJ")},
        BufferCase{"StrToMStr_blank", [](auto *c, auto *) { c->StrToMStr(u"  ", 1); },
                   QStringLiteral("  ")},
        BufferCase{"MStrToStr", [](auto *c, auto *) { c->MStrToStr(u"wCyJoQ==", 1); },
                   QStringLiteral("root")},
        BufferCase{"SetBSCJMC", [](auto *c, auto *d) { c->SetBSCJMC(d, 0, nullptr); },
                   std::nullopt},
        BufferCase{"GetSXsql1", [](auto *c, auto *) { c->GetSXsql1(33, u"kvl_xx", nullptr); },
                   std::nullopt},
        BufferCase{"GetMessage", [](auto *c, auto *) { c->GetMessage(2); }, std::nullopt},
        BufferCase{"Setstring", [](auto *c, auto *) { c->Setstring(u"x", 6); }, std::nullopt},
        BufferCase{"SCTS", [](auto *c, auto *) { c->SCTS(u"删除?"); }, std::nullopt},
        BufferCase{"ClearIndex", [](auto *c, auto *d) { c->ClearIndex(d); }, std::nullopt},
        BufferCase{"bp_Data_cx", [](auto *c, auto *d) { c->bp_Data_cx(u"FD_BSCJ = 1", d); },
                   std::nullopt},
        BufferCase{"BscjToInt1", [](auto *c, auto *) { c->BscjToInt1(u"1:30"); }, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

// A plug-in that hands over no object gets an error its handler can show.
struct NullCase
{
    const char *name;
    // Each call hands over a null dataset or a null combo box.
    std::function<void(kvl::ComIF *)> call;
};

std::ostream &operator<<(std::ostream &os, const NullCase &c)
{
    return os << c.name;
}

class NullObjectTest : public ComTest, public testing::WithParamInterface<NullCase>
{
};

TEST_P(NullObjectTest, RaisesTheDatasetError)
{
    // Every operation must raise DataSetError on a null object.
    EXPECT_THROW(GetParam().call(com.get()), kvl::DataSetError);
}

// An empty filter text does not skip the check on the missing dataset; AddComboBoxItem checks both
// the dataset and the combo box.
INSTANTIATE_TEST_SUITE_P(
    Operations, NullObjectTest,
    testing::Values(NullCase{"bp_Data_cx", [](auto *c) { c->bp_Data_cx(u"", nullptr); }},
                    NullCase{"ClearIndex", [](auto *c) { c->ClearIndex(nullptr); }},
                    NullCase{"BSCJPX", [](auto *c) { c->BSCJPX(nullptr, 1, nullptr); }},
                    NullCase{"SetBSCJMC", [](auto *c) { c->SetBSCJMC(nullptr, 0, nullptr); }},
                    NullCase{"FeildChanged",
                             [](auto *c) {
                                 bool flag = false;
                                 c->FeildChanged(nullptr, flag);
                             }},
                    NullCase{"GridEditChanged",
                             [](auto *c) { c->GridEditChanged(nullptr, u"FC_XM"); }},
                    NullCase{"AddComboBoxItem_dataset",
                             [](auto *c) {
                                 QComboBox combo;
                                 c->AddComboBoxItem(&combo, QStringLiteral("FC_MC"), nullptr, 0);
                             }},
                    NullCase{"AddComboBoxItem_combo",
                             [](auto *c) {
                                 kvl::DataSet ds;
                                 ds.setFields({{QStringLiteral("FC_MC"), kvl::FieldType::Text}});
                                 c->AddComboBoxItem(nullptr, QStringLiteral("FC_MC"), &ds, 0);
                             }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
