/*
 * Compares the grid view over a dataset with a plain QTableView over a QStandardItemModel on the
 * same generated rows: binding and painting, three-column grouping against a three-key sort, and
 * scrolling page by page. Both sides render into one offscreen image through paint, and main
 * forces the offscreen platform so no window opens. The rows are generated once and shared, so
 * every benchmark sees identical data.
 */
#include "dataset.h"
#include "datasource.h"
#include "gridview.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>

#include <memory>
#include <random>

namespace {

constexpr int kRows = 50000;
// Used both as the view size and as the size of the image that paint draws into.
const QSize kViewSize(1000, 700);

struct Column
{
    const char *field;
    const char *caption;
    kvl::FieldType type;
};

// The order must match the order of values in each row from rows(). The eighth value, i % 50, is
// the only Int64 column.
const Column kColumns[] = {{"FC_CSJB_NAME", "级别", kvl::FieldType::Text},
                           {"FC_CSDW_NAME", "单位", kvl::FieldType::Text},
                           {"FC_XB", "性别", kvl::FieldType::Text},
                           {"FC_YDY_ID", "比赛号", kvl::FieldType::Text},
                           {"FC_YDY_XM", "姓名", kvl::FieldType::Text},
                           {"FC_CSXM_NAME", "参赛项目", kvl::FieldType::Text},
                           {"FC_BMCJ", "报名成绩", kvl::FieldType::Text},
                           {"FN_SFZZ", "种子排名", kvl::FieldType::Int64}};
constexpr int kColumnCount = int(std::size(kColumns));

// Athlete registrations as a big meet has them: 6 levels, 60 units, both sexes.
const QList<QVariantList> &rows()
{
    // The fixed seed gives every run the same rows. The static is built on the first call, so
    // benchmarks call rows() before their loop to keep generation out of the timing.
    static const QList<QVariantList> data = [] {
        std::mt19937 gen(5050);
        std::uniform_int_distribution<int> level(1, 6), unit(1, 60), sex(0, 1), event(1, 30),
            result(1000, 1600);
        const QString surnames = QStringLiteral("张李王赵孙周吴郑冯陈");
        QList<QVariantList> out;
        out.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            // Bib numbers are i + 1 padded to five digits (row 0 gets 00001). Result values
            // divided by 100 give texts from 10.00 to 16.00.
            out.append({QStringLiteral("第%1组").arg(level(gen)),
                        QStringLiteral("单位%1").arg(unit(gen), 2, 10, QChar(u'0')),
                        sex(gen) ? QStringLiteral("男") : QStringLiteral("女"),
                        QStringLiteral("%1").arg(i + 1, 5, 10, QChar(u'0')),
                        surnames.at(i % surnames.size()) + QStringLiteral("某%1").arg(i % 997),
                        QStringLiteral("项目%1").arg(event(gen)),
                        QString::number(result(gen) / 100.0, 'f', 2), i % 50});
        }
        return out;
    }();
    return data;
}

std::unique_ptr<kvl::DataSet> makeDataSet()
{
    auto ds = std::make_unique<kvl::DataSet>();
    QList<kvl::FieldDef> fields;
    for (const Column &c : kColumns)
        fields.append({QString::fromUtf8(c.field), c.type});
    ds->setFields(fields);
    ds->reserve(kRows);
    for (const QVariantList &r : rows())
        ds->appendRowValues(r);
    // Leaves the dataset on its first row, the position a freshly bound grid starts from.
    ds->first();
    return ds;
}

std::unique_ptr<QStandardItemModel> makeItemModel()
{
    // Created at full size, so setItem fills existing cells. The model takes ownership of each
    // item.
    auto model = std::make_unique<QStandardItemModel>(kRows, kColumnCount);
    for (int c = 0; c < kColumnCount; ++c)
        model->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(kColumns[c].caption));
    int r = 0;
    for (const QVariantList &row : rows()) {
        for (int c = 0; c < kColumnCount; ++c) {
            auto *item = new QStandardItem;
            item->setData(row.at(c), Qt::DisplayRole);
            model->setItem(r, c, item);
        }
        ++r;
    }
    return model;
}

void addColumns(kvl::GridView &view)
{
    for (const Column &c : kColumns)
        view.addColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.caption),
                       QString::fromUtf8(c.field));
}

void paint(QWidget &w)
{
    // One static image is reused by every call. The painter finishes when it goes out of scope at
    // the end of the call.
    static QImage image(kViewSize, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    w.render(&p);
}

void scrollThrough(QTableView &view, benchmark::State &state)
{
    QScrollBar *bar = view.verticalScrollBar();
    int pages = 0;
    // Steps one page at a time up to and including the maximum, so a view that does not scroll
    // still paints one page.
    for (int v = 0; v <= bar->maximum(); v += bar->pageStep()) {
        bar->setValue(v);
        paint(view);
        ++pages;
    }
    state.counters["pages"] = pages;
    // Inverting an iteration-invariant rate reports elapsed time divided by the pages painted
    // across all iterations.
    state.counters["ms_per_page"] = benchmark::Counter(
        pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// From rows in memory to a painted grid: bind the dataset and paint.
void BM_GridBindPaint(benchmark::State &state)
{
    // The dataset is built outside the loop, so only creating the source and view, binding and the
    // first paint are timed.
    auto ds = makeDataSet();
    for (auto _ : state) {
        kvl::DataSource source;
        kvl::GridView view(QStringLiteral("bench_View"));
        addColumns(view);
        view.resize(kViewSize);
        source.setDataSet(ds.get());
        view.setDataSource(&source);
        paint(view);
    }
}

// The plain way to the same picture: fill an item model with the rows, set it, paint.
void BM_PlainBindPaint(benchmark::State &state)
{
    rows();
    for (auto _ : state) {
        auto model = makeItemModel();
        QTableView view;
        view.resize(kViewSize);
        view.setModel(model.get());
        paint(view);
    }
}

// The same with the item model already filled: only setting it and painting are timed.
void BM_PlainSetModelPaint(benchmark::State &state)
{
    // Filled once, so each iteration times only the new view, setModel and the paint.
    auto model = makeItemModel();
    for (auto _ : state) {
        QTableView view;
        view.resize(kViewSize);
        view.setModel(model.get());
        paint(view);
    }
}

void BM_GridGroupThree(benchmark::State &state)
{
    auto ds = makeDataSet();
    kvl::DataSource source;
    source.setDataSet(ds.get());
    kvl::GridView view(QStringLiteral("bench_View"));
    addColumns(view);
    view.resize(kViewSize);
    view.setDataSource(&source);
    paint(view);
    const QList<kvl::GridColumn *> cols = view.columns();
    for (auto _ : state) {
        // Groups by the first three columns in order: level, unit, then sex.
        view.addGrouping(cols.at(0));
        view.addGrouping(cols.at(1));
        view.addGrouping(cols.at(2));
        paint(view);
        state.PauseTiming();
        // Ungrouping is untimed so every iteration starts grouping from a flat grid.
        view.clearGrouping();
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
}

// The plain counterpart of grouping: a proxy sorted by the same three columns, painted.
void BM_PlainSortThree(benchmark::State &state)
{
    auto model = makeItemModel();
    QTableView view;
    view.resize(kViewSize);
    for (auto _ : state) {
        // A fresh proxy each iteration makes every sort start from the source order.
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(model.get());
        view.setModel(&proxy);
        // Stable sorts from the innermost key out give the three-key order.
        proxy.sort(2);
        proxy.sort(1);
        proxy.sort(0);
        paint(view);
        state.PauseTiming();
        // Detaches the proxy before it is destroyed at the end of the iteration, so the view never
        // holds a dangling model.
        view.setModel(nullptr);
        state.ResumeTiming();
    }
}

void BM_GridScroll(benchmark::State &state)
{
    auto ds = makeDataSet();
    kvl::DataSource source;
    source.setDataSet(ds.get());
    kvl::GridView view(QStringLiteral("bench_View"));
    addColumns(view);
    view.resize(kViewSize);
    view.setDataSource(&source);
    // The view is not painted before the loop, so the first page of the first iteration also pays
    // for the initial layout.
    for (auto _ : state)
        scrollThrough(view, state);
}

void BM_PlainScroll(benchmark::State &state)
{
    auto model = makeItemModel();
    QTableView view;
    view.resize(kViewSize);
    // The same row height as the grid's, so both scroll through the same number of pages.
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 8);
    view.setModel(model.get());
    for (auto _ : state)
        scrollThrough(view, state);
}

BENCHMARK(BM_GridBindPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBindPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSetModelPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridGroupThree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSortThree)->Unit(benchmark::kMillisecond);
// A fixed three iterations, since each one scrolls through all 50000 rows.
BENCHMARK(BM_GridScroll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainScroll)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication exists, because the platform plugin is chosen when the application
    // starts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Runs after QApplication, which removes the options it recognizes from argc and argv, leaving
    // the rest for the benchmark library to parse.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
