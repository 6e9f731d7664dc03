/*
 * Wraps an application-modal QProgressDialog that appears only if a step lasts past 300 ms and
 * stays open at its last value until destroyed. update sets the range and value, runs pending
 * events and tells the caller whether to go on.
 */
#include "ReportProgress.h"

#include <QCoreApplication>

namespace kvl::report {

ReportProgress::ReportProgress(QWidget *owner, const QString &label)
    : m_box(new QProgressDialog(label, QStringLiteral("取消"), 0, 1, owner))
{
    m_box->setObjectName(QStringLiteral("ReportProgress"));
    m_box->setWindowTitle(QStringLiteral("提示"));
    m_box->setWindowModality(Qt::ApplicationModal);
    m_box->setAutoReset(false);
    m_box->setAutoClose(false);
    m_box->setMinimumDuration(300);
    m_box->setValue(0);
}

ReportProgress::~ReportProgress()
{
    // data() is null when the owner already deleted the box, and deleting null does nothing.
    delete m_box.data();
}

bool ReportProgress::update(qsizetype done, qsizetype total)
{
    // The box may have gone with its owner while the event loop ran.
    if (!m_box)
        return false;
    if (m_box->maximum() != int(total))
        m_box->setMaximum(int(std::max<qsizetype>(total, 1)));
    m_box->setValue(int(done));
    QCoreApplication::processEvents();
    return m_box && !m_box->wasCanceled();
}

} // namespace kvl::report
