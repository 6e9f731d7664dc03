/*
 * Shows a laid-out report one page at a time in a dialog. PageView paints the current page from
 * ReportPages on every paint event, scaled by the zoom. ReportPreview drives it through showPage
 * and setZoom from the toolbar, the page number box and the keyboard shortcuts. The zoom follows a
 * fit mode (page width, whole page or free) that is applied again on each show and resize.
 * Printing hands the data and the chosen printer to printReport under a progress box and passes
 * any text it returns to the notice callback.
 */
#include "ReportPreview.h"

#include "ReportDocument.h"
#include "ReportProgress.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kvl::report {

// The page in sight, drawn from the laid-out report whenever it is painted.
class PageView final : public QWidget
{
public:
    PageView(const ReportPages &pages, QWidget *parent) : QWidget(parent), m_pages(pages)
    {
        setObjectName(QStringLiteral("ReportPage"));
        // paintEvent fills its whole rect white itself, so Qt need not clear the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void show(int page, qreal zoom)
    {
        m_page = page;
        m_zoom = zoom;
        const QSizeF paper = m_pages.paperSize() * zoom;
        // The int conversion drops fractions, and the added pixel covers what was dropped.
        setFixedSize(int(paper.width()) + 1, int(paper.height()) + 1);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Scaling before translating means the body origin, in page units, is scaled too, which
        // puts the drawing inside the margins at any zoom.
        painter.scale(m_zoom, m_zoom);
        painter.translate(m_pages.bodyOrigin());
        m_pages.paintPage(painter, m_page);
    }

private:
    const ReportPages &m_pages;
    int m_page = 0;
    // At 0.1 pixels per unit, an A4 width of about 5953 units shows about 595 pixels wide.
    qreal m_zoom = 0.1;
};

namespace {

constexpr int PageGap = 24; // grey around the page, in screen pixels

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

} // namespace

ReportPreview::ReportPreview(const ReportData &data, QWidget *parent, Notice notice)
    : QDialog(parent), m_data(data), m_pages(data, reportPageLayout(data)),
      m_notice(std::move(notice))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(data.title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar();
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ReportScroll"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(m_pages, m_scroll);
    m_scroll->setWidget(m_view);
    layout->addWidget(m_scroll, 1);
    // Each shortcut is owned by the dialog and calls its slot with the dialog as context.
    const auto key = [this](QKeySequence sequence, auto slot) {
        connect(new QShortcut(sequence, this), &QShortcut::activated, this, slot);
    };
    key(QKeySequence(Qt::Key_PageDown), [this] { showPage(m_page + 1); });
    key(QKeySequence(Qt::Key_PageUp), [this] { showPage(m_page - 1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { showPage(0); });
    key(QKeySequence(Qt::CTRL | Qt::Key_End), [this] { showPage(m_pages.pageCount() - 1); });
    // The first page shows at the starting zoom; the real fit comes when the dialog is first
    // shown.
    m_view->show(0, m_zoom);
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::buildToolBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ReportToolBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    const auto add = [&](const char *name, const QString &text, auto slot) {
        QToolButton *button = toolButton(bar, name, text);
        connect(button, &QToolButton::clicked, this, slot);
        row->addWidget(button);
    };
    add("FirstPage", QStringLiteral("首页"), [this] { showPage(0); });
    add("PriorPage", QStringLiteral("上一页"), [this] { showPage(m_page - 1); });
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("PageNumber"));
    m_pageBox->setRange(1, std::max(1, m_pages.pageCount()));
    // valueChanged fires only when editing ends, not on each digit typed.
    m_pageBox->setKeyboardTracking(false);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int n) { showPage(n - 1); });
    row->addWidget(m_pageBox);
    m_pageCount = new QLabel(QStringLiteral("/ %1").arg(m_pages.pageCount()), bar);
    m_pageCount->setObjectName(QStringLiteral("PageCount"));
    row->addWidget(m_pageCount);
    add("NextPage", QStringLiteral("下一页"), [this] { showPage(m_page + 1); });
    add("LastPage", QStringLiteral("末页"), [this] { showPage(m_pages.pageCount() - 1); });
    row->addSpacing(16);
    add("FitWidth", QStringLiteral("适合宽度"), [this] { fitWidth(); });
    add("FitPage", QStringLiteral("整页"), [this] { fitPage(); });
    add("ZoomIn", QStringLiteral("放大"), [this] { zoomBy(1.25); });
    add("ZoomOut", QStringLiteral("缩小"), [this] { zoomBy(0.8); });
    row->addSpacing(16);
    add("PrintReport", QStringLiteral("打印"), [this] { print(); });
    row->addStretch();
    layout()->addWidget(bar);
}

void ReportPreview::showPage(int page)
{
    // Out-of-range requests, such as next on the last page, stay on the nearest page.
    page = std::clamp(page, 0, m_pages.pageCount() - 1);
    if (page != m_page) {
        m_page = page;
        // Only a change of page scrolls back to the top; showing the same page keeps the scroll
        // position.
        m_scroll->verticalScrollBar()->setValue(0);
    }
    {
        // Blocked so that setValue does not emit valueChanged and call showPage again.
        const QSignalBlocker quiet(m_pageBox);
        m_pageBox->setValue(m_page + 1);
    }
    m_view->show(m_page, m_zoom);
}

void ReportPreview::setZoom(qreal zoom, Fit fit)
{
    m_fit = fit;
    // At most 1.0, one screen pixel per unit; at least 0.02.
    m_zoom = std::clamp(zoom, 0.02, 1.0);
    m_view->show(m_page, m_zoom);
}

void ReportPreview::fitWidth()
{
    const int room = m_scroll->viewport()->width() - PageGap;
    // For example, a viewport 800 wide gives room 776 and a zoom of about 776/5953, roughly 0.13;
    // tiny viewports are treated as 50 pixels.
    setZoom(std::max(room, 50) / m_pages.paperSize().width(), Fit::Width);
    // A page taller than the view brings its scroll bar, which takes width: fit again.
    const int narrower = m_scroll->viewport()->width() - PageGap;
    if (narrower != room)
        setZoom(std::max(narrower, 50) / m_pages.paperSize().width(), Fit::Width);
}

void ReportPreview::fitPage()
{
    const QSize room = m_scroll->viewport()->size() - QSize(PageGap, PageGap);
    const QSizeF paper = m_pages.paperSize();
    // The smaller ratio is used so the whole page stays in sight.
    setZoom(std::min(room.width() / paper.width(), room.height() / paper.height()), Fit::Page);
}

void ReportPreview::zoomBy(qreal factor)
{
    // Zooming by a factor leaves fit mode Free, so later resizes keep the zoom.
    setZoom(m_zoom * factor, Fit::Free);
}

void ReportPreview::refit()
{
    if (m_fit == Fit::Width)
        fitWidth();
    else if (m_fit == Fit::Page)
        fitPage();
}

void ReportPreview::showEvent(QShowEvent *event)
{
    // The dialog is sized and centred only on its first show.
    if (!m_sized) {
        m_sized = true;
        // Most of the screen, so a page fitted to the width reads as on paper.
        const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            const QSize size(area.width() * 9 / 10, area.height() * 9 / 10);
            resize(size);
            move(area.center() - QPoint(size.width() / 2, size.height() / 2));
        }
    }
    QDialog::showEvent(event);
    // Refitting after the base showEvent lets the viewport report its shown size.
    refit();
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    refit();
}

void ReportPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(reportPageLayout(m_data));
    printer.setDocName(m_data.title);
    QPrintDialog dialog(&printer, this);
    // Cancelling the print dialog prints nothing and gives no notice.
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString notice;
    {
        ReportProgress progress(this, QStringLiteral("正在打印报表……"));
        notice = printReport(m_data, printer, [&progress](int page, int pages) {
            return progress.update(page, pages);
        });
    }
    if (!notice.isEmpty() && m_notice)
        m_notice(notice);
}

} // namespace kvl::report
