#pragma once

#include <exception>
#include <functional>

namespace kvl::plugin {

// The library's standard error box for an exception that reached one of its handlers.
void showException(const std::exception &error);

// Runs a handler; an exception it raises is shown in the standard error box and stops only
// that handler. Returns false when it raised.
bool guarded(const std::function<void()> &handler);

} // namespace kvl::plugin
