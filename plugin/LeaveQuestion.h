#pragma once

#include <QString>

namespace kvl::plugin {

enum class LeaveAnswer
{
    Save, // "是"
    Drop, // "否": the edits go
    Stay  // Esc or the close box: the form and its edits stay, as if it had not been left
};

// The question an editing form asks when it is left with unsaved rows ("…表纪录已修改，保存吗？").
LeaveAnswer askSaveOnLeave(const QString &text);

} // namespace kvl::plugin
