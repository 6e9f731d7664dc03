#pragma once

#include "PluginForm.h"

class QPushButton;

// The test plug-in's form. It counts its handlers in properties of its page ("created",
// "shown", "closed") and raises where the page's property "failIn" says ("construct", "create"
// or "show"). While the page's property "stays" is true it refuses to close, as a form whose
// save at close failed.
class TTestPlugin_FM final : public kvl::plugin::PluginForm
{
    Q_OBJECT
public:
    explicit TTestPlugin_FM(QWidget *page);

protected:
    void FormCreate() override;
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;

private:
    void count(const char *handler) const;
    bool failsIn(const char *handler) const;

    QWidget *m_page;
    QPushButton *m_button;
};
