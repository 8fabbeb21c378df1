/*
 * Supplies the package, the binding table and the window behaviour that the toolkit window tests
 * share. The macros register the classes and name their bindable fields, the JSON describes the
 * component trees, and the table joins the two by child index, so the order of children in the
 * JSON must agree with the table. The loader serves packages from memory: it adds one at once but
 * queues the completion callback until Answer() runs it.
 */
#include "ui/toolkit/toolkit_windows.h"

#include "ui/toolkit/binding_table.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/ui/base/window_manager.h"
#include "zemra/ui/base/ui_constants.h"

namespace zemra::test {

// The first string is the layer, as in WindowManager::Register. TopBar has none, since it is a
// header shown with another window.
ZEMRA_UI_WINDOW(ShopWnd, "Normal", "ShopWnd", "Shop", "TopBar");
ZEMRA_UI_WINDOW(KeptWnd, "Normal", "KeptWnd", "Shop");
ZEMRA_UI_WINDOW(CenterWnd, "Normal", "CenterWnd", "Shop");
ZEMRA_UI_WINDOW(FullWnd, "Normal", "FullWnd", "Shop");
ZEMRA_UI_WINDOW(TipPop, "Pop", "TipPop", "Shop");
ZEMRA_UI_WINDOW(DimPop, "Pop", "DimPop", "Shop");
ZEMRA_UI_WINDOW(TopBar, "", "TopBar", "Shop");
ZEMRA_UI_PROP(ShopWnd, title);
ZEMRA_UI_PROP(ShopWnd, closeBtn);
ZEMRA_UI_PROP(ShopWnd, cells);
ZEMRA_UI_PROP(KeptWnd, title);
ZEMRA_UI_PROP(TopBar, coins);

std::string ShopPackageJson(bool withAtlas) {
    // ShopWnd and KeptWnd share this layout and differ in name and fill. The children title,
    // closeBtn and list must stay at 0, 1 and 2 for the binding table; the optional image comes
    // last so that it shifts none of them.
    auto shop = [withAtlas](const char *name, const char *fill) {
        return std::string(R"({"name":")") + name + R"(","kind":"component","width":800,"height":1000,"fill":")" + fill +
               R"(","children":[
          {"kind":"text","name":"title","x":40,"y":40,"width":720,"height":80,"fontSize":48,"text":"商店 )" + name + R"("},
          {"kind":"button","name":"closeBtn","x":640,"y":860,"width":140,"height":100,"title":"关闭","fill":"#c04040","color":"#ffffff"},
          {"kind":"component","name":"list","x":40,"y":160,"width":720,"height":600,"fill":"#ffffff","children":[
            {"kind":"text","name":"cell0","x":20,"y":20,"width":680,"height":60,"text":"宝石 x10","fontSize":36},
            {"kind":"text","name":"cell1","x":20,"y":100,"width":680,"height":60,"text":"金币 x500","fontSize":36},
            {"kind":"text","name":"cell2","x":20,"y":180,"width":680,"height":60,"text":"体力 x5","fontSize":36}]})" +
               std::string(withAtlas ? R"(,{"kind":"image","name":"bg","x":680,"y":30,"width":80,"height":80,"resource":"atlas0"})" : "") +
               "]}";
    };
    // The resource list is present only with the atlas, and its "atlas0" is the name that the
    // image's "resource" refers to.
    return std::string(withAtlas ? R"({"name":"Shop","resources":[{"name":"atlas0","ext":".png","type":"Texture2D"}],"items":[)"
                                 : R"({"name":"Shop","items":[)") + shop("ShopWnd", "#f0e0c0") + "," + shop("KeptWnd", "#c0e0f0") + R"(,
      {"name":"CenterWnd","kind":"component","width":600,"height":400,"fill":"#80c080","children":[
        {"kind":"text","name":"t","x":20,"y":20,"width":560,"height":60,"fontSize":40,"text":"Center：保持设计尺寸"}]},
      {"name":"FullWnd","kind":"component","fill":"#304060","children":[
        {"kind":"text","name":"t","x":40,"y":40,"width":1000,"height":60,"fontSize":40,"color":"#ffffff","text":"FullScreen：铺满画布"}]},
      {"name":"TipPop","kind":"component","width":600,"height":360,"fill":"#ffffff","children":[
        {"kind":"text","name":"msg","x":30,"y":40,"width":540,"height":160,"fontSize":40,"text":"确定购买吗？"},
        {"kind":"button","name":"okBtn","x":200,"y":240,"width":200,"height":90,"title":"确定","fill":"#40a040","color":"#ffffff"}]},
      {"name":"DimPop","kind":"component","width":600,"height":360,"fill":"#ffffff","children":[
        {"kind":"text","name":"msg","x":30,"y":40,"width":540,"height":160,"fontSize":40,"text":"背景变暗的弹窗"}]},
      {"name":"TopBar","kind":"component","children":[
        {"kind":"graph","name":"bar","width":1080,"height":120,"fill":"#202020c0"},
        {"kind":"text","name":"coins","x":40,"y":30,"width":600,"height":60,"fontSize":44,"color":"#ffd700","text":"金币 {n=1200}"}]}
    ]})";
}

// The path {0} is title and {1} is closeBtn. The cells bytes start with 3 elements; then 2, 2, 0
// is a path of length 2 that goes to child 2 (list) and its child 0 (cell0), and the next two end
// at cell1 and cell2. In TopBar, coins is child 1 because the bar graph comes first.
std::vector<uint8_t> ShopBindingTable() {
    std::vector<BindingGroup> window = {{UIPropType::Node, {{"title", {0}}, {"closeBtn", {1}}}},
                                        {UIPropType::ArrayNode, {{"cells", {3, 2, 2, 0, 2, 2, 1, 2, 2, 2}}}}};
    return WriteBindingTable({{"ShopWnd", window},
                              {"KeptWnd", window},
                              {"TopBar", {{UIPropType::Node, {{"coins", {1}}}}}}});
}

void ShopWnd::OnInit() {
    Journal::Note(Name(), ".OnInit");
    // closeBtn stays null when no binding has filled it, hence the test. The listener captures a
    // copy of the name instead of the window, so it holds no pointer to an object that closing may
    // dispose.
    if (closeBtn) closeBtn->AddClickListener([name = Name()] { WindowManager::CloseWindow(name); });
}

void ShopWnd::OnShow(const std::any &) {
    // Stores a copy, so a later change of the global rectangle does not alter what OnShow saw.
    adapterAtShow = UIConstants::AdapterRect;
    Journal::Note(Name(), ".OnShow");
}

// The request is recorded before the lookup, so loads also lists names that are not in packages.
void MemoryPackageLoader::Load(const std::string &packageName, std::function<void(bool)> complete) {
    loads.push_back(packageName);
    auto it = packages.find(packageName);
    bool ok = it != packages.end();
    // Only the notification is delayed: between Load and Answer() the package already exists, but
    // the caller has not been told.
    if (ok) UIPackage::AddPackage(it->second, "", nullptr);
    // An unknown name is queued as well and later answers false, so the caller is not left
    // waiting. The result is captured by value, as found at the time of the request.
    pending.push_back([complete = std::move(complete), ok] { complete(ok); });
}

} // namespace zemra::test
