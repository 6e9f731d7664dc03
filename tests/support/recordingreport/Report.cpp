#include "reportentry.h"

#include <QFile>
#include <QString>
#include <QtGlobal>

// A report library that writes each call it gets as one line to the file named by
// KVL_REPORT_LOG ("OpenDataModule c u" with 1/0 for the common and MySQL references given,
// "DoReport kind code", "CloseDataModule"), so a test sees what a printing form called.
namespace {

void record(const QString &line)
{
    QFile log(qEnvironmentVariable("KVL_REPORT_LOG"));
    if (log.fileName().isEmpty() || !log.open(QIODevice::Append | QIODevice::Text))
        return;
    log.write((line + QLatin1Char('\n')).toUtf8());
}

} // namespace

extern "C" Q_DECL_EXPORT std::int32_t KVL_STDCALL OpenDataModule(std::uint32_t, kvl::ComIF *CCoIF,
                                                                 kvl::ADODataIF *,
                                                                 kvl::UniDataIF *CUnIF)
{
    record(QStringLiteral("OpenDataModule %1 %2").arg(CCoIF ? 1 : 0).arg(CUnIF ? 1 : 0));
    return 1;
}

extern "C" Q_DECL_EXPORT std::int32_t KVL_STDCALL DoReport(std::int32_t ISC_type,
                                                           std::int32_t IBBDM)
{
    record(QStringLiteral("DoReport %1 %2").arg(ISC_type).arg(IBBDM));
    return 1;
}

extern "C" Q_DECL_EXPORT std::int32_t KVL_STDCALL CloseDataModule()
{
    record(QStringLiteral("CloseDataModule"));
    return 1;
}
