#include "DictSetting.h"

#include "F_Common.h"
#include "ServerError.h"
#include "converterror.h"

namespace kvl::plugin {

QString settingText(int code)
{
    if (!G_UniDataIF)
        return {};
    const QString lemma = fromServiceText(G_UniDataIF->GetItem(code)).trimmed();
    // An empty text is what a missing setting gives too: the error number tells them apart.
    if (lemma.isEmpty() && lastServerError() != 0)
        throw kvl::ConvertError(
            QStringLiteral("字典设置%1读取失败，请检查与数据库服务器的连接后重试。").arg(code));
    return lemma;
}

int integerSetting(int code)
{
    const QString lemma = settingText(code);
    bool ok = false;
    const int value = lemma.toInt(&ok);
    if (!ok)
        throw kvl::ConvertError(
            QStringLiteral("'%1' is not a valid integer value (setting %2)").arg(lemma).arg(code));
    return value;
}

} // namespace kvl::plugin
