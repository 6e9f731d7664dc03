#pragma once

#include <QByteArray>
#include <QString>

namespace kvl {

// Writes block over the first bytes of an existing file and touches nothing after it; a
// missing file is left alone. A file that cannot be opened for writing raises
// std::runtime_error naming it.
void writeStoreHeader(const QString &path, const QByteArray &block);

} // namespace kvl
