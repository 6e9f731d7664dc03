#include "DictSetting.h"

#include "F_Common.h"
#include "converterror.h"

namespace kvl::plugin {

int integerSetting(int code)
{
    const QString lemma =
        G_UniDataIF ? fromServiceText(G_UniDataIF->GetItem(code)).trimmed() : QString();
    bool ok = false;
    const int value = lemma.toInt(&ok);
    if (!ok)
        throw kvl::ConvertError(
            QStringLiteral("'%1' is not a valid integer value (setting %2)").arg(lemma).arg(code));
    return value;
}

} // namespace kvl::plugin
