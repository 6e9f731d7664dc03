#include "PluginForm.h"

#include "ErrorBox.h"
#include "F_Common.h"

#include <QCloseEvent>
#include <QGridLayout>

namespace kvl::plugin {

PluginForm::PluginForm(QWidget *page) : QWidget(page, Qt::Widget | Qt::FramelessWindowHint) {}

PluginForm::~PluginForm() = default;

void PluginForm::create()
{
    dock();
    guarded([this] { FormCreate(); });
    ResizeForm();
}

void PluginForm::dock()
{
    QWidget *page = parentWidget();
    if (!page)
        return;
    // Every form of the page shares the one cell, so each covers the whole page.
    auto *layout = qobject_cast<QGridLayout *>(page->layout());
    if (!layout && !page->layout()) {
        layout = new QGridLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    if (layout)
        layout->addWidget(this, 0, 0);
    raise();
}

void PluginForm::ResizeForm()
{
    QWidget *page = parentWidget() ? parentWidget() : G_HostControl;
    if (!page)
        return;
    setMaximumSize(page->width(), page->height());
    setGeometry(0, 0, page->width(), page->height());
    update();
}

void PluginForm::shown()
{
    guarded([this] { FormShow(); });
}

void PluginForm::closeEvent(QCloseEvent *event)
{
    guarded([this] { FormClose(); });
    event->accept();
}

} // namespace kvl::plugin
