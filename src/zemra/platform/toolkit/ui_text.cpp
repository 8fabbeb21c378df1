/*
 * Fills placeholders in one pass from left to right. SetText, FlushVars and ClearVars each rebuild
 * the shown text from the raw text, so a placeholder can be filled again with another value;
 * SetVar leaves the shown text alone.
 */
#include "zemra/platform/toolkit/ui_text.h"

namespace zemra {

std::string UIText::ApplyTemplate(const std::string &text, const std::map<std::string, std::string> &vars) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t open = text.find('{', i);
        if (open == std::string::npos) break;
        size_t close = text.find('}', open + 1);
        if (close == std::string::npos) break;
        // In "a{b{n=1}" the first brace is followed by another before the close, so "a{" is copied
        // as text and "{n=1}" is then matched by itself.
        size_t eq = text.find('=', open + 1);
        // Only "{name=default}" is a placeholder; other braces are text.
        if (eq == std::string::npos || eq > close || eq == open + 1 || text.find('{', open + 1) < close) {
            out.append(text, i, open + 1 - i);
            i = open + 1;
            continue;
        }
        out.append(text, i, open - i);
        std::string name = text.substr(open + 1, eq - open - 1);
        auto it = vars.find(name);
        if (it != vars.end())
            out += it->second;
        else
            out.append(text, eq + 1, close - eq - 1);
        // Scanning resumes after the placeholder in the source, so braces inside an inserted value
        // are not expanded.
        i = close + 1;
    }
    out.append(text, i, std::string::npos);
    return out;
}

void UIText::SetText(std::string text) {
    _text = std::move(text);
    _shown = ApplyTemplate(_text, _applied);
}

UIText *UIText::SetVar(const std::string &name, std::string value) {
    _staged[name] = std::move(value);
    return this;
}

void UIText::FlushVars() {
    // Names not staged this time keep the value applied earlier.
    for (auto &[name, value] : _staged) _applied[name] = value;
    _staged.clear();
    _shown = ApplyTemplate(_text, _applied);
}

void UIText::ClearVars() {
    _staged.clear();
    _applied.clear();
    _shown = ApplyTemplate(_text, _applied);
}

} // namespace zemra
