// A small package in the shape of the boot UI, shared by the toolkit tests.
#pragma once

#include <string>

namespace zemra::test {

// Main places the item Dialog twice, both hidden at first, although Dialog is defined after it, so
// items must be resolved by name and not in file order. channelMark is gated to page 1 of the
// three-page controller channel, and Icon draws on the resource atlas0. The names are the links
// between these parts, so renaming one means changing each reference to it. Being inline, the
// string is one object shared by all files that include this header; code that runs during static
// initialisation elsewhere should not rely on it being built yet.
inline const std::string BootPackageJson = R"({
  "name": "UI_HotfixLoad",
  "resources": [ {"name": "atlas0", "ext": ".png", "type": "Texture2D"} ],
  "items": [
    { "name": "Main", "kind": "component", "width": 1625, "height": 750, "fill": "#203040",
      "controllers": [ {"name": "channel", "pages": 3} ],
      "children": [
        {"kind": "text", "name": "_tipText", "x": 100, "y": 600, "width": 1400, "height": 40, "text": "获取设备信息中"},
        {"kind": "progress", "name": "loadProgress", "x": 100, "y": 660, "width": 1400, "height": 20, "max": 1},
        {"kind": "text", "name": "version_info", "x": 10, "y": 10, "width": 300, "height": 30, "text": "v{version=0.0.0}"},
        {"kind": "graph", "name": "channelMark", "width": 10, "height": 10, "fill": "#ff0000",
         "gate": {"controller": "channel", "pages": [1]}},
        {"kind": "component", "name": "DownloadDialog", "item": "Dialog", "x": 512, "y": 200, "visible": false},
        {"kind": "component", "name": "ErrorDialog", "item": "Dialog", "x": 512, "y": 200, "visible": false}
      ] },
    { "name": "Dialog", "kind": "component", "width": 600, "height": 300, "fill": "#ffffff",
      "children": [
        {"kind": "text", "name": "title", "width": 600, "height": 60, "align": "center"},
        {"kind": "text", "name": "content", "y": 60, "width": 600, "height": 160},
        {"kind": "button", "name": "btn", "x": 200, "y": 230, "width": 200, "height": 60, "title": "确定"}
      ] },
    { "name": "Icon", "kind": "image", "resource": "atlas0" }
  ]
})";

} // namespace zemra::test
