#pragma once

#include "PluginForm.h"

#include <functional>

namespace kvl::plugin {

// Makes the module's one form class; the frame runs its set-up.
using FormFactory = std::function<PluginForm *(QWidget *page)>;

// Declares the module's form class to the frame; use KVL_PLUGIN_FORM instead. Referencing it
// is also what links the three entries into the module.
bool declareForm(FormFactory factory);

// The form the library has open, or none.
PluginForm *openForm();

} // namespace kvl::plugin

// In one source file of a plug-in: KVL_PLUGIN_FORM(Tathreg_FM); the class takes the page as
// its constructor argument.
#define KVL_PLUGIN_FORM(FormClass)                                                                 \
    namespace {                                                                                    \
    [[maybe_unused]] const bool kvlPluginFormDeclared = ::kvl::plugin::declareForm(                \
        [](QWidget *page) -> ::kvl::plugin::PluginForm * { return new FormClass(page); });         \
    }
