// The parsed form of a UI package description (docs/formats.md, "UI package description"): plain
// structs the package reader fills once when a package is added and the object builder walks each
// time an object is created. Items are shared, so objects made from a removed package keep theirs.
#pragma once

#include "zemra/platform/engine/math.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zemra {

enum class UINodeKind { Object, Component, Text, Button, Progress, Graph, Image, Loader };
std::string ToString(UINodeKind kind);

enum class UIAlign { Left, Center, Right };
enum class UIVerticalAlign { Top, Middle, Bottom };

struct UIControllerDescription {
    std::string name;
    std::vector<std::string> pages; // names, "" for unnamed pages
    int selected = 0;
};

struct UIPackageItem;

// One node of an item's tree. Fields a kind does not use keep their defaults.
struct UINodeDescription {
    UINodeKind kind = UINodeKind::Object;
    std::string name;
    float x = 0, y = 0;
    std::optional<float> width, height;
    Vec2 pivot;
    bool pivotAsAnchor = false;
    bool visible = true, touchable = true, opaque = true;
    float alpha = 1;
    int sortingOrder = 0;
    // Shown only on these pages of the named controller of an enclosing component.
    std::string gateController;
    std::vector<int> gatePages;

    // component: a reference to another item of the package, or inline children and controllers
    std::string item;
    std::shared_ptr<const UIPackageItem> itemRef; // resolved when the package is read
    std::vector<UIControllerDescription> controllers;
    std::vector<UINodeDescription> children;
    // text, button title, progress bar label font
    std::string text, font;
    float fontSize = 24;
    Color color{0, 0, 0, 1};
    UIAlign align = UIAlign::Left;
    UIVerticalAlign verticalAlign = UIVerticalAlign::Top;
    bool singleLine = false;
    // component background, button face, progress bar track and fill, graph fill and line
    std::optional<Color> fill;
    Color barColor{0.2f, 0.6f, 1, 1};
    float lineSize = 0;
    Color lineColor{0, 0, 0, 1};
    // progress
    double value = 0, max = 100;
    // image: a resource of the package; loader: an address
    std::string resource, address;
};

struct UIResourceDescription {
    std::string name, ext, type; // "atlas0", ".png", "Texture2D"
};

struct UIPackageItem {
    std::string packageName;
    std::string name;
    UINodeDescription root;
    // Indices into the package's resources that the item's tree (references included) uses.
    std::vector<size_t> resources;
};

struct UIPackageDescription {
    std::string name;
    std::vector<UIResourceDescription> resources;
    std::vector<std::shared_ptr<UIPackageItem>> items;

    // Deepest nesting of components (inline or by reference) an item may reach.
    static constexpr int MaxDepth = 32;
    // Reads and checks description bytes (UTF-8 JSON). Throws ZemraException naming the package
    // and the item ("UI package 'P', item 'I': <problem>") for anything malformed.
    static UIPackageDescription Parse(std::string_view bytes);
};

} // namespace zemra
