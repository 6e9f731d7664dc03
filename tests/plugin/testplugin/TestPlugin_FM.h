#pragma once

#include "PluginForm.h"

class QPushButton;

// The test plug-in's form. It counts its handlers in properties of its page ("created",
// "shown", "closed") and raises where the page's property "failIn" says ("construct", "create"
// or "show").
class TTestPlugin_FM final : public kvl::plugin::PluginForm
{
    Q_OBJECT
public:
    explicit TTestPlugin_FM(QWidget *page);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;

private:
    void count(const char *handler) const;
    bool failsIn(const char *handler) const;

    QWidget *m_page;
    QPushButton *m_button;
};
