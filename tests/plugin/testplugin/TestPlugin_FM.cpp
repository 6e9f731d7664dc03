/*
 * A test form that keeps its state on its host page rather than on itself. Each handler adds one
 * to a page property named after it, so a test can read the counts after the form has been
 * deleted. Each step checks the page's "failIn" value before it sets its own finished flag, so
 * "createFinished" and "showFinished" on the form show whether that handler ran to its end.
 */
#include "TestPlugin_FM.h"

#include "PluginFrame.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

KVL_PLUGIN_FORM(TTestPlugin_FM)

TTestPlugin_FM::TTestPlugin_FM(QWidget *page)
    : PluginForm(page), m_page(page), m_button(new QPushButton(QStringLiteral("确定"), this))
{
    // Checked before any layout is built, so a failed construction leaves no child widgets behind
    // in the page.
    if (failsIn("construct"))
        throw std::runtime_error("construction failed");
    setObjectName(QStringLiteral("TestPlugin_FM"));
    m_button->setObjectName(QStringLiteral("qd_Button"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_button);
    layout->addStretch();
}

void TTestPlugin_FM::FormCreate()
{
    count("created");
    if (failsIn("create"))
        throw std::runtime_error("create handler failed");
    setProperty("createFinished", true);
}

void TTestPlugin_FM::FormShow()
{
    count("shown");
    if (failsIn("show"))
        throw std::runtime_error("show handler failed");
    setProperty("showFinished", true);
}

bool TTestPlugin_FM::FormCloseQuery()
{
    count("asked");
    return !m_page->property("stays").toBool();
}

void TTestPlugin_FM::FormClose()
{
    count("closed");
}

void TTestPlugin_FM::count(const char *handler) const
{
    // A property that was never set converts to 0, so the first call stores 1.
    m_page->setProperty(handler, m_page->property(handler).toInt() + 1);
}

bool TTestPlugin_FM::failsIn(const char *handler) const
{
    return m_page->property("failIn").toString() == QLatin1String(handler);
}
