#include "sampledata.h"

#include <gtest/gtest.h>

using kvl::DataSet;
using kvl::DataSetError;
using kvl::FieldType;
using kvltest::fillSample;
using kvltest::visibleIds;

namespace {

struct IndexCase
{
    const char *fields;
    const char *desc;
    std::vector<qint64> ids;
};

class DataSetIndex : public ::testing::TestWithParam<IndexCase>
{
};

TEST_P(DataSetIndex, OrdersTheRowsStably)
{
    DataSet ds;
    fillSample(ds);
    ds.addIndex("Index1", QString::fromLatin1(GetParam().fields),
                QString::fromLatin1(GetParam().desc));
    ds.setIndexName("Index1");
    EXPECT_EQ(ds.indexName(), "Index1");
    EXPECT_EQ(visibleIds(ds), GetParam().ids);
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

TEST(DataSetIndex, EqualKeysKeepStorageOrderOnManyRows)
{
    DataSet ds;
    ds.setFields({{"K", FieldType::Int64}, {"SEQ", FieldType::Int64}});
    for (int i = 0; i < 5000; ++i)
        ds.appendRowValues({(i * 7919) % 13, i});
    for (const char *desc : {"", "K"}) {
        ds.clearIndexDefs();
        ds.addIndex("ByK", "K", QString::fromLatin1(desc));
        ds.setIndexName("ByK");
        const bool descending = *desc != 0;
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
    ds.setIndexName("b");
    EXPECT_EQ(ds.indexName(), "B");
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
    for (qsizetype row = 0; row < ds.rowCountAll(); ++row)
        places.push_back(ds.valueAt(row, 1).toLongLong());
    EXPECT_EQ(places, (std::vector<qint64>{3, 1, 6, 4, 2, 5}));
}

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
