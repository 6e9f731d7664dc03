#pragma once

#include <QEvent>

namespace kvl {

// The operator's clicks, keys, wheel, touch, tablet and drag-and-drop: what a wait that must
// not run a second action drops.
bool isOperatorInput(QEvent::Type type);

} // namespace kvl
