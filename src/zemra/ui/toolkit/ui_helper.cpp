/*
 * Registers dynamic fonts with the toolkit and builds existing objects from package items.
 * UsingFont holds the default font: RegisterFont sets it and UnregisterFont reads it to know what
 * to remove.
 */
#include "zemra/ui/toolkit/ui_helper.h"

#include "zemra/base/reset_registry.h"
#include "zemra/core/logger.h"
#include "zemra/platform/toolkit/ui_package.h"

namespace zemra {
namespace {
std::shared_ptr<UIDynamicFont> &UsingFont() {
    static std::shared_ptr<UIDynamicFont> usingFont;
    // Drops the remembered font on a reset; the toolkit's own registration is not touched here.
    static const bool registered = ResetRegistry::Register("UIHelper", [] { usingFont = nullptr; });
    (void)registered;
    return usingFont;
}
} // namespace

void UIHelper::RegisterFont(const std::string &fontName, std::shared_ptr<const Font> font, const std::string &alias,
                            bool idDfaultFont) {
    if (!font) {
        // A font asset that failed to load: texts keep the fallback font.
        Logger::Warn("UIHelper.RegisterFont: font " + fontName + " has no font asset; the default font stays");
        return;
    }
    auto dynamicFont = std::make_shared<UIDynamicFont>(fontName, std::move(font));
    if (idDfaultFont) UsingFont() = dynamicFont;
    UIFonts::RegisterFont(dynamicFont, alias);
}

void UIHelper::ChangeFont(const std::string &fontName, std::shared_ptr<const Font> font, const std::string &alias) {
    // Has to come first: RegisterFont overwrites the remembered font, and the old one could then
    // no longer be found.
    UnregisterFont();
    RegisterFont(fontName, std::move(font), alias, true);
}

void UIHelper::UnregisterFont() {
    if (UsingFont()) UIFonts::UnregisterFont(UsingFont());
}

bool UIHelper::HasPackage(const std::string &pkgName) { return UIPackage::GetByName(pkgName) != nullptr; }

void UIHelper::CreateObject(const std::string &pkgName, const std::string &itemName, UIComponent *obj) {
    if (!obj) return;
    UIPackage *package = UIPackage::GetByName(pkgName);
    if (!package) return;
    auto item = package->GetItem(itemName);
    if (!item) return;
    // ConstructFromResource takes no arguments, so the item must be attached to the object
    // beforehand.
    obj->SetPackageItem(item);
    UIPackage::ResetCreatedCounters();
    package->LoadItemAsset(*item);
    // Enter and Leave must stay paired, also when construction throws, hence the catch that leaves
    // and rethrows. The asset is loaded before Enter, so a failure there needs no Leave.
    UIPackage::EnterConstruction();
    try {
        obj->ConstructFromResource();
    } catch (...) {
        UIPackage::LeaveConstruction();
        throw;
    }
    UIPackage::LeaveConstruction();
}

// Does not change the remembered default font, so UIHelper::UnregisterFont does not act on a font
// registered here.
void FontHelper::RegisterFont(const std::string &fontName, std::shared_ptr<const Font> font) {
    UIFonts::RegisterFont(std::make_shared<UIDynamicFont>(fontName, std::move(font)), fontName);
}

} // namespace zemra
