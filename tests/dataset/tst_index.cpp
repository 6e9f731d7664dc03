/*
 * Checks how a DataSet orders its visible rows under an index, either a named one from addIndex
 * and setIndexName or an unnamed ascending one from setIndexFieldNames. Each test builds a dataset
 * and sets an index, sometimes with a filter. It then reads the visible FN_ID or SEQ values in
 * view order and compares them with hand-worked orders, or with a fresh re-sort made by setting
 * the same index name again. Rows with equal keys must stay in storage order in both directions,
 * and null keys sort lowest. A posted edit must move its row to where a full sort would put it.
 */
#include "sampledata.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <tuple>

using kvl::DataSet;
using kvl::DataSetError;
using kvl::FieldType;
using kvltest::fillSample;
using kvltest::visibleIds;

namespace {

// One index definition for the suite below: the semicolon-separated key fields, the fields among
// them to take descending, and the FN_ID order expected while the index is active.
struct IndexCase
{
    const char *fields;
    const char *desc;
    std::vector<qint64> ids;
};

class DataSetIndex : public ::testing::TestWithParam<IndexCase>
{
};

// Worked example for ascending FD_BSCJ: the null of id 4 comes first, then the two 10s as 2 and 6
// in storage order, the two 12.5s as 1 and 3, and 15.25 as 5. Descending also keeps equal keys in
// storage order (5, 1, 3, 2, 6, 4). The lower-case field spelling and the padded " FD_BSCJ ; "
// give the same orders as their plain forms.
TEST_P(DataSetIndex, OrdersTheRowsStably)
{
    DataSet ds;
    fillSample(ds);
    // The desc list reverses only the key fields it names. With "FN_FLAG;FD_BSCJ" and desc
    // "FN_FLAG", the true flags 1, 3, 5 come first, and each flag group is still ascending on
    // FD_BSCJ.
    ds.addIndex("Index1", QString::fromLatin1(GetParam().fields),
                QString::fromLatin1(GetParam().desc));
    ds.setIndexName("Index1");
    EXPECT_EQ(ds.indexName(), "Index1");
    EXPECT_EQ(visibleIds(ds), GetParam().ids);
    // An empty index name drops the index, so the view falls back to storage order.
    ds.setIndexName(QString());
    EXPECT_EQ(visibleIds(ds), (std::vector<qint64>{1, 2, 3, 4, 5, 6}));
}

// Results: 1:12.5 2:10 3:12.5 4:null 5:15.25 6:10. Null sorts lowest.
INSTANTIATE_TEST_SUITE_P(
    Keys, DataSetIndex,
    ::testing::Values(IndexCase{"FD_BSCJ", "", {4, 2, 6, 1, 3, 5}},
                      IndexCase{"FD_BSCJ", "FD_BSCJ", {5, 1, 3, 2, 6, 4}},
                      IndexCase{"fd_bscj", "FD_BSCJ", {5, 1, 3, 2, 6, 4}},
                      IndexCase{"FN_FLAG", "", {2, 4, 6, 1, 3, 5}},
                      IndexCase{"FN_FLAG;FD_BSCJ", "", {4, 2, 6, 1, 3, 5}},
                      IndexCase{"FN_FLAG;FD_BSCJ", "FD_BSCJ", {2, 6, 4, 5, 1, 3}},
                      IndexCase{"FN_FLAG;FD_BSCJ", "FN_FLAG", {1, 3, 5, 4, 2, 6}},
                      IndexCase{"FD_BSCJ;FN_ID", "FN_ID", {4, 6, 2, 3, 1, 5}},
                      IndexCase{"FC_NAME", "", {4, 2, 6, 3, 1, 5}},
                      IndexCase{"FC_NAME", "FC_NAME", {5, 1, 3, 6, 2, 4}},
                      IndexCase{"FD_CSRQ", "FD_CSRQ", {5, 2, 1, 3, 4, 6}},
                      IndexCase{" FD_BSCJ ; ", "", {4, 2, 6, 1, 3, 5}}));

// The keys (i * 7919) % 13 cover 0 to 12 over 5000 rows, each key hundreds of times. The walk
// checks that SEQ, the storage position, rises within every run of equal keys, both ascending and
// descending.
TEST(DataSetIndex, EqualKeysKeepStorageOrderOnManyRows)
{
    DataSet ds;
    ds.setFields({{"K", FieldType::Int64}, {"SEQ", FieldType::Int64}});
    for (int i = 0; i < 5000; ++i)
        ds.appendRowValues({(i * 7919) % 13, i});
    for (const char *desc : {"", "K"}) {
        // Removes the previous pass's ByK so the name can be added again; adding an existing name
        // raises, as MisuseRaises shows.
        ds.clearIndexDefs();
        ds.addIndex("ByK", "K", QString::fromLatin1(desc));
        ds.setIndexName("ByK");
        const bool descending = *desc != 0;
        // The starting values lie outside 0..12, so the first row always counts as a key change:
        // 100 is above every key for the descending walk, and -1 is below every key for the
        // ascending one.
        qint64 prevK = descending ? 100 : -1;
        qint64 prevSeq = -1;
        for (ds.first(); !ds.eof(); ds.next()) {
            const qint64 k = ds.field("K").asInt64();
            const qint64 seq = ds.field("SEQ").asInt64();
            if (k == prevK)
                ASSERT_GT(seq, prevSeq) << "equal keys out of storage order";
            else
                ASSERT_TRUE(descending ? k < prevK : k > prevK);
            prevK = k;
            prevSeq = seq;
        }
    }
}

// setIndexFieldNames sorts ascending on the listed fields without defining a named index, so
// indexName stays empty. FD_BSCJ ties are then broken by FN_ID: 2 before 6, and 1 before 3.
TEST(DataSetIndex, IndexFieldNamesSortAscending)
{
    DataSet ds;
    fillSample(ds);
    ds.setIndexFieldNames("FD_BSCJ;FN_ID");
    EXPECT_EQ(ds.indexFieldNames(), "FD_BSCJ;FN_ID");
    EXPECT_EQ(ds.indexName(), QString());
    EXPECT_EQ(visibleIds(ds), (std::vector<qint64>{4, 2, 6, 1, 3, 5}));
    ds.setIndexFieldNames(QString());
    EXPECT_EQ(visibleIds(ds), (std::vector<qint64>{1, 2, 3, 4, 5, 6}));
}

// Id 5 holds the largest FD_BSCJ, 15.25, so the descending index puts it first. The cursor follows
// the row rather than the position, and recNo becomes 1.
TEST(DataSetIndex, CurrentRowStaysWhenTheOrderChanges)
{
    DataSet ds;
    fillSample(ds);
    ds.locate("FN_ID", 5);
    ds.addIndex("Desc", "FD_BSCJ", "FD_BSCJ");
    ds.setIndexName("Desc");
    EXPECT_EQ(ds.field("FN_ID").asInt64(), 5);
    EXPECT_EQ(ds.recNo(), 1);
}

TEST(DataSetIndex, ClearingDefinitionsReturnsToStorageOrder)
{
    DataSet ds;
    fillSample(ds);
    ds.addIndex("A", "FC_NAME");
    ds.addIndex("B", "FD_BSCJ");
    EXPECT_EQ(ds.indexNames(), (QStringList{"A", "B"}));
    // Index names match without regard to case, and indexName reports the spelling given to
    // addIndex.
    ds.setIndexName("b");
    EXPECT_EQ(ds.indexName(), "B");
    // Deleting an index other than the current one leaves the current ordering in place.
    ds.deleteIndex("A");
    EXPECT_EQ(ds.indexName(), "B");
    ds.clearIndexDefs();
    EXPECT_TRUE(ds.indexNames().isEmpty());
    EXPECT_EQ(ds.indexName(), QString());
    EXPECT_EQ(visibleIds(ds), (std::vector<qint64>{1, 2, 3, 4, 5, 6}));
}

TEST(DataSetIndex, DeletingTheCurrentIndexReturnsToStorageOrder)
{
    DataSet ds;
    fillSample(ds);
    ds.addIndex("A", "FC_NAME");
    ds.setIndexName("A");
    ds.deleteIndex("a");
    EXPECT_EQ(ds.indexName(), QString());
    EXPECT_EQ(visibleIds(ds), (std::vector<qint64>{1, 2, 3, 4, 5, 6}));
}

// Each rejected call raises DataSetError: a name that differs only in case from an existing one,
// an empty name, a field list with no field left after trimming, and an unknown name to set or
// delete. None of them changes the defined names.
TEST(DataSetIndex, MisuseRaises)
{
    DataSet ds;
    fillSample(ds);
    ds.addIndex("A", "FC_NAME");
    EXPECT_THROW(ds.addIndex("a", "FN_ID"), DataSetError);
    EXPECT_THROW(ds.addIndex("", "FN_ID"), DataSetError);
    EXPECT_THROW(ds.addIndex("C", " ; "), DataSetError);
    EXPECT_THROW(ds.setIndexName("Nope"), DataSetError);
    EXPECT_THROW(ds.deleteIndex("Nope"), DataSetError);
    EXPECT_EQ(ds.indexNames(), (QStringList{"A"}));
}

// Descending on FD_BSCJ, id 2 starts at 10 near the end. Posting 20 makes it the highest, and the
// cursor moves with it to recNo 1. The appended id 7 at 11.0 lands between the 12.5s (1, 3) and
// the 10 of id 6.
TEST(DataSetIndex, EditedRowMovesToItsPlace)
{
    DataSet ds;
    fillSample(ds);
    ds.addIndex("Index1", "FD_BSCJ", "FD_BSCJ");
    ds.setIndexName("Index1");
    ds.locate("FN_ID", 2);
    ds.edit();
    ds.field("FD_BSCJ").setValue(20.0);
    ds.post();
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(ds.field("FN_ID").asInt64(), 2);
    ds.append();
    ds.field("FN_ID").setValue(7);
    ds.field("FD_BSCJ").setValue(11.0);
    ds.post();
    EXPECT_EQ(visibleIds(ds), (std::vector<qint64>{2, 5, 1, 3, 7, 6, 4}));
}

// The values 12, 10, 15, 12, 10, 12 sort as storage rows 1, 4, 0, 3, 5, 2, which get places 1 to
// 6. Read back in storage order, that is 3, 1, 6, 4, 2, 5. next() is called on an edited row
// without post(), and the places read back show that each edit is kept. FN_BS_MC is not part of
// the key, so no row moves during the walk.
TEST(DataSetIndex, RankingWalkKeepsTheOrder)
{
    // Places written in index order while walking, as the ranking helper does.
    DataSet ds;
    ds.setFields({{"FD_BSCJ", FieldType::Double}, {"FN_BS_MC", FieldType::Int64}});
    for (double v : {12.0, 10.0, 15.0, 12.0, 10.0, 12.0})
        ds.appendRowValues({v});
    ds.addIndex("Index1", "FD_BSCJ");
    ds.setIndexName("Index1");
    int place = 0;
    for (ds.first(); !ds.eof(); ds.next()) {
        ds.edit();
        ds.field("FN_BS_MC").setValue(++place);
    }
    std::vector<qint64> places;
    // valueAt reads by storage row and ignores the index; column 1 is FN_BS_MC.
    for (qsizetype row = 0; row < ds.rowCountAll(); ++row)
        places.push_back(ds.valueAt(row, 1).toLongLong());
    EXPECT_EQ(places, (std::vector<qint64>{3, 1, 6, 4, 2, 5}));
}

// Under the filter FD_BSCJ < 15, the 15.25 of id 5 and the null of id 4 drop out, leaving 1, 3, 2,
// 6 descending. A row added by appendRowValues is filtered and placed by the index at once: its
// 11.0 lands between the 12.5s and the 10s.
TEST(DataSetIndex, FilterAndIndexTogether)
{
    DataSet ds;
    fillSample(ds);
    ds.addIndex("Index1", "FD_BSCJ", "FD_BSCJ");
    ds.setIndexName("Index1");
    ds.setFilter("FD_BSCJ < 15");
    ds.setFiltered(true);
    EXPECT_EQ(visibleIds(ds), (std::vector<qint64>{1, 3, 2, 6}));
    ds.appendRowValues({8, "new", 11.0});
    EXPECT_EQ(visibleIds(ds), (std::vector<qint64>{1, 3, 8, 2, 6}));
}

} // namespace

namespace {

// A post under an active index: the row keeps its place while its key allows, else moves to
// where a full sort would put it (equal keys by storage order); the filter is asked again.
struct PostCase
{
    const char *label;
    // When true, FD_BSCJ is a descending key of the index.
    bool descending;
    const char *filter; // empty: no filter
    qint64 id;          // the row edited
    const char *field;
    // The value written to field; an invalid QVariant clears it to null.
    QVariant value;
    std::vector<qint64> before; // view order before the post
    // The view order after the post; the edited id is missing from it when the filter drops the
    // row.
    std::vector<qint64> after;
    int recNo; // where the cursor is after the post
};

// Results: 1:12.5 2:10 3:12.5 4:null 5:15.25 6:10; flags true for 1, 3, 5.
const PostCase postCases[] = {
    {"other_field", false, "", 1, "FC_NAME", "X", {4, 2, 6, 1, 3, 5}, {4, 2, 6, 1, 3, 5}, 4},
    {"same_key", false, "", 1, "FD_BSCJ", 12.5, {4, 2, 6, 1, 3, 5}, {4, 2, 6, 1, 3, 5}, 4},
    {"key_within_neighbours",
     false,
     "",
     1,
     "FD_BSCJ",
     11.0,
     {4, 2, 6, 1, 3, 5},
     {4, 2, 6, 1, 3, 5},
     4},
    {"up", false, "", 3, "FD_BSCJ", 5.0, {4, 2, 6, 1, 3, 5}, {4, 3, 2, 6, 1, 5}, 2},
    {"down", false, "", 2, "FD_BSCJ", 14.0, {4, 2, 6, 1, 3, 5}, {4, 6, 1, 3, 2, 5}, 5},
    {"to_end", false, "", 4, "FD_BSCJ", 99.0, {4, 2, 6, 1, 3, 5}, {2, 6, 1, 3, 5, 4}, 6},
    {"to_null_by_storage",
     false,
     "",
     5,
     "FD_BSCJ",
     QVariant(),
     {4, 2, 6, 1, 3, 5},
     {4, 5, 2, 6, 1, 3},
     2},
    {"equal_up_by_storage",
     false,
     "",
     3,
     "FD_BSCJ",
     10.0,
     {4, 2, 6, 1, 3, 5},
     {4, 2, 3, 6, 1, 5},
     3},
    {"equal_down_by_storage",
     false,
     "",
     6,
     "FD_BSCJ",
     12.5,
     {4, 2, 6, 1, 3, 5},
     {4, 2, 1, 3, 6, 5},
     5},
    {"equal_first_of_run",
     false,
     "",
     1,
     "FD_BSCJ",
     10.0,
     {4, 2, 6, 1, 3, 5},
     {4, 1, 2, 6, 3, 5},
     2},
    {"desc_up", true, "", 2, "FD_BSCJ", 13.0, {5, 1, 3, 2, 6, 4}, {5, 2, 1, 3, 6, 4}, 2},
    {"desc_equal_by_storage",
     true,
     "",
     6,
     "FD_BSCJ",
     15.25,
     {5, 1, 3, 2, 6, 4},
     {5, 6, 1, 3, 2, 4},
     2},
    {"desc_to_end", true, "", 5, "FD_BSCJ", 1.0, {5, 1, 3, 2, 6, 4}, {1, 3, 2, 6, 5, 4}, 5},
    {"filter_stays", false, "FD_BSCJ < 14", 1, "FD_BSCJ", 11.0, {2, 6, 1, 3}, {2, 6, 1, 3}, 3},
    {"filter_up", false, "FD_BSCJ < 14", 3, "FD_BSCJ", 9.0, {2, 6, 1, 3}, {3, 2, 6, 1}, 1},
    {"filter_leaves_by_key", false, "FD_BSCJ < 14", 2, "FD_BSCJ", 20.0, {2, 6, 1, 3}, {6, 1, 3}, 1},
    {"filter_leaves_by_other_field",
     false,
     "FN_FLAG = TRUE",
     3,
     "FN_FLAG",
     false,
     {1, 3, 5},
     {1, 5},
     2},
};

// gtest prints a case by its label alone in failure messages and test listings.
void PrintTo(const PostCase &c, std::ostream *os)
{
    *os << c.label;
}

using PostParam = std::tuple<PostCase, bool, bool>; // case, change log on, move signals watched

class DataSetPostUnderIndex : public ::testing::TestWithParam<PostParam>
{
};

// Worked case equal_up_by_storage: id 3 goes from 12.5 to 10 and joins 2 and 6. Storage order puts
// it between them, giving 4, 2, 3, 6, 1, 5 with the cursor at 3. In filter_leaves_by_key, id 2
// fails the filter after the post, so recNo 1 now shows id 6, the row that followed it.
TEST_P(DataSetPostUnderIndex, RowTakesItsPlace)
{
    // Each case runs four times: with and without a change log, and with and without a listener on
    // rowRemoved.
    const auto &[c, logOn, watched] = GetParam();
    DataSet ds;
    fillSample(ds);
    ds.setLogChanges(logOn);
    ds.addIndex("Index1", "FD_BSCJ", c.descending ? "FD_BSCJ" : "");
    ds.setIndexName("Index1");
    if (*c.filter) {
        ds.setFilter(QString::fromLatin1(c.filter));
        ds.setFiltered(true);
    }
    // A listener on the move signals needs the in-between view state, which takes another path.
    std::unique_ptr<QSignalSpy> spy;
    // Only the connection matters here; the spy's count is never read.
    if (watched)
        spy = std::make_unique<QSignalSpy>(&ds, &DataSet::rowRemoved);
    ASSERT_EQ(visibleIds(ds), c.before);
    ASSERT_TRUE(ds.locate("FN_ID", c.id));
    ds.edit();
    ds.field(QString::fromLatin1(c.field)).setValue(c.value);
    ds.post();
    EXPECT_EQ(ds.recNo(), c.recNo);
    // When the post drops the row from the view, the cursor rests on another row, so the id is
    // checked only while the row is still visible.
    if (std::find(c.after.begin(), c.after.end(), c.id) != c.after.end()) {
        EXPECT_EQ(ds.field("FN_ID").asInt64(), c.id);
    }
    // Each post adds one logged change when logging is on, and none when it is off.
    EXPECT_EQ(ds.changeCount(), logOn ? 1 : 0);
    EXPECT_EQ(visibleIds(ds), c.after);
    // The order kept while posting is the one a fresh sort gives.
    ds.setIndexName("Index1");
    EXPECT_EQ(visibleIds(ds), c.after);
    // cancelUpdates undoes the logged edit, so the row returns to its old key and place. Under a
    // filter, a row that left the view comes back.
    if (logOn) {
        ds.cancelUpdates();
        EXPECT_EQ(visibleIds(ds), c.before);
        EXPECT_EQ(ds.changeCount(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DataSetPostUnderIndex,
                         ::testing::Combine(::testing::ValuesIn(postCases), ::testing::Bool(),
                                            ::testing::Bool()),
                         [](const auto &info) {
                             // Test names join the label, the log state and the watch state, for
                             // example up_logged_watched.
                             return std::string(std::get<0>(info.param).label) +
                                    (std::get<1>(info.param) ? "_logged" : "_unlogged") +
                                    (std::get<2>(info.param) ? "_watched" : "");
                         });

// Many posts on many equal keys, with and without a filter, against a full sort each time.
struct RandomPostCase
{
    const char *label;
    const char *filter;
    bool descending;
    bool logOn;
};

void PrintTo(const RandomPostCase &c, std::ostream *os)
{
    *os << c.label;
}

class DataSetRandomPosts : public ::testing::TestWithParam<RandomPostCase>
{
};

// The fixed seed makes the run repeatable. Keys 0 to 9 over 400 rows give forty rows per key on
// average, so most moves land inside a run of equal keys, where only storage order decides the
// place.
TEST_P(DataSetRandomPosts, KeepTheOrderAFullSortGives)
{
    const RandomPostCase &c = GetParam();
    DataSet ds;
    ds.setFields({{"K", FieldType::Int64}, {"SEQ", FieldType::Int64}, {"V", FieldType::Int64}});
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> key(0, 9);
    for (int i = 0; i < 400; ++i)
        ds.appendRowValues({key(rng), i, 0});
    ds.setLogChanges(c.logOn);
    ds.addIndex("ByK", "K", c.descending ? "K" : "");
    ds.setIndexName("ByK");
    if (*c.filter) {
        ds.setFilter(QString::fromLatin1(c.filter));
        ds.setFiltered(true);
    }
    // Reads SEQ, column 1, of each visible row in view order.
    const auto order = [&ds] {
        std::vector<qint64> seqs;
        for (int i = 0; i < ds.recordCount(); ++i)
            seqs.push_back(ds.visibleValue(i, 1).toLongLong());
        return seqs;
    };
    std::uniform_int_distribution<int> what(0, 3);
    // A filtered run can empty the view, which ends the loop early.
    for (int step = 0; step < 300 && !ds.isEmpty(); ++step) {
        // recNo is 1-based, so the random pick is mapped to 1..recordCount.
        ds.setRecNo(int(rng() % unsigned(ds.recordCount())) + 1);
        const qint64 seq = ds.field("SEQ").asInt64();
        ds.edit();
        // One edit in four writes V, which is not a key; the others write a new random K.
        if (what(rng) == 0)
            ds.field("V").setValue(step); // not a key: stays
        else
            ds.field("K").setValue(key(rng));
        ds.post();
        const std::vector<qint64> kept = order();
        const int at = ds.recNo();
        // A different SEQ means the cursor now sits on another row because the edited row left the
        // filter; that row must then be absent from the view.
        if (ds.field("SEQ").asInt64() != seq) { // it left the filter
            ASSERT_EQ(std::find(kept.begin(), kept.end(), seq), kept.end());
        }
        // Setting the same index again re-sorts from scratch, and that order must equal the one
        // the posts kept.
        ds.setIndexName("ByK");
        ASSERT_EQ(kept, order()) << "after step " << step;
        ds.setRecNo(at);
    }
    // A logged run must record some changes, and an unlogged run none.
    EXPECT_EQ(ds.changeCount() > 0, c.logOn);
}

INSTANTIATE_TEST_SUITE_P(Cases, DataSetRandomPosts,
                         ::testing::Values(RandomPostCase{"plain", "", false, true},
                                           RandomPostCase{"plain_unlogged", "", false, false},
                                           RandomPostCase{"descending", "", true, true},
                                           RandomPostCase{"filtered", "K < 6", false, false},
                                           RandomPostCase{"filtered_desc", "K >= 3", true, true}),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace

namespace {

// A numeric index over many rows (the fast path for one numeric key) against a stable sort
// of the same values; equal values, including -0 and +0, keep their storage order.
struct NumericSortCase
{
    const char *label;
    FieldType type;
    std::vector<double> pool; // values drawn at random; NaN stands for null
};

void PrintTo(const NumericSortCase &c, std::ostream *os)
{
    *os << c.label;
}

class DataSetNumericSort : public ::testing::TestWithParam<std::tuple<NumericSortCase, bool>>
{
};

// 3000 rows drawn from a small pool give long runs of equal values. The expected order comes from
// std::stable_sort over the same values, with the storage position as SEQ.
TEST_P(DataSetNumericSort, MatchesAStableSort)
{
    const auto &[c, descending] = GetParam();
    DataSet ds;
    ds.setFields({{"K", c.type}, {"SEQ", FieldType::Int64}});
    std::mt19937 rng(11);
    std::uniform_int_distribution<size_t> pick(0, c.pool.size() - 1);
    struct Row
    {
        std::optional<double> value;
        qint64 seq;
    };
    std::vector<Row> rows;
    for (qint64 i = 0; i < 3000; ++i) {
        const double v = c.pool[pick(rng)];
        // A NaN from the pool marks a null row. It is stored as an invalid QVariant in the dataset
        // and as an empty optional in the reference rows.
        const bool null = std::isnan(v);
        QVariant value;
        if (!null)
            value = c.type == FieldType::Int64 ? QVariant(qlonglong(v)) : QVariant(v);
        ds.appendRowValues({value, i});
        rows.push_back({null ? std::nullopt : std::optional<double>(v), i});
    }
    ds.addIndex("ByK", "K", descending ? "K" : "");
    ds.setIndexName("ByK");
    // Null lowest; the comparison treats -0 and +0 as equal.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
        // Ascending puts a null before any value, and descending puts every value before a null.
        // Two nulls compare equal and keep storage order.
        if (!a.value || !b.value)
            return descending ? (a.value && !b.value) : (!a.value && b.value);
        // Comparing with < alone leaves -0.0 and 0.0 equal, so stable_sort keeps them in storage
        // order, as the index must.
        return descending ? *b.value < *a.value : *a.value < *b.value;
    });
    std::vector<qint64> expected;
    for (const Row &r : rows)
        expected.push_back(r.seq);
    std::vector<qint64> seen;
    for (int i = 0; i < ds.recordCount(); ++i)
        seen.push_back(ds.visibleValue(i, 1).toLongLong());
    EXPECT_EQ(seen, expected);
}

// A quiet NaN marks a null entry in a pool.
const double nan = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, DataSetNumericSort,
    ::testing::Combine(
        ::testing::Values(
            NumericSortCase{"close_times", FieldType::Double, {10.01, 10.02, 10.5, 12.99, 16.0}},
            NumericSortCase{"signs_and_zeros",
                            FieldType::Double,
                            {-1e300, -2.5, -0.0, 0.0, 1e-310, 3.25, 1e300, -1e-310}},
            NumericSortCase{"with_nulls", FieldType::Double, {nan, -99.0, 1.5, 2.5, nan}},
            NumericSortCase{"integers",
                            FieldType::Int64,
                            {-9.0e18, -1.0, 0.0, 1.0, 4096.0, 9.0e18, 2047.0, 2048.0}},
            NumericSortCase{"integers_with_nulls", FieldType::Int64, {nan, 5.0, -5.0, 0.0}},
            NumericSortCase{"decimal", FieldType::Decimal, {0.1, 0.2, 0.3, -0.1}}),
        ::testing::Bool()),
    [](const auto &info) {
        // Produces names such as close_times_asc or decimal_desc.
        return std::string(std::get<0>(info.param).label) +
               (std::get<1>(info.param) ? "_desc" : "_asc");
    });

} // namespace
