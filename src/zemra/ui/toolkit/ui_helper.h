// Small toolkit utilities for the game: dynamic fonts from the catalog's font assets (one of them
// the default font), whether a package is added, and filling an existing object (an instance of a
// game class) from a package item. Main thread only.
#pragma once

#include "zemra/platform/catalog/font.h"
#include "zemra/platform/toolkit/ui_component.h"
#include "zemra/platform/toolkit/ui_fonts.h"

#include <memory>
#include <string>

namespace zemra {

class UIHelper {
public:
    // A dynamic font named `fontName` from `font`, registered under `alias`; with `idDfaultFont`
    // it is remembered as the default one (for UnregisterFont). A null font (an asset that did not
    // load) logs a warning and changes nothing: texts keep the fallback font.
    static void RegisterFont(const std::string &fontName, std::shared_ptr<const Font> font, const std::string &alias,
                             bool idDfaultFont);
    static void ChangeFont(const std::string &fontName, std::shared_ptr<const Font> font, const std::string &alias);
    // Unregisters the remembered default font (it stays remembered).
    static void UnregisterFont();
    static bool HasPackage(const std::string &pkgName);
    // Fills `obj` from the item: nothing when obj is null, or the package or item is missing.
    static void CreateObject(const std::string &pkgName, const std::string &itemName, UIComponent *obj);
};

class FontHelper {
public:
    // A dynamic font registered under its own name.
    static void RegisterFont(const std::string &fontName, std::shared_ptr<const Font> font);
};

} // namespace zemra
