// UIFonts: the toolkit's font registry. Dynamic fonts are made from the catalog layer's font assets
// and registered under an alias; text fields name a font by alias or family, and the default font
// (by name) stands in for "". A name nobody registered falls back to the fallback family (Noto Sans
// CJK, which draws the Chinese texts) with one warning per name. Main thread only.
#pragma once

#include "zemra/platform/catalog/font.h"

#include <memory>
#include <string>
#include <vector>

namespace zemra {

class UIDynamicFont {
public:
    UIDynamicFont(std::string name, std::shared_ptr<const Font> font);
    const std::string &Name() const { return _name; }
    const std::shared_ptr<const Font> &NativeFont() const { return _font; }
    // The family the renderer asks for: the font file's family name.
    const std::string &Family() const;

private:
    std::string _name;
    std::shared_ptr<const Font> _font;
};

class UIFonts {
public:
    static constexpr const char *FallbackFamily = "Noto Sans CJK SC";

    static const std::string &DefaultFont();
    static void SetDefaultFont(std::string name);

    // Registers under `alias` ("" = the font's own name); a second font under the same alias replaces it.
    static void RegisterFont(std::shared_ptr<UIDynamicFont> font, std::string alias = {});
    // Removes every alias of this font.
    static void UnregisterFont(const std::shared_ptr<UIDynamicFont> &font);
    // Null when nothing is registered under the name.
    static std::shared_ptr<UIDynamicFont> Find(const std::string &alias);
    // Every registered font, once each (the renderer loads their bytes).
    static std::vector<std::shared_ptr<UIDynamicFont>> Registered();

    // The family to draw a text field's font with: "" means the default font; an unregistered name
    // falls back to FallbackFamily with one warning per name.
    static std::string Resolve(const std::string &font);
};

} // namespace zemra
