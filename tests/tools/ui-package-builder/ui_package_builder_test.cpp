/*
 * Builds a UI package from a JSON description and uses the result as a game would: the written
 * bytes are added as a package, a screen is created from it, resized, animated, rendered and
 * clicked. Bad resources must be refused with an exact message and leave the output folder empty.
 * The command line program is run as a separate process to check its exit status and output. The
 * tests share one description of a loading screen, whose item names and positions the expectations
 * depend on.
 */
#include "ui-package-builder/ui_package_builder.h"

#include "zemra/platform/catalog/asset_kinds.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/screen.h"
#include "zemra/platform/toolkit/ui_button.h"
#include "zemra/platform/toolkit/ui_input.h"
#include "zemra/platform/toolkit/ui_package.h"
#include "zemra/platform/toolkit/ui_progress_bar.h"
#include "zemra/platform/toolkit/ui_renderer.h"
#include "zemra/platform/toolkit/ui_root.h"
#include "zemra/platform/toolkit/ui_stage.h"
#include "zemra/platform/toolkit/ui_text.h"
#include "support/content_tree.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/thrown.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zemra {
namespace {

namespace fs = std::filesystem;

// A loading screen as a game would describe it: a centred dialog over a background, a logo image,
// a progress bar and Chinese texts.
const std::string LoadingJson = R"({
  "name": "Loading",
  "resources": [ {"name": "logo", "ext": ".png", "type": "Texture2D"} ],
  "items": [
    { "name": "Screen", "kind": "component", "width": 1625, "height": 750, "fill": "#1d2b3a",
      "controllers": [ {"name": "state", "pages": ["loading", "failed"]} ],
      "children": [
        {"kind": "image", "name": "logo", "resource": "logo", "x": 740, "y": 80, "width": 144, "height": 144},
        {"kind": "text", "name": "title", "x": 0, "y": 236, "width": 1625, "height": 60, "align": "center",
         "fontSize": 44, "color": "#ffffff", "text": "正在加载资源"},
        {"kind": "text", "name": "tip", "x": 262, "y": 572, "width": 1100, "height": 36, "fontSize": 26,
         "color": "#c8d6e5", "text": "版本 {version=0.0.0}，请稍候……"},
        {"kind": "progress", "name": "bar", "x": 262, "y": 620, "width": 1100, "height": 24, "max": 1,
         "fill": "#34495e", "barColor": "#2ecc71"},
        {"kind": "component", "name": "Dialog", "item": "Dialog", "x": 512, "y": 310,
         "gate": {"controller": "state", "pages": [1]}}
      ] },
    { "name": "Dialog", "kind": "component", "width": 600, "height": 240, "fill": "#f5f6fa",
      "children": [
        {"kind": "text", "name": "content", "x": 20, "y": 20, "width": 560, "height": 120, "fontSize": 28,
         "text": "网络连接失败，请检查网络后重试。The connection failed, please check your network and retry."},
        {"kind": "button", "name": "btn", "x": 200, "y": 160, "width": 200, "height": 60, "fontSize": 28,
         "title": "重试", "fill": "#dcdde1"}
      ] }
  ]
})";

// The code side of the "Screen" item: it keeps hold of the progress bar and reacts to the retry
// button.
class LoadingScreen : public UIComponent {
public:
    UIProgressBar *bar = nullptr;
    int retries = 0;

protected:
    // Looks up children by their names in the description. The casts are unchecked, so the kinds
    // there must stay "progress" for the bar and "button" for the one inside the dialog.
    void OnConstruct() override {
        bar = static_cast<UIProgressBar *>(GetChild("bar"));
        static_cast<UIButton *>(Find("Dialog/btn"))->SetClickAction([this] {
            ++retries;
            // Page 0 is "loading". The dialog is gated to page 1, so a retry hides it along with
            // its button.
            GetController("state")->SetSelectedIndex(0);
        });
    }
};

// Pictures of these tests go beside the build, for docs/screens/toolkit/.
fs::path ScreenFile(const std::string &name) {
    // Creating the folders again when they already exist is not an error, so each picture can ask
    // for its path independently.
    fs::path dir = fs::path(ZEMRA_BINARY_DIR) / "screens" / "toolkit";
    fs::create_directories(dir);
    return dir / name;
}

TEST(UIPackageBuilderTest, ABuiltPackageBecomesAClickedTweenedAndRenderedScreen) {
    test::TempDir src, out;
    test::WriteFile(src / "loading.json", LoadingJson);
    test::WriteFile(src / "logo.png", test::MakePng(16, 16));
    UIPackageBuild build = UIPackageBuilder::BuildFile(src / "loading.json", src.Path(), out.Path());
    EXPECT_EQ(build.packageName, "Loading");
    // Output names start with the package name: the description becomes Loading_fui.bytes, and
    // resource "logo" with ".png" becomes Loading_logo.png.
    EXPECT_EQ(test::FilesIn(out.Path()), (std::vector<std::string>{"Loading_fui.bytes", "Loading_logo.png"}));

    // Added from the written bytes, resources through a loader as a catalog would serve them.
    UIPackage::AddPackage(test::ReadFile(out / "Loading_fui.bytes"), "UI/Loading/",
                          [&](const std::string &name, const std::string &ext, const std::string &type) {
                              // Rebuilds the file name from its parts. The string lives only
                              // during this call, so decoding has to finish before the loader
                              // returns.
                              std::string owned = test::ReadFile(out / ("Loading_" + name + ext));
                              AssetDecodeContext ctx{name + ext, owned, nullptr, &owned};
                              return UIResource{DecodeAsset(type, ctx, nullptr), DestroyMethod::None};
                          });
    auto *screen = UIPackage::CreateObject<LoadingScreen>("Loading", "Screen");
    UIRoot::Inst()->AddChild(screen);

    // Adapted to a resized screen: the first report arrives on the next step.
    int reports = 0;
    UIStage::AddResizeListener([&] {
        ++reports;
        UIRoot::Inst()->SetContentScaleFactor(1625, 750);
        screen->MakeFullScreen();
    });
    Screen::SetSize(2400, 1080);
    Engine::Step(0.016f);
    EXPECT_EQ(reports, 1);
    // The scale is the smaller of 2400 / 1625 (about 1.477) and 1080 / 750 (1.44), so the full
    // screen width in design units is 2400 / 1.44, about 1666.67.
    EXPECT_NEAR(screen->Width(), 2400 / 1.44f, 0.01);

    // Replaces the default in "{version=0.0.0}" of the tip text.
    static_cast<UIText *>(screen->GetChild("tip"))->SetVar("version", "1.4.2")->FlushVars();
    screen->bar->TweenValue(0.6, 0.5f);
    for (int i = 0; i < 20; ++i) Engine::Step(0.016f); // 0.32 s of 0.5 s
    // Linear progress would stand at 0.6 * 0.32 / 0.5 = 0.384 here. The bounds only require the
    // tween to be under way, which leaves room for easing.
    EXPECT_GT(screen->bar->Value(), 0.3);
    EXPECT_LT(screen->bar->Value(), 0.6);
    UIRenderer::RenderScreen().SavePng(ScreenFile("loading-2400x1080.png").string());
    // Brings the total to 0.64 s, past the end of the tween, so the bar must rest on exactly the
    // target value.
    for (int i = 0; i < 20; ++i) Engine::Step(0.016f);
    EXPECT_EQ(screen->bar->Value(), 0.6);

    screen->GetController("state")->SetSelectedIndex(1);
    // Rendered after the switch to page 1, so the dialog is visible. The sampled point is 150
    // units below the dialog's top, between the text, which ends at 140, and the button, which
    // starts at 160, so only the fill colour is there. In pixels it is (1169, 662) after
    // truncation.
    UIRenderedImage failed = UIRenderer::RenderScreen();
    failed.SavePng(ScreenFile("loading-failed-2400x1080.png").string());
    // The dialog's face is drawn at its centre (design units times 1.44 pixels per unit).
    EXPECT_EQ(failed.Pixel(static_cast<int>((512 + 300) * 1.44f), static_cast<int>((310 + 150) * 1.44f)),
              (Color32{0xf5, 0xf6, 0xfa, 255}));
    // Goes through the input path, so the click has to reach the action set in OnConstruct, which
    // counts it and switches back to page 0.
    UIInput::ClickPath("Screen/Dialog/btn");
    EXPECT_EQ(screen->retries, 1);
    EXPECT_FALSE(screen->GetChild("Dialog")->IsShown());
    EXPECT_THROW(UIInput::ClickPath("Screen/Dialog/btn"), ZemraException); // hidden now
}

// Covers a missing file, a file that does not decode and a type nobody knows. All three use the
// same output folder, which is checked once at the end.
TEST(UIPackageBuilderTest, BadResourcesAreRefusedAndNothingIsWritten) {
    test::TempDir src, out;
    EXPECT_EQ(test::ThrownMessage([&] { UIPackageBuilder::Build(LoadingJson, src.Path(), out.Path()); }),
              "UI package 'Loading': resource 'logo': cannot read " + (src / "logo.png").string());
    test::WriteFile(src / "logo.png", "not a png");
    std::string message = test::ThrownMessage([&] { UIPackageBuilder::Build(LoadingJson, src.Path(), out.Path()); });
    // Searching backwards from position 0 makes this a prefix test; the decoder's own detail after
    // the colon is left open.
    EXPECT_EQ(message.rfind("UI package 'Loading': resource 'logo.png' is not a valid Texture2D: ", 0), 0u) << message;
    // The file a.x does not exist either, so the message shows that the type is checked before the
    // file is read.
    EXPECT_EQ(test::ThrownMessage([&] {
                  UIPackageBuilder::Build(R"({"name":"P","resources":[{"name":"a","ext":".x","type":"Nope"}],"items":[]})",
                                          src.Path(), out.Path());
              }),
              "UI package 'P': resource 'a' has the unknown type 'Nope'");
    EXPECT_TRUE(test::FilesIn(out.Path()).empty());
}

TEST(UIPackageBuilderTest, TheProgramChecksAndWrites) {
    test::TempDir src, out;
    test::WriteFile(src / "loading.json", LoadingJson);
    test::ProgramRun help = test::RunProgram("zemra-uipack", "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("usage: zemra-uipack DESCRIPTION --out DIR [--resources DIR]"), std::string::npos);
    // No --resources is given, yet the error names logo.png beside the description: that folder is
    // the default.
    test::ProgramRun missing = test::RunProgram("zemra-uipack", test::Quoted(src / "loading.json") + " --out " + test::Quoted(out.Path()));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.LastLine(), "zemra-uipack: UI package 'Loading': resource 'logo': cannot read " + (src / "logo.png").string());
    test::WriteFile(src / "logo.png", test::MakePng(4, 4));
    test::ProgramRun ok = test::RunProgram("zemra-uipack", test::Quoted(src / "loading.json") + " --out " + test::Quoted(out.Path()));
    EXPECT_EQ(ok.status, 0) << ok.output;
    // The two files are the package description and the logo.
    EXPECT_NE(ok.output.find("Loading: 2 files in"), std::string::npos);
    // An option without its value is a usage error with status 2, distinct from status 1 for a
    // package that cannot be built.
    EXPECT_EQ(test::RunProgram("zemra-uipack", "--out").status, 2);
}

} // namespace
} // namespace zemra
