/*
 * Builds object trees from JSON package descriptions and checks when resources load, who keeps
 * them alive and how errors read. AddPackage checks the whole description first and registers the
 * package when it is sound; CreateObject or ConstructFromResource then builds an item and asks the
 * package's resource loader for what that item needs. LoaderLog stands in for that loader and
 * records the requests, and GameWindow records when its construct hook runs. Packages live in a
 * shared registry keyed by name, so adding a name that is already there returns the existing
 * package.
 */
#include "zemra/platform/toolkit/ui_package.h"

#include "zemra/platform/catalog/asset_kinds.h"
#include "zemra/platform/catalog/texture.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/resources.h"
#include "zemra/platform/toolkit/ui_button.h"
#include "zemra/platform/toolkit/ui_image.h"
#include "zemra/platform/toolkit/ui_progress_bar.h"
#include "zemra/platform/toolkit/ui_root.h"
#include "platform/toolkit/toolkit_fixtures.h"
#include "support/content_tree.h"
#include "support/temp_dir.h"
#include "support/thrown.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

// The 2 x 2 size is what the icon's width is compared with below.
std::string RedPng() { return test::MakePng(2, 2); }

std::shared_ptr<Asset> DecodePng(const std::string &bytes) {
    std::string owned = bytes;
    AssetDecodeContext ctx{"atlas0.png", owned, nullptr, &owned};
    std::string error;
    auto asset = DecodeAsset("Texture2D", ctx, &error);
    // A fatal assertion cannot be used in a function that returns a value, so a failed decode is
    // reported here and null is returned.
    EXPECT_TRUE(asset) << error;
    return asset;
}

// The loader it hands out keeps a pointer to this log, so the log has to outlive every load made
// through it.
struct LoaderLog {
    std::vector<std::string> asked;
    UIPackage::ResourceLoader Loader(bool give = true) {
        return [this, give](const std::string &name, const std::string &ext, const std::string &type) {
            asked.push_back(name + ext + ":" + type);
            // An empty UIResource is how a loader says it has nothing to give; the package turns
            // that into an error.
            return give ? UIResource{DecodePng(RedPng()), DestroyMethod::None} : UIResource{};
        };
    }
};

// Shows that the children and their text are already in place when OnConstruct runs, since the
// hook reads the tip from a child.
class GameWindow : public UIComponent {
public:
    int constructed = 0;
    std::string tipAtConstruct;

protected:
    void OnConstruct() override {
        ++constructed;
        // There is no null check, so the item built into this class must have a text child named
        // "_tipText".
        tipAtConstruct = static_cast<UIText *>(GetChild("_tipText"))->Text();
    }
};

TEST(UIPackageTest, BuildsTheTreeInListedOrderAsAGameClass) {
    LoaderLog log;
    UIPackage *p = UIPackage::AddPackage(test::BootPackageJson, "UI/Boot/", log.Loader());
    EXPECT_EQ(p->Name(), "UI_HotfixLoad");
    EXPECT_EQ(p->AssetNamePrefix(), "UI/Boot/");
    // The empty prefix and null loader of this second call are dropped: the Icon built further
    // down still loads through the log.
    EXPECT_EQ(UIPackage::AddPackage(test::BootPackageJson, "", nullptr), p); // the one there
    EXPECT_TRUE(log.asked.empty()); // resources wait until an item needs them

    // The template argument makes the root object a GameWindow, while its children get the classes
    // that their kinds call for.
    auto *main = UIPackage::CreateObject<GameWindow>("UI_HotfixLoad", "Main");
    EXPECT_EQ(main->constructed, 1);
    EXPECT_EQ(main->tipAtConstruct, "获取设备信息中");
    EXPECT_EQ(main->Name(), "Main");
    EXPECT_EQ(main->Width(), 1625);
    std::vector<std::string> names;
    for (auto *c : main->Children()) names.push_back(c->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"_tipText", "loadProgress", "version_info", "channelMark",
                                               "DownloadDialog", "ErrorDialog"}));
    // A child that refers to another item takes its name, place and visibility from its own entry
    // and its size from the item. This one is called "DownloadDialog" but was built from "Dialog".
    auto *dialog = dynamic_cast<UIComponent *>(main->GetChild("DownloadDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->Visible());
    EXPECT_EQ(dialog->X(), 512);
    EXPECT_EQ(dialog->Width(), 600); // from the referenced item
    EXPECT_EQ(dialog->PackageItem()->name, "Dialog");
    auto *btn = dynamic_cast<UIButton *>(main->Find("DownloadDialog/btn"));
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ(btn->Title(), "确定");
    EXPECT_EQ(dynamic_cast<UIProgressBar *>(main->GetChild("loadProgress"))->Max(), 1);
    EXPECT_FALSE(main->GetChild("channelMark")->IsShown());
    // The mark's display hangs on the selected page of the "channel" controller, so changing the
    // page shows it with no call on the mark itself.
    main->GetController("channel")->SetSelectedIndex(1);
    EXPECT_TRUE(main->GetChild("channelMark")->IsShown());
    EXPECT_TRUE(log.asked.empty()); // Main uses no resource

    auto *icon = dynamic_cast<UIImage *>(UIPackage::CreateObject("UI_HotfixLoad", "Icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(log.asked, std::vector<std::string>{"atlas0.png:Texture2D"});
    EXPECT_EQ(icon->Width(), 2);
    // The second icon reuses the loaded atlas, so the number of requests stays at 1.
    UIPackage::CreateObject("UI_HotfixLoad", "Icon");
    EXPECT_EQ(log.asked.size(), 1u); // loaded once per package
}

TEST(UIPackageTest, ObjectsOutliveTheirRemovedPackage) {
    LoaderLog log;
    UIPackage::AddPackage(test::BootPackageJson, "", log.Loader());
    auto *icon = dynamic_cast<UIImage *>(UIPackage::CreateObject("UI_HotfixLoad", "Icon"));
    auto *main = dynamic_cast<UIComponent *>(UIPackage::CreateObject("UI_HotfixLoad", "Main"));
    UIPackage::RemovePackage("UI_HotfixLoad");
    UIPackage::RemovePackage("UI_HotfixLoad"); // no-op
    EXPECT_EQ(UIPackage::GetByName("UI_HotfixLoad"), nullptr);
    // The step lets deferred frees run first. The reads after it hold only if the objects
    // themselves keep the texture and the package item alive.
    Engine::Step(0.016f);
    EXPECT_EQ(icon->Texture()->Width(), 2);
    EXPECT_EQ(main->PackageItem()->name, "Main");
    EXPECT_EQ(main->GetChild("DownloadDialog")->Name(), "DownloadDialog");
    EXPECT_EQ(test::ThrownMessage([] { UIPackage::CreateObject("UI_HotfixLoad", "Main"); }),
              "UI package 'UI_HotfixLoad' is not added");
}

TEST(UIPackageTest, AResourceTheLoaderCannotGiveIsAClearErrorAndLeavesNothing) {
    LoaderLog log;
    // Adding the package succeeds although its loader gives nothing, because resources are not
    // asked for until an item is built.
    UIPackage::AddPackage(test::BootPackageJson, "", log.Loader(false));
    Engine::Step(0.016f);
    EXPECT_EQ(test::ThrownMessage([] { UIPackage::CreateObject("UI_HotfixLoad", "Icon"); }),
              "UI package 'UI_HotfixLoad', item 'Icon': resource 'atlas0.png' (Texture2D) could not be loaded");
    EXPECT_EQ(test::ThrownMessage([] { UIPackage::CreateObject("UI_HotfixLoad", "Nope"); }),
              "UI package 'UI_HotfixLoad', item 'Nope': no such item");
    // Icon is an image and not a GameWindow, yet the missing resource is the error reported.
    EXPECT_EQ(test::ThrownMessage([] { UIPackage::CreateObject<GameWindow>("UI_HotfixLoad", "Icon"); }),
              "UI package 'UI_HotfixLoad', item 'Icon': resource 'atlas0.png' (Texture2D) could not be loaded");
    EXPECT_EQ(UIRoot::Inst()->NumChildren(), 0);
    // Building into an existing object fails the same way, and it fails before the construct hook,
    // so the count stays at 0.
    auto *empty = UIObject::New<GameWindow>();
    empty->SetPackageItem(UIPackage::GetItem("UI_HotfixLoad", "Icon"));
    EXPECT_THROW(empty->ConstructFromResource(), ZemraException);
    EXPECT_EQ(empty->constructed, 0);
}

TEST(UIPackageTest, ConstructsAnExistingObjectFromAnItem) {
    UIPackage::AddPackage(test::BootPackageJson, "", nullptr);
    auto *window = UIObject::New<GameWindow>();
    window->SetPackageItem(UIPackage::GetItem("UI_HotfixLoad", "Main"));
    // Clears the counters so that they cover this one construction. The expected total is 6 + 2 *
    // 3 = 12, without the window, which existed before the reset.
    UIPackage::ResetCreatedCounters();
    // The enter and leave calls must be paired. Holding the depth at 1 here shows that
    // ConstructFromResource works inside a construction that is already open.
    UIPackage::EnterConstruction();
    EXPECT_EQ(UIPackage::ConstructingDepth(), 1);
    window->ConstructFromResource();
    UIPackage::LeaveConstruction();
    EXPECT_EQ(window->constructed, 1);
    EXPECT_EQ(window->NumChildren(), 6);
    EXPECT_EQ(UIPackage::ObjectsCreated(), 6 + 2 * 3); // the children, and each dialog's three
    EXPECT_EQ(UIPackage::GraphicsCreated(), 1);
    // A fresh object has an empty name, hence the empty quotes in the message.
    EXPECT_EQ(test::ThrownMessage([] { UIObject::New<GameWindow>()->ConstructFromResource(); }),
              "ConstructFromResource: '' has no package item");
}

TEST(UIPackageTest, BuiltinPackagesComeFromTheResourcesFolder) {
    test::TempDir dir;
    Resources::SetFolder(dir.Path().string());
    // The failed attempt leaves nothing behind, so the same call succeeds once the files exist.
    EXPECT_EQ(test::ThrownMessage([] { UIPackage::AddPackage("UI_HotfixLoad"); }),
              "UI package 'UI_HotfixLoad' is not in the built-in resources");
    // With just a name, the description is read from the package name plus "_fui.bytes", and a
    // resource from the package name, an underscore and the resource's file name.
    test::WriteFile(dir / "UI_HotfixLoad_fui.bytes", test::BootPackageJson);
    test::WriteFile(dir / "UI_HotfixLoad_atlas0.png", RedPng());
    UIPackage *p = UIPackage::AddPackage("UI_HotfixLoad");
    EXPECT_EQ(UIPackage::AddPackage("UI_HotfixLoad"), p);
    auto *icon = dynamic_cast<UIImage *>(UIPackage::CreateObject("UI_HotfixLoad", "Icon"));
    EXPECT_EQ(icon->Texture()->NativeTexture()->Name(), "UI_HotfixLoad_atlas0.png");
}

TEST(UIPackageTest, BadDescriptionsAreRefusedWhole) {
    const std::string truncated = test::BootPackageJson.substr(0, test::BootPackageJson.size() / 2);
    // Nests 40 components directly inside one another, which is past the limit of 32. Every
    // opening adds an object and an array, so every closing needs "]}"; the last four brackets
    // close the item and the package.
    std::string deep = R"({"name":"P","items":[{"name":"I","kind":"component","children":[)";
    for (int i = 0; i < 40; ++i) deep += R"({"kind":"component","children":[)";
    for (int i = 0; i < 40; ++i) deep += "]}";
    deep += "]}]}";
    std::string chain = R"({"name":"P","items":[)";
    // Long enough to overflow the stack if the chain were followed before the depth is checked.
    const int links = 100000;
    // Links the items by reference instead of nesting them: I0 holds I1, I1 holds I2, and so on.
    // The last item, I99999, has no children and no comma after it, which keeps the JSON valid.
    for (int i = 0; i < links; ++i) {
        chain += R"({"name":"I)" + std::to_string(i) + R"(","kind":"component")";
        chain += i + 1 < links ? R"(,"children":[{"kind":"component","item":"I)" + std::to_string(i + 1) + R"("}]},)" : "}";
    }
    chain += "]}";
    // The message is a fragment to be found in the error, so the parser's own wording can be left
    // out. The package is called '?' while it has no accepted name, as with "../P".
    struct Case {
        std::string bytes, message;
    } cases[] = {
        {truncated, "UI package '?': the description is not JSON ("},
        {"\xff\xfe", "UI package '?': the description is not JSON ("},
        {"[]", "UI package '?': the description is not a JSON object"},
        {R"({"name":"P","items":[{"name":"I","kind":"slider"}]})", "UI package 'P', item 'I': unknown kind \"slider\""},
        {R"({"name":"P","items":[{"name":"I","kind":"text"},{"name":"I","kind":"text"}]})",
         "UI package 'P', item 'I': a second item of that name"},
        {R"({"name":"P","items":[{"name":"I","kind":"component","children":[{"kind":"component","name":"d","item":"Gone"}]}]})",
         "UI package 'P', item 'I': child 'd': no item named \"Gone\""},
        {R"({"name":"P","items":[{"name":"I","kind":"component","children":[{"kind":"component","item":"I"}]}]})",
         "UI package 'P', item 'I': the item contains itself"},
        {deep, "UI package 'P', item 'I': "},
        {chain, "components nested deeper than 32"},
        {R"({"name":"P","items":[{"name":"I","kind":"image","resource":"atlas9"}]})",
         "UI package 'P', item 'I': resource \"atlas9\" is not listed in \"resources\""},
        {R"({"name":"P","resources":[{"name":"../x","ext":".png","type":"Texture2D"}],"items":[]})",
         "UI package 'P': resources[0]: the resource name must be a plain file name"},
        {R"({"name":"../P","items":[]})", "UI package '?': the package name must be a plain file name"},
        {R"({"name":"P","items":[{"name":"I","kind":"text","heigth":3}]})", "UI package 'P', item 'I': unknown key \"heigth\""},
        {R"({"name":"P","items":[{"name":"I","kind":"text","children":[]}]})",
         "UI package 'P', item 'I': only components have children"},
        {R"({"name":"P","items":[{"name":"I","kind":"text","color":"red"}]})",
         "UI package 'P', item 'I': \"color\" must be \"#rrggbb\" or \"#rrggbbaa\""},
        {R"({"name":"P","items":[{"name":"I","kind":"text","alpha":2}]})", "UI package 'P', item 'I': \"alpha\" is out of range (2)"},
        {R"({"name":"P","items":[{"name":"I","kind":"component","controllers":[{"name":"c","pages":0}]}]})",
         "UI package 'P', item 'I': controllers[0]: \"pages\" must be 1 to 1000"},
    };
    for (const auto &c : cases) {
        std::string message = test::ThrownMessage([&] { UIPackage::AddPackage(c.bytes, "", nullptr); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // A refused description must leave nothing registered. The next case also depends on this:
        // a leftover "P" would be returned as the existing package and its errors never raised.
        EXPECT_TRUE(UIPackage::Packages().empty()) << c.message;
    }
}

} // namespace
} // namespace zemra
