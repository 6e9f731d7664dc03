#include "SkinFont.h"

#include "F_Common.h"
#include "SkinControllers.h"
#include "SkinPackage.h"

namespace kvl::plugin {
namespace {

void styleWidget(QWidget *control, int fontSize)
{
    control->setProperty(SkinNameProperty, QString::fromUtf16(UserSkinName));
    if (fontSize > 0) {
        QFont font = control->font();
        font.setPointSize(fontSize);
        control->setFont(font);
    }
}

} // namespace

bool LoadFormSkin(SkinController &controller)
{
    if (!G_ComIF)
        return false;
    const QString package =
        fromServiceText(G_ComIF->Getstring(17)) + QString::fromUtf16(SkinPackageName);
    const QString name = fromServiceText(G_ComIF->Getstring(8));
    const std::optional<QString> skin = readSkin(package, name);
    if (!skin)
        return false;
    setUserSkin(*skin);
    controller.setNativeStyle(false);
    controller.setSkinName(QString::fromUtf16(UserSkinName));
    controller.setUseSkins(true);
    controller.refresh();
    return true;
}

void ApplySkinFont(QObject *control, int kind)
{
    if (!control || kind < 1 || kind > 3)
        return;
    const int fontSize = G_ComIF ? G_ComIF->GetFontSize() : 0;
    if (kind == 1) {
        if (auto *style = qobject_cast<StyleController *>(control)) {
            style->setSkinName(QString::fromUtf16(UserSkinName));
            style->setFontSize(fontSize);
        }
        return;
    }
    if (auto *widget = qobject_cast<QWidget *>(control))
        styleWidget(widget, fontSize);
}

} // namespace kvl::plugin
