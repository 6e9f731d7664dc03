#pragma once

#include <QPixmap>
#include <QSize>

namespace kvl::splash {

// The system's splash picture, drawn rather than shipped: a running track under the name of
// the system.
QPixmap splashPicture(const QSize &size);

} // namespace kvl::splash
