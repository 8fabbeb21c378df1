/*
 * Turns the JSON bytes of a package description into checked structs and throws a ZemraException
 * at the first problem. Parse first lets Node and its helpers build each item's tree, with
 * references to other items kept as plain names. Resolver::Visit then follows those names to
 * reject unknown items, cycles and deep nesting, and gathers the resources each item uses. Link
 * comes last and turns the names into shared pointers: a cycle of such pointers would never be
 * freed, so it must not run before the checks. A Context and a position string are handed down so
 * that messages can say where a bad value sits.
 */
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/formats/json_value.h"
#include "zemra/platform/toolkit/ui_package_item.h"

#include <cmath>
#include <set>
#include <unordered_map>

namespace zemra {

// These spellings are the ones KindOf accepts. The switch has no default case, so "?" is reached
// only for a value outside the enum.
std::string ToString(UINodeKind kind) {
    switch (kind) {
    case UINodeKind::Object: return "object";
    case UINodeKind::Component: return "component";
    case UINodeKind::Text: return "text";
    case UINodeKind::Button: return "button";
    case UINodeKind::Progress: return "progress";
    case UINodeKind::Graph: return "graph";
    case UINodeKind::Image: return "image";
    case UINodeKind::Loader: return "loader";
    }
    return "?";
}

namespace {

// Bounds both the pages of a controller and the page numbers of a gate, so a short number in the
// JSON cannot ask for a huge vector.
constexpr int MaxPages = 1000;

// Throws with the package and item in front: "UI package 'P', item 'I': <at>: <problem>".
struct Context {
    // The "?" stands in messages raised before Parse has read a usable package name. An empty item
    // means the problem belongs to the package as a whole.
    std::string package = "?", item;
    // Callers rely on this not returning: they use a pointer or value right after the check that
    // would have failed, without an else branch.
    [[noreturn]] void Fail(const std::string &at, const std::string &problem) const {
        std::string where = "UI package '" + package + "'";
        if (!item.empty()) where += ", item '" + item + "'";
        throw ZemraException(where + ": " + (at.empty() ? "" : at + ": ") + problem);
    }
};

const JsonValue *Get(const JsonValue &o, const char *key) { return o.Find(key); }

// "children[2].controllers[0]": where a value sits inside its item.
std::string Sub(const std::string &at, const std::string &part) { return at.empty() ? part : at + "." + part; }

// A missing optional key and a present empty string both give "", so callers that must tell them
// apart ask Get as well. `required` demands only that the key is present; an empty value still
// passes.
std::string String(const Context &c, const JsonValue &o, const char *key, const std::string &at, bool required = false) {
    const JsonValue *v = Get(o, key);
    if (!v) {
        if (required) c.Fail(at, std::string("\"") + key + "\" is missing");
        return {};
    }
    if (!v->IsString()) c.Fail(at, std::string("\"") + key + "\" must be a string");
    return v->AsString();
}

// The fallback is returned without a range check. Callers cast the result to float or int, so the
// range they pass must fit the target type.
double Number(const Context &c, const JsonValue &o, const char *key, const std::string &at, double fallback,
              double min = -1e9, double max = 1e9) {
    const JsonValue *v = Get(o, key);
    if (!v) return fallback;
    if (!v->IsNumber()) c.Fail(at, std::string("\"") + key + "\" must be a number");
    double d = v->ToDouble();
    // NaN compares false with both bounds and would slip through them, hence the separate
    // finiteness test.
    if (!std::isfinite(d) || d < min || d > max)
        c.Fail(at, std::string("\"") + key + "\" is out of range (" + v->Text() + ")");
    return d;
}

bool Bool(const Context &c, const JsonValue &o, const char *key, const std::string &at, bool fallback) {
    const JsonValue *v = Get(o, key);
    if (!v) return fallback;
    if (!v->IsBoolean()) c.Fail(at, std::string("\"") + key + "\" must be true or false");
    return v->ToBool();
}

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// Gives nullopt only when the key is absent, which lets the caller keep its default colour. A
// present but empty string goes on to the length check and fails there.
std::optional<Color> ColorField(const Context &c, const JsonValue &o, const char *key, const std::string &at) {
    std::string text = String(c, o, key, at);
    if (text.empty() && !Get(o, key)) return std::nullopt;
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        c.Fail(at, std::string("\"") + key + "\" must be \"#rrggbb\" or \"#rrggbbaa\"");
    // Alpha starts at 1 because the seven-character form never writes the fourth channel.
    float channels[4] = {0, 0, 0, 1};
    // Starts after the '#' and takes two digits per channel; the lengths 7 and 9 guarantee that
    // text[i + 1] exists. "#ff8000" gives 255/255 = 1, 128/255 = about 0.502 and 0, with alpha
    // left at 1.
    for (size_t i = 1, n = 0; i < text.size(); i += 2, ++n) {
        int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) c.Fail(at, std::string("\"") + key + "\" has a digit that is not hexadecimal");
        channels[n] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

// The NUL test matters because a std::string can hold one in the middle, while file functions that
// take C strings would stop there and use a shorter name.
bool PlainName(const std::string &name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// One set serves all kinds, so a key meant for another kind passes here unless Node rejects it
// itself. A new field has to be listed here as well as read in Node, or descriptions using it fail
// as unknown.
const std::set<std::string> &KnownKeys() {
    static const std::set<std::string> keys = {
        "kind",   "name",     "x",         "y",        "width",      "height",  "pivot",    "pivotAsAnchor",
        "visible", "touchable", "opaque",  "alpha",    "sortingOrder", "gate",  "item",     "controllers",
        "children", "text",   "font",      "fontSize", "color",      "align",   "valign",   "singleLine",
        "title", "fill",   "barColor", "lineSize",  "lineColor", "value",     "max",     "resource", "address"};
    return keys;
}

// The reverse of ToString; a new kind needs an entry in both.
UINodeKind KindOf(const Context &c, const std::string &kind, const std::string &at) {
    static const std::unordered_map<std::string, UINodeKind> kinds = {
        {"object", UINodeKind::Object}, {"component", UINodeKind::Component}, {"text", UINodeKind::Text},
        {"button", UINodeKind::Button}, {"progress", UINodeKind::Progress},   {"graph", UINodeKind::Graph},
        {"image", UINodeKind::Image},   {"loader", UINodeKind::Loader}};
    auto it = kinds.find(kind);
    if (it == kinds.end()) c.Fail(at, "unknown kind \"" + kind + "\"");
    return it->second;
}

// Both forms of "pages" end up as a list of names, so the page count is always pages.size(). At
// least one page is required, which keeps the default selection 0 valid.
std::vector<UIControllerDescription> Controllers(const Context &c, const JsonValue &o, const std::string &at) {
    std::vector<UIControllerDescription> out;
    const JsonValue *list = Get(o, "controllers");
    if (!list) return out;
    if (!list->IsArray()) c.Fail(at, "\"controllers\" must be an array");
    for (size_t i = 0; i < list->Count(); ++i) {
        const JsonValue &d = list->At(i);
        std::string here = Sub(at, "controllers[" + std::to_string(i) + "]");
        if (!d.IsObject()) c.Fail(here, "a controller is an object");
        UIControllerDescription controller;
        controller.name = String(c, d, "name", here, true);
        const JsonValue *pages = Get(d, "pages");
        if (!pages) c.Fail(here, "\"pages\" is missing");
        if (pages->IsInteger()) {
            int64_t n = pages->ToInt64();
            if (n < 1 || n > MaxPages) c.Fail(here, "\"pages\" must be 1 to " + std::to_string(MaxPages));
            // A count makes unnamed pages: 3 gives three empty strings.
            controller.pages.assign(static_cast<size_t>(n), std::string());
        } else if (pages->IsArray()) {
            if (pages->Count() < 1 || pages->Count() > MaxPages)
                c.Fail(here, "\"pages\" must list 1 to " + std::to_string(MaxPages) + " pages");
            for (const JsonValue &p : pages->Elements()) {
                if (!p.IsString()) c.Fail(here, "page names are strings");
                controller.pages.push_back(p.AsString());
            }
        } else {
            c.Fail(here, "\"pages\" is a count or a list of names");
        }
        // Number limits the value enough for the cast, which drops a fraction; the next line then
        // compares it with the real page count. With 3 pages, 2 is the highest accepted.
        controller.selected = static_cast<int>(Number(c, d, "selected", here, 0, 0, MaxPages));
        if (controller.selected >= static_cast<int>(controller.pages.size())) c.Fail(here, "\"selected\" is out of range");
        // Gates refer to controllers by name, so two of the same name in one component would be
        // ambiguous.
        for (const auto &other : out) {
            if (other.name == controller.name) c.Fail(here, "a second controller named \"" + controller.name + "\"");
        }
        out.push_back(std::move(controller));
    }
    return out;
}

// Builds one node and, through recursion, everything below it. `depth` is 1 for an item's root and
// grows by one per level whatever the child's kind, so the check below also bounds the recursion.
// `at` is empty for the root and grows to paths such as "children[2].children[0]".
UINodeDescription Node(const Context &c, const JsonValue &o, const std::string &at, int depth,
                       const std::unordered_map<std::string, size_t> &resources) {
    if (!o.IsObject()) c.Fail(at, "a node is an object");
    if (depth > UIPackageDescription::MaxDepth)
        c.Fail(at, "components nested deeper than " + std::to_string(UIPackageDescription::MaxDepth));
    for (const auto &key : o.Keys()) {
        if (!KnownKeys().count(key)) c.Fail(at, "unknown key \"" + key + "\"");
    }
    UINodeDescription n;
    n.kind = KindOf(c, String(c, o, "kind", at, true), at);
    n.name = String(c, o, "name", at);
    n.x = static_cast<float>(Number(c, o, "x", at, 0));
    n.y = static_cast<float>(Number(c, o, "y", at, 0));
    // Set only when the key is present, so an unset size stays distinct from a size of 0. The
    // minimum of 0 refuses negative sizes.
    if (Get(o, "width")) n.width = static_cast<float>(Number(c, o, "width", at, 0, 0));
    if (Get(o, "height")) n.height = static_cast<float>(Number(c, o, "height", at, 0, 0));
    if (const JsonValue *p = Get(o, "pivot")) {
        if (!p->IsArray() || p->Count() != 2 || !p->At(size_t{0}).IsNumber() || !p->At(size_t{1}).IsNumber())
            c.Fail(at, "\"pivot\" must be [x, y]");
        n.pivot = {p->At(size_t{0}).ToFloat(), p->At(size_t{1}).ToFloat()};
        // The pivot does not go through Number, so finiteness is checked here, on the stored
        // floats. No other bound applies.
        if (!std::isfinite(n.pivot.x) || !std::isfinite(n.pivot.y)) c.Fail(at, "\"pivot\" is out of range");
    }
    n.pivotAsAnchor = Bool(c, o, "pivotAsAnchor", at, false);
    n.visible = Bool(c, o, "visible", at, true);
    n.touchable = Bool(c, o, "touchable", at, true);
    n.opaque = Bool(c, o, "opaque", at, true);
    n.alpha = static_cast<float>(Number(c, o, "alpha", at, 1, 0, 1));
    // The wider bounds replace Number's default of one billion either way, so the full int range
    // is accepted and the cast stays defined.
    n.sortingOrder = static_cast<int>(Number(c, o, "sortingOrder", at, 0, INT32_MIN, INT32_MAX));
    if (const JsonValue *g = Get(o, "gate")) {
        if (!g->IsObject()) c.Fail(at, "\"gate\" is {\"controller\": name, \"pages\": [...]}");
        n.gateController = String(c, *g, "controller", Sub(at, "gate"), true);
        const JsonValue *pages = Get(*g, "pages");
        if (!pages || !pages->IsArray()) c.Fail(Sub(at, "gate"), "\"pages\" must be an array of page numbers");
        // Page numbers are held only against MaxPages, since the controller is known just by name
        // here and belongs to an enclosing component.
        for (const JsonValue &p : pages->Elements()) {
            if (!p.IsInteger() || p.ToInt64() < 0 || p.ToInt64() >= MaxPages) c.Fail(Sub(at, "gate"), "a page is a page number");
            n.gatePages.push_back(static_cast<int>(p.ToInt64()));
        }
    }
    n.text = String(c, o, "text", at);
    // A button's title is kept in the same field as "text" and wins when both are given.
    if (Get(o, "title")) {
        if (n.kind != UINodeKind::Button) c.Fail(at, "only buttons have a \"title\"");
        n.text = String(c, o, "title", at);
    }
    n.font = String(c, o, "font", at);
    n.fontSize = static_cast<float>(Number(c, o, "fontSize", at, 24, 1, 1000));
    if (auto color = ColorField(c, o, "color", at)) n.color = *color;
    std::string align = String(c, o, "align", at);
    if (align == "center") n.align = UIAlign::Center;
    else if (align == "right") n.align = UIAlign::Right;
    else if (!align.empty() && align != "left") c.Fail(at, "\"align\" is left, center or right");
    std::string valign = String(c, o, "valign", at);
    if (valign == "middle") n.verticalAlign = UIVerticalAlign::Middle;
    else if (valign == "bottom") n.verticalAlign = UIVerticalAlign::Bottom;
    else if (!valign.empty() && valign != "top") c.Fail(at, "\"valign\" is top, middle or bottom");
    // Buttons are centred only when the alignment is absent or empty; an explicit "left" or "top"
    // keeps the struct's default.
    if (n.kind == UINodeKind::Button && align.empty()) n.align = UIAlign::Center;
    if (n.kind == UINodeKind::Button && valign.empty()) n.verticalAlign = UIVerticalAlign::Middle;
    n.singleLine = Bool(c, o, "singleLine", at, false);
    n.fill = ColorField(c, o, "fill", at);
    if (auto bar = ColorField(c, o, "barColor", at)) n.barColor = *bar;
    n.lineSize = static_cast<float>(Number(c, o, "lineSize", at, 0, 0, 1000));
    if (auto line = ColorField(c, o, "lineColor", at)) n.lineColor = *line;
    n.max = Number(c, o, "max", at, 100);
    n.value = Number(c, o, "value", at, 0);
    n.resource = String(c, o, "resource", at);
    // Resolver::Walk later looks this name up with at(), which relies on unlisted names having
    // been refused here.
    if (!n.resource.empty() && !resources.count(n.resource))
        c.Fail(at, "resource \"" + n.resource + "\" is not listed in \"resources\"");
    if (!n.resource.empty() && n.kind != UINodeKind::Image) c.Fail(at, "only images take a \"resource\"");
    n.address = String(c, o, "address", at);
    n.item = String(c, o, "item", at);
    bool container = n.kind == UINodeKind::Component;
    if (!n.item.empty() && !container) c.Fail(at, "only components refer to an \"item\"");
    if (Get(o, "controllers")) {
        if (!container) c.Fail(at, "only components have controllers");
        n.controllers = Controllers(c, o, at);
    }
    // Children may stand next to an "item" reference in the same component; Walk then counts the
    // deeper of the two.
    if (const JsonValue *children = Get(o, "children")) {
        if (!container) c.Fail(at, "only components have children");
        if (!children->IsArray()) c.Fail(at, "\"children\" must be an array");
        n.children.reserve(children->Count());
        for (size_t i = 0; i < children->Count(); ++i)
            n.children.push_back(Node(c, children->At(i), Sub(at, "children[" + std::to_string(i) + "]"), depth + 1, resources));
    }
    return n;
}

// A depth-first search over the references between items. `index` maps an item name to its
// position in `items`, and the three vectors run parallel to `items`, so Parse must size them
// after the last item is read and before the first Visit. `base` and `items` are borrowed from
// Parse.
struct Resolver {
    const Context &base;
    std::vector<std::shared_ptr<UIPackageItem>> &items;
    std::unordered_map<std::string, size_t> index;
    std::vector<int> state; // 0 unseen, 1 on the path, 2 done
    std::vector<int> height; // deepest nesting below an item, itself included
    std::vector<std::set<size_t>> resources;
    int onPath = 0; // items being visited, so a long chain of references fails before the stack does

    // Checks references by name first: pointers are only set once no cycle exists.
    int Walk(size_t i, const UINodeDescription &n, const std::unordered_map<std::string, size_t> &res,
             std::set<size_t> &used) {
        // Messages should name the item that holds the bad reference, which changes as the walk
        // moves from item to item.
        Context c = base;
        c.item = items[i]->name;
        int deepest = 0;
        if (!n.resource.empty()) used.insert(res.at(n.resource));
        if (!n.item.empty()) {
            auto it = index.find(n.item);
            if (it == index.end()) c.Fail(n.name.empty() ? "" : "child '" + n.name + "'", "no item named \"" + n.item + "\"");
            deepest = Visit(it->second, res);
            // Must follow Visit, which stores the referenced item's resource set only when that
            // item is finished.
            used.insert(resources[it->second].begin(), resources[it->second].end());
        }
        for (const auto &child : n.children) deepest = std::max(deepest, Walk(i, child, res, used));
        // Only components add a level: a text counts 0, a component holding it 1, and a component
        // referring to an item of height 2 counts 3.
        return deepest + (n.kind == UINodeKind::Component ? 1 : 0);
    }

    // Returns the item's height, computing it once and reusing it for later references. If A
    // refers to B and B to A, A is marked 1, then B, and the second arrival at A finds the 1 and
    // fails. A throw leaves the marks as they are, since it ends Parse.
    int Visit(size_t i, const std::unordered_map<std::string, size_t> &res) {
        Context c = base;
        c.item = items[i]->name;
        if (state[i] == 1) c.Fail("", "the item contains itself");
        if (state[i] == 2) return height[i];
        if (++onPath > UIPackageDescription::MaxDepth)
            c.Fail("", "components nested deeper than " + std::to_string(UIPackageDescription::MaxDepth));
        state[i] = 1;
        std::set<size_t> used;
        height[i] = Walk(i, items[i]->root, res, used);
        // The onPath check alone is not enough: when short chains come first in the list, longer
        // ones end early at items already done and never build a long path. The height also counts
        // inline components.
        if (height[i] > UIPackageDescription::MaxDepth)
            c.Fail("", "components nested deeper than " + std::to_string(UIPackageDescription::MaxDepth));
        resources[i] = std::move(used);
        state[i] = 2;
        --onPath;
        return height[i];
    }

    // Goes through the item's own tree but not into referenced items, because Parse calls it for
    // every item. The lookup cannot miss, as Visit has already found each name.
    void Link(UINodeDescription &n) {
        if (!n.item.empty()) n.itemRef = items[index.at(n.item)];
        for (auto &child : n.children) Link(child);
    }
};

} // namespace

UIPackageDescription UIPackageDescription::Parse(std::string_view bytes) {
    Context c;
    std::string error;
    auto json = JsonValue::TryParse(bytes, &error);
    if (!json) c.Fail("", "the description is not JSON (" + error + ")");
    if (!json->IsObject()) c.Fail("", "the description is not a JSON object");
    UIPackageDescription d;
    d.name = String(c, *json, "name", "", true);
    if (!PlainName(d.name)) c.Fail("", "the package name must be a plain file name");
    // Set before the remaining checks so that their messages carry the package name.
    c.package = d.name;
    for (const auto &key : json->Keys()) {
        if (key != "name" && key != "resources" && key != "items") c.Fail("", "unknown key \"" + key + "\"");
    }
    std::unordered_map<std::string, size_t> resources;
    if (const JsonValue *list = json->Find("resources")) {
        if (!list->IsArray()) c.Fail("", "\"resources\" must be an array");
        for (size_t i = 0; i < list->Count(); ++i) {
            const JsonValue &r = list->At(i);
            std::string at = "resources[" + std::to_string(i) + "]";
            if (!r.IsObject()) c.Fail(at, "a resource is an object");
            UIResourceDescription res{String(c, r, "name", at, true), String(c, r, "ext", at),
                                      String(c, r, "type", at, true)};
            // Names become file names: nothing that leaves the package's folder.
            if (!PlainName(res.name + res.ext)) c.Fail(at, "the resource name must be a plain file name");
            // The size is read before the push below, so the map holds the index the resource is
            // about to get.
            if (!resources.emplace(res.name, d.resources.size()).second)
                c.Fail(at, "a second resource named \"" + res.name + "\"");
            d.resources.push_back(std::move(res));
        }
    }
    const JsonValue *items = json->Find("items");
    if (!items || !items->IsArray()) c.Fail("", "\"items\" must be an array");
    // Keeps references to `c` and to the still empty d.items; `index` is filled while the items
    // are read.
    Resolver resolver{c, d.items, {}, {}, {}, {}};
    for (size_t i = 0; i < items->Count(); ++i) {
        const JsonValue &o = items->At(i);
        std::string at = "items[" + std::to_string(i) + "]";
        if (!o.IsObject()) c.Fail(at, "an item is an object");
        Context ci = c;
        ci.item = String(c, o, "name", at, true);
        if (ci.item.empty()) c.Fail(at, "an item needs a name");
        // `i` is also the item's position in d.items, since each pass either adds one item or
        // throws.
        if (!resolver.index.emplace(ci.item, i).second) ci.Fail("", "a second item of that name");
        auto item = std::make_shared<UIPackageItem>();
        item->packageName = d.name;
        item->name = ci.item;
        item->root = Node(ci, o, "", 1, resources);
        // The item object is read as a node, so its "name" landed in the root node too; there it
        // is the item's name, not that of a child.
        item->root.name.clear();
        d.items.push_back(std::move(item));
    }
    resolver.state.assign(d.items.size(), 0);
    resolver.height.assign(d.items.size(), 0);
    resolver.resources.assign(d.items.size(), {});
    // All items are checked before any is linked.
    for (size_t i = 0; i < d.items.size(); ++i) resolver.Visit(i, resources);
    for (size_t i = 0; i < d.items.size(); ++i) {
        resolver.Link(d.items[i]->root);
        // The set hands over the indices in ascending order and without duplicates.
        d.items[i]->resources.assign(resolver.resources[i].begin(), resolver.resources[i].end());
    }
    return d;
}

} // namespace zemra
