// A plug-in library for the host's tests: it docks a label into the page it is given and
// writes every call it receives, one line each, to the file named by KVL_FIXTURE_LOG.
// FIXTURE_NO_RESIZE leaves out ReSizeFrame; FIXTURE_THROWS makes OpenFrame raise.

#include "unknown.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <cstdint>
#include <stdexcept>

#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void record(const QString &line)
{
    QFile log(qEnvironmentVariable("KVL_FIXTURE_LOG"));
    if (log.open(QIODevice::Append | QIODevice::Text))
        log.write((line + QLatin1Char('\n')).toUtf8());
}

struct LoadRecorder
{
    LoadRecorder() { record(QStringLiteral("load")); }
    ~LoadRecorder() { record(QStringLiteral("unload")); }
};
const LoadRecorder g_loadRecorder;

QPointer<QWidget> g_page;
QPointer<QLabel> g_form;

} // namespace

FIXTURE_EXPORT std::int32_t KVL_STDCALL OpenFrame(std::uint32_t App, std::uint32_t frm,
                                                  QWidget *TWC, void *CCoIF, void *CADIF,
                                                  void *CUnIF)
{
    record(QStringLiteral("open page=%1 app=%2 frm=%3 services=%4%5%6")
               .arg(TWC ? TWC->objectName() : QStringLiteral("-"))
               .arg(App)
               .arg(frm)
               .arg(CCoIF ? 1 : 0)
               .arg(CADIF ? 1 : 0)
               .arg(CUnIF ? 1 : 0));
#ifdef FIXTURE_THROWS
    throw std::runtime_error("fixture cannot open");
#endif
    g_page = TWC;
    auto *layout = TWC->layout() ? TWC->layout() : new QVBoxLayout(TWC);
    g_form = new QLabel(QStringLiteral("fixture form"), TWC);
    g_form->setObjectName(QStringLiteral("fixtureForm"));
    layout->addWidget(g_form);
    g_form->show();
    return 1;
}

FIXTURE_EXPORT std::int32_t KVL_STDCALL CloseFrame()
{
    // While the file "<log>.stay" exists the form stays open, as a form whose save failed.
    if (g_form &&
        QFile::exists(qEnvironmentVariable("KVL_FIXTURE_LOG") + QStringLiteral(".stay"))) {
        record(QStringLiteral("close stayed"));
        return -1;
    }
    record(QStringLiteral("close form=%1").arg(g_form ? 1 : 0));
    if (!g_form)
        return 0;
    delete g_form;
    return 1;
}

#ifndef FIXTURE_NO_RESIZE
FIXTURE_EXPORT std::int32_t KVL_STDCALL ReSizeFrame()
{
    record(QStringLiteral("resize form=%1 page=%2x%3")
               .arg(g_form ? 1 : 0)
               .arg(g_page ? g_page->width() : 0)
               .arg(g_page ? g_page->height() : 0));
    return g_form ? 1 : 0;
}
#endif
