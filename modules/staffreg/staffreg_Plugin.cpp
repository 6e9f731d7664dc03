// The module's entry point: declaring the form here links the form and the frame's three
// entries into the plug-in.
#include "HWRY_Form.h"
#include "PluginFrame.h"

KVL_PLUGIN_FORM(THWRY_FM)
