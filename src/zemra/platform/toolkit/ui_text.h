// UIText: a text field. Its text may hold template placeholders "{name=default}" (the default may be
// empty: "{uid=}"): the shown text replaces each one with the variable applied last by
// FlushVars(), or with its default. Font, size, colour, alignment and wrapping are read by the
// renderer. Main thread only.
#pragma once

#include "zemra/platform/toolkit/ui_object.h"
#include "zemra/platform/toolkit/ui_package_item.h"

#include <map>
#include <string>

namespace zemra {

class UIText : public UIObject {
public:
    const char *Kind() const override { return "text"; }

    // The text as set, placeholders included.
    const std::string &Text() const { return _text; }
    void SetText(std::string text);
    // What is drawn: placeholders filled from the applied variables or their defaults.
    const std::string &ShownText() const { return _shown; }

    // Stages a variable; it shows after FlushVars(). Returns this for chaining.
    UIText *SetVar(const std::string &name, std::string value);
    void FlushVars();
    // Drops the variables (staged and applied).
    void ClearVars();

    // A font name or registered alias; "" is the default font.
    const std::string &Font() const { return _font; }
    void SetFont(std::string font) { _font = std::move(font); }
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size) { _fontSize = size; }
    Color TextColor() const { return _color; }
    void SetTextColor(Color color) { _color = color; }
    UIAlign Align() const { return _align; }
    void SetAlign(UIAlign align) { _align = align; }
    UIVerticalAlign VerticalAlign() const { return _verticalAlign; }
    void SetVerticalAlign(UIVerticalAlign align) { _verticalAlign = align; }
    // Single-line fields do not wrap at their width.
    bool SingleLine() const { return _singleLine; }
    void SetSingleLine(bool singleLine) { _singleLine = singleLine; }

    // Fills the placeholders of `text` from `vars` (a missing variable takes the default).
    static std::string ApplyTemplate(const std::string &text, const std::map<std::string, std::string> &vars);

private:
    std::string _text, _shown, _font;
    std::map<std::string, std::string> _staged, _applied;
    float _fontSize = 24;
    Color _color{0, 0, 0, 1};
    UIAlign _align = UIAlign::Left;
    UIVerticalAlign _verticalAlign = UIVerticalAlign::Top;
    bool _singleLine = false;
};

} // namespace zemra
