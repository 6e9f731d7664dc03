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
    // Every form of the page shares the one cell, so each covers the whole page; a page that
    // brings a layout of its own keeps it.
    if (!page->layout()) {
        auto *grid = new QGridLayout(page);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
    }
    if (auto *grid = qobject_cast<QGridLayout *>(page->layout()))
        grid->addWidget(this, 0, 0);
    else
        page->layout()->addWidget(this);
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
    bool agreed = false;
    guarded([&] { agreed = FormCloseQuery(); });
    if (!agreed) {
        event->ignore();
        return;
    }
    guarded([this] { FormClose(); });
    event->accept();
}

} // namespace kvl::plugin
