/*
 * Builds the operator's message for a failed FTP action. whatFailed names the action and its
 * target (or the server, for a log-in), causeAndAdvice picks a cause and a remedy from the
 * client's Failure, and failureMessage joins the two with a full-width colon, adding the server's
 * own reply in brackets when there is one. unsendableMessage lists, one quoted entry per
 * character, what a name's encoding cannot carry.
 */
#include "FtpMessages.h"

#include <QStringList>

namespace meetdocs {

namespace {

using Failure = FtpClient::Failure;

QString whatFailed(FtpAction action, const QString &target, const QString &server)
{
    switch (action) {
    case FtpAction::LogIn:
        return QStringLiteral("登录文档服务器 %1 失败").arg(server);
    case FtpAction::List:
        return QStringLiteral("列出目录“%1”失败，目录树没有列全").arg(target);
    case FtpAction::NewFolder:
        return QStringLiteral("新建目录“%1”失败").arg(target);
    case FtpAction::Upload:
        return QStringLiteral("上传失败！文件“%1”没有传上去").arg(target);
    case FtpAction::Download:
        return QStringLiteral("下载文件“%1”失败").arg(target);
    case FtpAction::View:
        return QStringLiteral("文件“%1”没能取来显示").arg(target);
    case FtpAction::Delete:
        return QStringLiteral("删除“%1”失败").arg(target);
    }
    // Reached only for a value outside the enum's cases; the message then begins with the colon.
    return {};
}

// Why, and what the operator can do about it.
QString causeAndAdvice(FtpAction action, Failure failure)
{
    switch (failure) {
    case Failure::BadAddress:
        return QStringLiteral("单位设置的服务器地址无效。请管理员改正单位的文档服务器设置。");
    case Failure::Unreachable:
        return QStringLiteral("连接不上文档服务器。请检查网络，并请管理员确认文档服务器已开启，"
                              "然后重新打开“运动会文档”。");
    case Failure::LoginDenied:
        return QStringLiteral("服务器不接受单位设置的用户名或密码。请管理员核对单位的文档服务器"
                              "设置。");
    case Failure::TimedOut:
        return QStringLiteral("服务器长时间没有回应。请稍后再试。");
    case Failure::Interrupted:
        // Download and View write a temporary file and rename it only when complete, so an
        // interrupted transfer leaves the local file untouched, and the text says so.
        return action == FtpAction::Download || action == FtpAction::View
                   ? QStringLiteral("与服务器的连接中断，文件没有传完，本机原有的文件没有改动。"
                                    "请检查网络后再试一次。")
                   : QStringLiteral("与服务器的连接中断。请检查网络后再试一次。");
    case Failure::LocalFile:
        // On upload the local file is read; every other action writes one.
        return action == FtpAction::Upload
                   ? QStringLiteral("本机文件读不出来。请确认文件还在、没有被别的程序占用。")
                   : QStringLiteral("本机文件写不进去。请确认所选文件夹可以写入、磁盘没有满。");
    case Failure::Refused:
        switch (action) {
        case FtpAction::NewFolder:
            return QStringLiteral("服务器不接受这个目录名：可能已有同名的目录或文件，或名字太长。"
                                  "请换一个目录名再试。");
        case FtpAction::Download:
        case FtpAction::View:
            return QStringLiteral("服务器上没有这个文件了，或不允许读取。请重新打开“运动会文档”"
                                  "看看目录树的现状。");
        case FtpAction::Upload:
            return QStringLiteral("服务器不接受这个文件：可能不允许写入，或空间已满。请换一个"
                                  "目录再试，或与管理员联系。");
        case FtpAction::List:
            return QStringLiteral("服务器不让列出这个目录。请与管理员联系。");
        case FtpAction::Delete:
            return QStringLiteral("服务器不允许删除：目录要先清空，文件可能不允许删除。");
        case FtpAction::LogIn:
            return QStringLiteral("服务器拒绝了登录。请管理员核对单位的文档服务器设置。");
        }
        // Every action returns above, so this break is taken only for an out-of-range action,
        // which gets the general text at the end.
        break;
    case Failure::Unsendable:
        // Upload and NewFolder carry names the operator typed and can rename. Other actions use
        // names read from the server, so the advice goes to the administrator.
        return action == FtpAction::Upload || action == FtpAction::NewFolder
                   ? QStringLiteral("名字里有服务器的文字编码表示不了的字符，没有传给服务器。"
                                    "请改名后再试。")
                   : QStringLiteral("服务器上的名字按服务器的文字编码没能读全，按它取不到原来"
                                    "的文件，什么也没有传。请管理员在服务器上给它改名。");
    // None and Other have no specific advice and share the general text.
    case Failure::None:
    case Failure::Other:
        break;
    }
    return QStringLiteral("与文档服务器通信出错。请稍后再试，仍不行请与管理员联系。");
}

} // namespace

QString failureMessage(FtpAction action, const QString &target, const QString &server,
                       Failure failure, const QString &reply)
{
    QString text =
        whatFailed(action, target, server) + QStringLiteral("：") + causeAndAdvice(action, failure);
    if (!reply.isEmpty())
        text += QStringLiteral("（服务器答复：%1）").arg(reply);
    return text;
}

QString unsendableMessage(FtpAction action, const QString &name, const QString &characters,
                          const QString &encoding)
{
    QStringList each;
    // A high surrogate takes the next code unit with it, so a character beyond the BMP (two UTF-16
    // units) is listed once. For example, "a" followed by one such character gives two entries,
    // with i skipping the low surrogate.
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const qsizetype length = characters.at(i).isHighSurrogate() ? 2 : 1;
        each << QStringLiteral("“%1”").arg(characters.mid(i, length));
        i += length - 1;
    }
    const QString listed = each.join(QStringLiteral("、"));
    switch (action) {
    case FtpAction::NewFolder:
        return QStringLiteral("目录名“%1”含有服务器（名字按 %2 传送）不能用的字符%3，"
                              "请改名后再建！")
            .arg(name, encoding, listed);
    case FtpAction::Upload:
        return QStringLiteral("上传失败！文件名“%1”含有服务器（名字按 %2 传送）不能用的字符%3，"
                              "请改名后再上传。")
            .arg(name, encoding, listed);
    // List, Download, View, Delete and LogIn reach here; their names came from the server's
    // listing.
    default:
        return QStringLiteral("“%1”的名字在服务器上按 %2 没能读全（%3处），按它找不到这个文件"
                              "或目录，什么也没有传。请管理员在服务器上给它改名。")
            .arg(name, encoding, listed);
    }
}

} // namespace meetdocs
