#include "reportentry.h"

#include <QFile>
#include <QtGlobal>

// A report library that writes each call it gets as one line to the file named by
// KVL_REPORT_LOG, so a test sees what a form asked it for.
namespace {

void record(const QByteArray &line)
{
    QFile log(qEnvironmentVariable("KVL_REPORT_LOG"));
    if (log.fileName().isEmpty() || !log.open(QIODevice::Append))
        return;
    log.write(line + '\n');
}

} // namespace

extern "C" Q_DECL_EXPORT std::int32_t KVL_STDCALL OpenDataModule(std::uint32_t, kvl::ComIF *,
                                                                 kvl::ADODataIF *, kvl::UniDataIF *)
{
    record("open");
    return 1;
}

extern "C" Q_DECL_EXPORT std::int32_t KVL_STDCALL DoReport(std::int32_t kind, std::int32_t code)
{
    record("report " + QByteArray::number(kind) + ' ' + QByteArray::number(code));
    return 1;
}

extern "C" Q_DECL_EXPORT std::int32_t KVL_STDCALL CloseDataModule()
{
    record("close");
    return 1;
}
