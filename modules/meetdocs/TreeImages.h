#pragma once

#include <QIcon>

namespace meetdocs {

enum class TreeImageKind
{
    OpenFolder,
    ClosedFolder,
    File
};

// The tree's three small images, drawn here so every skin shows them alike.
QIcon treeImage(TreeImageKind kind);

} // namespace meetdocs
