#pragma once

#include "ReportData.h"
#include "ReportPages.h"

#include <QDialog>

#include <functional>

class QLabel;
class QScrollArea;
class QSpinBox;

namespace kvl::report {

class PageView;

// The print preview of a report: one page in sight, drawn when it is shown, with the page
// buttons, the zoom and "打印". It opens large (most of the screen) and fitted to the page
// width.
class ReportPreview final : public QDialog
{
    Q_OBJECT
public:
    // Tells the operator what a print left undone.
    using Notice = std::function<void(const QString &text)>;

    ReportPreview(const ReportData &data, QWidget *parent = nullptr, Notice notice = {});
    ~ReportPreview() override;
    Q_DISABLE_COPY_MOVE(ReportPreview)

    const ReportPages &pages() const { return m_pages; }
    int currentPage() const { return m_page; } // from 0
    void showPage(int page);
    qreal zoom() const { return m_zoom; } // screen pixels per unit of the page
    void fitWidth();
    void fitPage();
    void zoomBy(qreal factor);
    void print();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Fit
    {
        Width,
        Page,
        Free
    };

    void buildToolBar();
    void setZoom(qreal zoom, Fit fit);
    void refit();

    const ReportData &m_data;
    ReportPages m_pages;
    Notice m_notice;
    QScrollArea *m_scroll = nullptr;
    PageView *m_view = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pageCount = nullptr;
    int m_page = 0;
    qreal m_zoom = 0.1;
    Fit m_fit = Fit::Width;
    bool m_sized = false;
};

} // namespace kvl::report
