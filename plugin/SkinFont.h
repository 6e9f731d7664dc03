#pragma once

#include <QObject>

#include <exception>

namespace kvl {
class SkinController;
}

namespace kvl::plugin {

// The skin package file name inside the skin folder.
inline constexpr char16_t SkinPackageName[] = u"AllSkins.skinres";

// The skin step of a form's set-up: loads the skin named by ComIF string 8 from the package
// in the skin folder (string 17) as the user skin and, only when the package held it, switches
// the form's skin controller to it. False when the package has no such skin; a package that
// cannot be opened raises, for the form's error box.
bool LoadFormSkin(kvl::SkinController &controller);
// LoadFormSkin with what it raises handed back instead (null when nothing), so a form can set
// itself up first and rethrow it at the end.
std::exception_ptr tryLoadFormSkin(kvl::SkinController &controller);

// Gives one control the skin "UserSkin" and the ComIF font size: kind 1 an edit style
// controller (and through it its controls), 2 a button, 3 a grid; any other kind changes
// nothing.
void ApplySkinFont(QObject *control, int kind);

} // namespace kvl::plugin
