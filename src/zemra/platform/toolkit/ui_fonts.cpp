/*
 * Maps aliases to fonts and turns a text field's font name into the family to draw with. All
 * functions share one State, created on first use and emptied by the reset registry. Resolve goes
 * from the given name, or the default font for an empty one, through the alias map to a family,
 * and ends at the fallback family.
 */
#include "zemra/platform/toolkit/ui_fonts.h"

#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/log_console.h"

#include <algorithm>
#include <map>
#include <set>

namespace zemra {
namespace {

struct State {
    std::string defaultFont;
    std::map<std::string, std::shared_ptr<UIDynamicFont>> byAlias;
    std::set<std::string> warned;
};

State &TheState() {
    static State state;
    // The static makes registration happen once, on the first call. The reset assigns a fresh
    // State to the same object, which drops fonts, default name and warnings together.
    static const bool registered = ResetRegistry::Register("UIFonts", [] { state = State{}; });
    (void)registered;
    return state;
}

} // namespace

UIDynamicFont::UIDynamicFont(std::string name, std::shared_ptr<const Font> font)
    : _name(std::move(name)), _font(std::move(font)) {
    if (!_font) throw ZemraException("UIDynamicFont '" + _name + "': no font");
}

const std::string &UIDynamicFont::Family() const { return _font->FamilyName(); }

const std::string &UIFonts::DefaultFont() { return TheState().defaultFont; }
void UIFonts::SetDefaultFont(std::string name) { TheState().defaultFont = std::move(name); }

void UIFonts::RegisterFont(std::shared_ptr<UIDynamicFont> font, std::string alias) {
    if (!font) throw ZemraException("UIFonts::RegisterFont: no font");
    if (alias.empty()) alias = font->Name();
    // Forgets an earlier warning, so the alias warns again if it is later unregistered and still
    // used.
    TheState().warned.erase(alias);
    TheState().byAlias[alias] = std::move(font);
}

void UIFonts::UnregisterFont(const std::shared_ptr<UIDynamicFont> &font) {
    // Compares pointers, so another font object with the same name stays registered.
    std::erase_if(TheState().byAlias, [&](const auto &e) { return e.second == font; });
}

std::shared_ptr<UIDynamicFont> UIFonts::Find(const std::string &alias) {
    auto &m = TheState().byAlias;
    auto it = m.find(alias);
    return it == m.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<UIDynamicFont>> UIFonts::Registered() {
    std::vector<std::shared_ptr<UIDynamicFont>> all;
    for (auto &[alias, font] : TheState().byAlias) {
        // A font under two aliases appears twice in the map but is listed once, at its first alias
        // in sorted order.
        if (std::find(all.begin(), all.end(), font) == all.end()) all.push_back(font);
    }
    return all;
}

std::string UIFonts::Resolve(const std::string &font) {
    const std::string &name = font.empty() ? TheState().defaultFont : font;
    // Asking for the fallback family by name, or having no default font, is a normal case and
    // gives no warning.
    if (name.empty() || name == FallbackFamily) return FallbackFamily;
    if (auto registered = Find(name)) return registered->Family();
    // insert reports true only the first time a name goes in, which limits the warning to one per
    // name.
    if (TheState().warned.insert(name).second)
        LogConsole::Warning("UI font '" + name + "' is not registered; drawing with " + FallbackFamily);
    return FallbackFamily;
}

} // namespace zemra
