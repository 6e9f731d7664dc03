#include "PluginFrame.h"

#include "F_Common.h"
#include "pluginentry.h"

#include <QPointer>

#include <type_traits>

namespace kvl::plugin {
namespace {

FormFactory &formFactory()
{
    static FormFactory factory;
    return factory;
}

// Cleared when the form is freed, also when the host frees the page with the form in it.
QPointer<PluginForm> &formReference()
{
    static QPointer<PluginForm> form;
    return form;
}

} // namespace

bool declareForm(FormFactory factory)
{
    formFactory() = std::move(factory);
    return true;
}

PluginForm *openForm()
{
    return formReference().data();
}

} // namespace kvl::plugin

using namespace kvl::plugin;

extern "C" Q_DECL_EXPORT std::int32_t KVL_STDCALL OpenFrame(std::uint32_t App, std::uint32_t frm,
                                                            QWidget *TWC, kvl::ComIF *CCoIF,
                                                            kvl::ADODataIF *CADIF,
                                                            kvl::UniDataIF *CUnIF)
{
    Q_UNUSED(frm);
    G_ComIF = CCoIF;
    G_ADODataIF = CADIF;
    G_UniDataIF = CUnIF;
    G_HostControl = TWC;
    G_App = App;
    if (!TWC || !formFactory())
        return 0;
    PluginForm *form = formFactory()(TWC);
    if (!form)
        return 0;
    form->create();
    formReference() = form;
    form->show();
    form->shown();
    return 1;
}

extern "C" Q_DECL_EXPORT std::int32_t KVL_STDCALL CloseFrame()
{
    static bool closing = false;
    QPointer<PluginForm> form = openForm();
    if (!form)
        return 0;
    // Asked again from inside the close's own boxes: the first close decides.
    if (closing)
        return CloseFrameFormStayed;
    closing = true;
    const bool closed = form->close();
    closing = false;
    if (!closed && form)
        return CloseFrameFormStayed; // the form and all it holds stay for the operator
    formReference().clear();
    delete form.data();
    return 1;
}

extern "C" Q_DECL_EXPORT std::int32_t KVL_STDCALL ReSizeFrame()
{
    PluginForm *form = openForm();
    if (!form)
        return 0;
    form->ResizeForm();
    return 1;
}

static_assert(std::is_same_v<decltype(&OpenFrame), TOpenFrame>);
static_assert(std::is_same_v<decltype(&CloseFrame), TCloseFrame>);
static_assert(std::is_same_v<decltype(&ReSizeFrame), TReSizeFrame>);
