/*
 * Turns a report code into a shown print preview, using the services the calling form handed over.
 * doReport looks up the code's layout and adds the tally columns. It then reads the data in parts
 * under a progress box and opens the preview dialog modally. The counted interface pointers are
 * released one by one in the destructor.
 */
#include "ReportModule.h"

#include "ReportPreview.h"
#include "ReportProgress.h"
#include "ReportQuery.h"
#include "TallyColumns.h"
#include "utf16text.h"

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
    std::optional<ReportLayout> layout = reportLayout(code);
    // A missing layout, ComIF or UniDataIF ends the report before any window opens; the ADO
    // interface plays no part here.
    if (!layout || !m_comIF || !m_uniDataIF)
        return 0;
    // m_app is taken as a native window id; zero, or an id no Qt widget has, leaves the progress
    // box and the preview without an owner.
    QWidget *owner = m_app != 0 ? QWidget::find(static_cast<WId>(m_app)) : nullptr;
    std::unique_ptr<ReportData> data;
    LoadOutcome outcome = LoadOutcome::Failed;
    // When adding the tally columns fails, outcome stays Failed and the failure message shows
    // without any read.
    if (addTallyColumns(*layout, *m_comIF, *m_uniDataIF)) {
        // The progress box lives only through the read and is gone before the message or the
        // preview appears.
        ReportProgress progress(owner, QStringLiteral("正在生成报表……"));
        outcome = loadReport(
            *layout, *m_comIF, *m_uniDataIF, data,
            [&progress](qsizetype done, qsizetype total) { return progress.update(done, total); });
    }
    if (outcome == LoadOutcome::Cancelled)
        return 0;
    if (outcome == LoadOutcome::Failed) {
        const QString text = QStringLiteral("报表数据读取失败！");
        m_comIF->DIS_Message(kvl::u16(text));
        return 0;
    }
    // The notice runs later, from print, so it checks m_comIF again before using it.
    ReportPreview preview(*data, owner, [this](const QString &text) {
        if (m_comIF)
            m_comIF->DIS_Message(kvl::u16(text));
    });
    preview.exec();
    return 1;
}

} // namespace kvl::report
