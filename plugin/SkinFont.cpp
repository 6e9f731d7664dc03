#include "SkinFont.h"

#include "F_Common.h"
#include "skincontroller.h"
#include "skinpackage.h"
#include "stylecontroller.h"
#include "widgetlook.h"

#include <QFile>
#include <QWidget>

#include <stdexcept>

namespace kvl::plugin {

namespace {

// Loads the user skin for the form's set-up; false when the package lacks the skin.
bool loadUserSkin()
{
    if (!G_ComIF)
        return false;
    const QString package =
        fromServiceText(G_ComIF->Getstring(17)) + QString::fromUtf16(SkinPackageName);
    const QString name = fromServiceText(G_ComIF->Getstring(8));
    // Read-only and shared, like the host's own reader; a package that is not there is an
    // error of the set-up, a skin that is not in it only keeps the designed look.
    QFile file(package);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Cannot open file \"%1\". %2")
                                     .arg(package, file.errorString())
                                     .toStdString());
    file.close();
    return kvl::SkinPackage::loadUserSkin(package, name);
}

} // namespace

bool LoadFormSkin(kvl::SkinController &controller)
{
    if (!loadUserSkin())
        return false;
    controller.setNativeStyle(false);
    controller.setSkinName(kvl::UserSkinName);
    controller.setUseSkins(true);
    controller.refresh();
    return true;
}

std::exception_ptr tryLoadFormSkin(kvl::SkinController &controller)
{
    try {
        LoadFormSkin(controller);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

void ApplySkinFont(QObject *control, int kind)
{
    if (!control || kind < 1 || kind > 3)
        return;
    const int fontSize = G_ComIF ? G_ComIF->GetFontSize() : 0;
    if (kind == 1) {
        if (auto *style = qobject_cast<kvl::StyleController *>(control)) {
            style->setSkinName(kvl::UserSkinName);
            style->setFontSize(fontSize);
        }
        return;
    }
    if (auto *widget = qobject_cast<QWidget *>(control))
        kvl::applyLook(widget, kvl::UserSkinName, fontSize);
}

} // namespace kvl::plugin
