#pragma once

#include <QWidget>

namespace kvl::plugin {

// The form every plug-in docks into its host page: borderless, a child of the page filling
// it, never larger than the page. A module derives its form class from it and fills in the
// handlers; an exception inside FormCreate or FormShow is shown in the library's error box and
// the form opens all the same.
class PluginForm : public QWidget
{
    Q_OBJECT
public:
    // `page` owns the form: freeing the page frees a form still in it.
    explicit PluginForm(QWidget *page);
    ~PluginForm() override;
    Q_DISABLE_COPY_MOVE(PluginForm)

    // Takes the page's current size as the form's maximum and fits the form to it.
    void ResizeForm();

    // Run by the frame: after construction (docks, FormCreate, ResizeForm) and after showing.
    void create();
    void shown();

protected:
    virtual void FormCreate() {}
    virtual void FormShow() {}
    // Asked before the form closes; false keeps it open with all it holds (a save the close
    // offered failed). An exception keeps it open as well.
    virtual bool FormCloseQuery() { return true; }
    virtual void FormClose() {}

    void closeEvent(QCloseEvent *event) override;

private:
    void dock();
};

} // namespace kvl::plugin
