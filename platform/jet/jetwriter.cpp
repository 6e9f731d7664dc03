/*
 * Assembles a whole database in memory. buildDatabase checks names and encodes every user row,
 * then numbers pages in file order. Page 0 is the definition page and page 1 holds the usage maps.
 * Page 2 is the catalog definition, followed by its data pages, and then come each user table's
 * definition and data pages. Usage maps are stored as rows of the map page and referenced by
 * record pointers from each table definition, so page 1 is written last. writeDatabase writes the
 * result through QSaveFile.
 */
#include "jetwriter.h"

#include "jetbytes.h"
#include "jeterror.h"
#include "jetheader.h"
#include "jetpage.h"
#include "jetrow.h"
#include "jettabledef.h"

#include <QSaveFile>
#include <QSet>

namespace kvl::jet {

namespace {

constexpr std::uint32_t MapPage = 1;
constexpr std::uint32_t CatalogPage = 2;
constexpr std::int32_t TablesGroupId = 0x0F000001;
constexpr std::int32_t SystemObjectFlags = std::int32_t(0x80000002u);
// 64 bytes cover 512 pages; larger files get one bit per page, rounded up to whole bytes.
constexpr int MinMapBytes = 64;

Table catalogTable()
{
    return Table{QStringLiteral("MSysObjects"),
                 {{QStringLiteral("Id"), ColumnType::Long},
                  {QStringLiteral("ParentId"), ColumnType::Long},
                  {QStringLiteral("Name"), ColumnType::Text, 128},
                  {QStringLiteral("Type"), ColumnType::Int},
                  {QStringLiteral("DateCreate"), ColumnType::DateTime},
                  {QStringLiteral("DateUpdate"), ColumnType::DateTime},
                  {QStringLiteral("Flags"), ColumnType::Long},
                  {QStringLiteral("ForeignName"), ColumnType::Text, 128},
                  {QStringLiteral("Database"), ColumnType::Memo},
                  {QStringLiteral("Connect"), ColumnType::Memo},
                  {QStringLiteral("LvProp"), ColumnType::Ole}},
                 {}};
}

QVariantList catalogRow(std::uint32_t tdefPage, const QString &name, std::int32_t flags,
                        const QDateTime &created)
{
    // Each entry has Type 1 under the tables parent, and its memo and Ole columns are NULL.
    return {qint64(tdefPage), TablesGroupId, name,       1,         created, created, flags,
            QVariant(),       QVariant(),    QVariant(), QVariant()};
}

// Rows packed into data pages in order; returns the pages' rows as index lists.
QList<QList<QByteArray>> packRows(const QList<QByteArray> &rows)
{
    QList<QList<QByteArray>> pages;
    // Starting full forces a new page for the first row. Rows of 2000 bytes go two to a page,
    // since 14 + 2 × 2002 = 4018 fits and a third would not. An empty list gives no pages.
    qsizetype used = PageSize;
    for (const QByteArray &row : rows) {
        const qsizetype need = row.size() + 2;
        if (pages.isEmpty() || used + need > PageSize) {
            pages.append(QList<QByteArray>());
            used = DataPage::HeaderBytes;
        }
        pages.last().append(row);
        used += need;
    }
    return pages;
}

QByteArray dataPage(std::uint32_t owner, const QList<QByteArray> &rows)
{
    DataPage page(owner);
    for (const QByteArray &row : rows)
        page.add(row);
    return page.bytes();
}

QByteArray usageMap(std::uint32_t firstPage, std::uint32_t pageCount, int mapBytes)
{
    QByteArray map;
    append8(map, 0x00); // the bitmap is stored here
    append32(map, 0);   // it starts at page 0
    QByteArray bits(mapBytes, '\0');
    // Bit p marks page p, so firstPage 3 with two pages sets bits 3 and 4 of byte 0. mapBytes
    // always covers pageCount, which keeps p/8 in range.
    for (std::uint32_t p = firstPage; p < firstPage + pageCount; ++p)
        bits[p / 8] = char(bits[p / 8] | (1 << (p % 8)));
    map.append(bits);
    return map;
}

struct TableLayout
{
    const Table *table = nullptr;
    bool system = false;
    std::uint32_t tdefPage = 0;
    QList<QList<QByteArray>> pages;
};

void checkNames(const QList<Table> &tables)
{
    // Names are compared lower-cased, and the catalog's own name is reserved from the start.
    QSet<QString> seen{QStringLiteral("msysobjects")};
    for (const Table &t : tables) {
        if (t.name.trimmed().isEmpty() || t.name.size() > 64)
            throw JetError(QStringLiteral("a table name of 1 to 64 characters is required"));
        if (seen.contains(t.name.toLower()))
            throw JetError(QStringLiteral("%1: the table name is taken").arg(t.name));
        seen.insert(t.name.toLower());
        if (t.columns.isEmpty())
            throw JetError(QStringLiteral("%1: a table needs a column").arg(t.name));
        QSet<QString> columns;
        for (const Column &c : t.columns) {
            if (c.name.trimmed().isEmpty() || c.name.size() > 64 ||
                columns.contains(c.name.toLower()))
                throw JetError(
                    QStringLiteral("%1: bad or repeated column name \"%2\"").arg(t.name, c.name));
            columns.insert(c.name.toLower());
        }
    }
}

} // namespace

QByteArray buildDatabase(const QList<Table> &tables, const QDateTime &created)
{
    checkNames(tables);

    QList<TableLayout> layouts;
    QList<QList<QByteArray>> userRows;
    for (const Table &t : tables) {
        QList<QByteArray> rows;
        rows.reserve(t.rows.size());
        for (const QVariantList &values : t.rows)
            rows.append(encodeRow(t, values));
        userRows.append(rows);
    }

    // The catalog's row sizes do not depend on the page numbers it holds, so its page count is
    // known before the user tables are placed.
    Table catalog = catalogTable();
    catalog.rows.append(catalogRow(CatalogPage, catalog.name, SystemObjectFlags, created));
    for (const Table &t : tables)
        catalog.rows.append(catalogRow(0, t.name, 0, created));
    QList<QByteArray> catalogRows;
    for (const QVariantList &values : catalog.rows)
        catalogRows.append(encodeRow(catalog, values));
    const auto catalogPages = packRows(catalogRows).size();

    // Page numbers follow file order. With one catalog data page, the first user table's
    // definition is page 4 and its data starts at page 5.
    std::uint32_t next = CatalogPage + 1 + std::uint32_t(catalogPages);
    for (qsizetype i = 0; i < tables.size(); ++i) {
        TableLayout l{&tables[i], false, next, packRows(userRows[i])};
        next += 1 + std::uint32_t(l.pages.size());
        // Row 0 is the catalog's own entry, so table i's entry is row i + 1.
        catalog.rows[i + 1][0] = qint64(l.tdefPage);
        layouts.append(l);
    }
    catalogRows.clear();
    for (const QVariantList &values : catalog.rows)
        catalogRows.append(encodeRow(catalog, values));
    // The rows are re-encoded with the real page numbers. The catalog is prepended so it is
    // written first, as page 2.
    layouts.prepend(TableLayout{&catalog, true, CatalogPage, packRows(catalogRows)});
    const std::uint32_t pageCount = next;

    const int mapBytes = std::max<int>(MinMapBytes, int((pageCount + 7) / 8));
    DataPage maps(0);
    // Each map becomes one row of the map page. The record pointer returned is page 1 shifted left
    // by 8 plus the row number, so the second map gets 0x101. A map that no longer fits throws.
    auto addMap = [&](const QByteArray &map) {
        if (!maps.fits(map.size()))
            throw JetError(QStringLiteral("the database is too large for its page maps"));
        return (MapPage << 8) | std::uint32_t(maps.add(map));
    };
    // The first map marks every page of the file as used; its pointer is not kept.
    addMap(usageMap(0, pageCount, mapBytes));

    QByteArray file;
    file.reserve(qsizetype(pageCount) * PageSize);
    file.append(definitionPage(created));
    // Maps are still being added while tables are written, so this page is reserved now and
    // replaced at the end.
    file.append(QByteArray(PageSize, '\0')); // the map page, filled in below
    for (const TableLayout &l : layouts) {
        const std::uint32_t dataCount = std::uint32_t(l.pages.size());
        UsageMaps ptrs;
        // Each used map marks the table's data pages, which directly follow its definition page;
        // the free map stays empty.
        ptrs.used = addMap(usageMap(l.tdefPage + 1, dataCount, mapBytes));
        ptrs.free = addMap(usageMap(0, 0, mapBytes));
        file.append(
            tableDefinitionPage(*l.table, l.system, std::uint32_t(l.table->rows.size()), ptrs));
        for (const auto &rows : l.pages)
            file.append(dataPage(l.tdefPage, rows));
    }
    file.replace(qsizetype(MapPage) * PageSize, PageSize, maps.bytes());
    return file;
}

void writeDatabase(const QString &path, const QList<Table> &tables)
{
    const QByteArray bytes = buildDatabase(tables);
    QSaveFile file(path);
    // A failure to open, write in full or commit throws with the file's error, and an uncommitted
    // file never replaces the target.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw JetError(QStringLiteral("%1: %2").arg(path, file.errorString()));
}

} // namespace kvl::jet
