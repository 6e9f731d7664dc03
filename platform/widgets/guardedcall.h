#pragma once

#include <functional>

namespace kvl {

// Runs a form's hook (or a dataset call that may reach one); an exception it raises is shown in
// the warning box and ends the hook, instead of ending the program. False when one was raised.
bool runGuarded(const std::function<void()> &call);

} // namespace kvl
