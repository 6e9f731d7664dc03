#include "LeaveQuestion.h"

#include "dialogs.h"

namespace kvl::plugin {

LeaveAnswer askSaveOnLeave(const QString &text)
{
    // Only an explicit "否" drops edits: the escape answer is neither button.
    const auto answer = kvl::Dialogs::instance().askLabelled(
        QStringLiteral("提示"), text, kvl::Dialogs::Icon::Warning,
        {{QMessageBox::Yes, QStringLiteral("是")}, {QMessageBox::No, QStringLiteral("否")}},
        QMessageBox::Yes, QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        return LeaveAnswer::Save;
    return answer == QMessageBox::No ? LeaveAnswer::Drop : LeaveAnswer::Stay;
}

} // namespace kvl::plugin
