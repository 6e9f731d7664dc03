/*
 * Overwrites the head of an existing file in place with a given block, raising std::runtime_error
 * when opening or writing fails.
 */
#include "storeheader.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace kvl {

void writeStoreHeader(const QString &path, const QByteArray &block)
{
    // An empty or missing path returns quietly; ExistingOnly then keeps the open from creating the
    // file.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    // ReadWrite keeps the rest of the file: WriteOnly would truncate it.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        throw std::runtime_error(QStringLiteral("Cannot open file \"%1\". %2")
                                     .arg(path, file.errorString())
                                     .toStdString());
    // A block longer than the file extends it.
    if (!file.seek(0) || file.write(block) != block.size() || !file.flush())
        throw std::runtime_error(QStringLiteral("Cannot write file \"%1\". %2")
                                     .arg(path, file.errorString())
                                     .toStdString());
}

} // namespace kvl
