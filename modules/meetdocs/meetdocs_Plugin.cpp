// The module's entry point: declaring the form here links the form and the frame's three
// entries into the plug-in.
#include "PluginFrame.h"
#include "meetdocs_Form.h"

KVL_PLUGIN_FORM(Tmeetdocs_FM)
