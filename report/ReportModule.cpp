#include "ReportModule.h"

#include "ReportDocument.h"
#include "ReportQuery.h"
#include "utf16text.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWidget>

namespace kvl::report {

ReportModule::ReportModule(std::uint32_t app, kvl::ComIF *comIF, kvl::ADODataIF *adoDataIF,
                           kvl::UniDataIF *uniDataIF)
    : m_app(app), m_comIF(comIF), m_adoDataIF(adoDataIF), m_uniDataIF(uniDataIF)
{}

ReportModule::~ReportModule()
{
    m_comIF.reset();
    m_adoDataIF.reset();
    m_uniDataIF.reset();
}

std::int32_t ReportModule::doReport(std::int32_t iscType, std::int32_t code)
{
    Q_UNUSED(iscType); // every caller asks for the preview (0)
    const std::optional<ReportLayout> layout = reportLayout(code);
    if (!layout || !m_comIF || !m_uniDataIF)
        return 0;
    const std::optional<ReportTable> table = loadReport(*layout, *m_comIF, *m_uniDataIF);
    if (!table) {
        const QString text = QStringLiteral("报表数据读取失败！");
        m_comIF->DIS_Message(kvl::u16(text));
        return 0;
    }
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(*table, printer);
    QWidget *owner = m_app != 0 ? QWidget::find(static_cast<WId>(m_app)) : nullptr;
    QPrintPreviewDialog preview(&printer, owner);
    preview.setObjectName(QStringLiteral("ReportPreview"));
    preview.setWindowTitle(table->title);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&table](QPrinter *target) { printReport(*table, target); });
    preview.exec();
    return 1;
}

} // namespace kvl::report
