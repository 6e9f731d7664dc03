#pragma once

#include <QPixmap>
#include <QSize>

namespace kvl::signon {

// The dialog's decoration, drawn: a podium with three places under a laurel-like arc.
QPixmap signonPicture(const QSize &size);

} // namespace kvl::signon
