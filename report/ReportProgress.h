#pragma once

#include <QPointer>
#include <QProgressDialog>

class QWidget;

namespace kvl::report {

// The progress box of a long report step (reading, printing): it keeps the program's windows
// painting, shows how far the step is and lets the operator cancel it ("取消").
class ReportProgress final
{
public:
    ReportProgress(QWidget *owner, const QString &label);
    ~ReportProgress();
    ReportProgress(const ReportProgress &) = delete;
    ReportProgress &operator=(const ReportProgress &) = delete;

    // Shows `done` of `total`, lets the event loop run; false once the operator cancelled.
    bool update(qsizetype done, qsizetype total);

private:
    QPointer<QProgressDialog> m_box;
};

} // namespace kvl::report
