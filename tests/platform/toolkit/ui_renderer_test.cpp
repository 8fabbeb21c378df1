/*
 * Draws UI trees into images in memory and checks single pixels or whole encoded pictures.
 * RenderScreen draws what hangs under the UIRoot at the screen's size and scale, while Render
 * takes a component, an image size and a scale. Sorting order, visibility and alpha come from the
 * objects, and a text's font name is looked up among the registered fonts when it is drawn. The
 * screen size and the root's scale therefore have to be set before rendering.
 */
#include "zemra/platform/toolkit/ui_renderer.h"

#include "zemra/platform/catalog/asset_kinds.h"
#include "zemra/platform/engine/screen.h"
#include "zemra/platform/toolkit/ui_fonts.h"
#include "zemra/platform/toolkit/ui_graph.h"
#include "zemra/platform/toolkit/ui_package.h"
#include "zemra/platform/toolkit/ui_progress_bar.h"
#include "zemra/platform/toolkit/ui_root.h"
#include "zemra/platform/toolkit/ui_text.h"
#include "platform/toolkit/toolkit_fixtures.h"
#include "support/temp_dir.h"
#include "support/thrown.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zemra {
namespace {

UIGraph *Rect(UIComponent *parent, float x, float y, float w, float h, Color fill) {
    auto *g = UIObject::New<UIGraph>();
    g->SetXY(x, y);
    g->DrawRect(w, h, 0, {}, fill);
    parent->AddChild(g);
    return g;
}

TEST(UIRendererTest, FilledRectanglesByDrawingOrderScaleAndAlpha) {
    Screen::SetSize(400, 200);
    UIRoot::Inst()->SetContentScaleFactor(200, 100); // 2 pixels per unit
    Rect(UIRoot::Inst(), 10, 10, 50, 50, Color::Red());
    // Red covers x 10 to 60 and blue 30 to 80, so unit 50 lies in both and shows which is on top,
    // while unit 20 is red alone.
    auto *blue = Rect(UIRoot::Inst(), 30, 10, 50, 50, Color::Blue());
    Rect(UIRoot::Inst(), 100, 10, 50, 50, Color::Green())->SetAlpha(0.5f);
    auto *hidden = Rect(UIRoot::Inst(), 160, 10, 20, 20, Color::White());
    hidden->SetVisible(false);

    UIRenderedImage image = UIRenderer::RenderScreen();
    EXPECT_EQ(image.Width(), 400);
    EXPECT_EQ(image.Height(), 200);
    EXPECT_EQ(image.Pixel(2 * 20, 2 * 30), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(image.Pixel(2 * 50, 2 * 30), (Color32{0, 0, 255, 255})); // later on top
    // Half of 255 is 127.5, which comes out as 128.
    EXPECT_EQ(image.Pixel(2 * 125, 2 * 30).g, 128);                   // half green over black
    EXPECT_EQ(image.Pixel(2 * 170, 2 * 20), (Color32{0, 0, 0, 255}));  // hidden: not drawn

    blue->SetSortingOrder(-1);
    EXPECT_EQ(UIRenderer::RenderScreen().Pixel(2 * 50, 2 * 30), (Color32{255, 0, 0, 255}));
}

TEST(UIRendererTest, ProgressBarFillsItsShare) {
    Screen::SetSize(200, 100);
    UIRoot::Inst()->SetContentScaleFactor(200, 100);
    auto *bar = UIObject::New<UIProgressBar>();
    bar->SetSize(100, 10);
    bar->SetMax(1);
    // A quarter of 100 units fills x 0 to 25: pixel 10 shows the bar's colour and pixel 60 the
    // track.
    bar->SetValue(0.25);
    bar->SetBarColor(Color::Green());
    bar->SetTrack(Color::White());
    UIRoot::Inst()->AddChild(bar);
    UIRenderedImage image = UIRenderer::RenderScreen();
    EXPECT_EQ(image.Pixel(10, 5), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(image.Pixel(60, 5), (Color32{255, 255, 255, 255}));
}

TEST(UIRendererTest, TextIsDrawnInsideItsBoxAndAZeroSizeIsRefused) {
    Screen::SetSize(1625, 750);
    // The design equals the screen, so the scale is 1 and the pixels below can be read as units.
    UIRoot::Inst()->SetContentScaleFactor(1625, 750);
    UIPackage::AddPackage(test::BootPackageJson, "", nullptr);
    auto *main = static_cast<UIComponent *>(UIPackage::CreateObject("UI_HotfixLoad", "Main"));
    UIRoot::Inst()->AddChild(main);
    auto *tip = static_cast<UIText *>(main->GetChild("_tipText"));
    tip->SetTextColor(Color::White());
    UIRenderedImage image = UIRenderer::RenderScreen();
    // Some pixel of the Chinese tip is lit, none above its box.
    int lit = 0;
    for (int y = 600; y < 640; ++y)
        for (int x = 100; x < 500; ++x) lit += image.Pixel(x, y).r > 128;
    EXPECT_GT(lit, 50);
    for (int x = 100; x < 500; ++x) EXPECT_LT(image.Pixel(x, 590).r, 64);
    test::TempDir dir;
    image.SavePng((dir / "main.png").string());
    // Setting this variable to a path keeps a copy of the picture to look at.
    if (const char *keep = std::getenv("ZEMRA_KEEP_PNG")) image.SavePng(keep);
    // A PNG file starts with one non-text byte followed by the letters "PNG", so the check skips
    // the first byte.
    EXPECT_EQ(test::ReadFile(dir / "main.png").substr(1, 3), "PNG");
    EXPECT_EQ(test::ThrownMessage([&] { UIRenderer::Render(*main, 0, 10, 1); }),
              "UIRenderer: the image size must be positive (0 x 10)");
    // 1 << 20 is 1048576 on both sides. The end of the message is the text of cairo's own status,
    // so it depends on the library.
    EXPECT_EQ(test::ThrownMessage([&] { UIRenderer::Render(*main, 1 << 20, 1 << 20, 1); }),
              "UIRenderer: cannot make an image of 1048576 x 1048576: invalid value (typically too big) for the size of the input (surface, pattern, etc.)");
    // Pango measures in 1/1024 units held in an int, so a width of 1e9 would overflow if passed on
    // unchanged. The call just has to return.
    tip->SetSize(1e9f, 40); // wider than pango's measure
    UIRenderer::Render(*main, 100, 100, 1);
}

// A font file renamed inside its name table, so that only its bytes (never the system's copy) can
// give its glyphs.
std::shared_ptr<const Font> SerifFont(bool rename) {
    // The test needs this font installed at this path.
    std::string bytes = test::ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
    if (rename) {
        // The name may be stored as single bytes or as two-byte characters, so both forms are
        // replaced. The length of 12 is given because the strings contain zero bytes. Old and new
        // names are equally long, which keeps the offsets inside the font file valid.
        const std::string from16("\0D\0e\0j\0a\0V\0u", 12), to16("\0Z\0e\0m\0r\0a\0t", 12);
        for (auto [from, to] : {std::pair<std::string, std::string>{"DejaVu", "Zemrat"}, {from16, to16}}) {
            for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1))
                bytes.replace(at, from.size(), to);
        }
    }
    AssetDecodeContext ctx{"serif.ttf", bytes, nullptr, &bytes};
    std::string error;
    auto font = std::dynamic_pointer_cast<const Font>(DecodeAsset("Font", ctx, &error));
    EXPECT_TRUE(font) << error;
    return font;
}

TEST(UIRendererTest, DynamicFontsDrawFromTheirOwnBytes) {
    Screen::SetSize(400, 100);
    UIRoot::Inst()->SetContentScaleFactor(400, 100);
    auto *text = UIObject::New<UIText>();
    text->SetSize(400, 100);
    text->SetText("Hamburgefonstiv");
    text->SetFontSize(40);
    text->SetTextColor(Color::White());
    // The name is set before any font is registered under it; it is resolved at each drawing, so
    // the text need not be touched again.
    text->SetFont("Title");
    UIRoot::Inst()->AddChild(text);
    // Registers the font for a single rendering and removes it again, so the two copies never hold
    // the name "Title" together. The encoded bytes let whole pictures be compared.
    auto draw = [&](std::shared_ptr<const Font> font) {
        auto dynamic = std::make_shared<UIDynamicFont>("Title", std::move(font));
        UIFonts::RegisterFont(dynamic);
        std::string png = UIRenderer::RenderScreen().EncodePng();
        UIFonts::UnregisterFont(dynamic);
        return png;
    };
    auto renamed = SerifFont(true);
    // If the rename had failed, the system's copy could supply the glyphs and the comparison below
    // would prove nothing.
    ASSERT_EQ(renamed->FamilyName(), "Zemrat Serif");
    std::string fromBytes = draw(renamed);
    std::string system = draw(SerifFont(false));
    EXPECT_EQ(fromBytes, system); // the same glyphs: the renamed copy was loaded
    // This also guards the check above: two pictures drawn with the fallback font would be equal
    // as well.
    EXPECT_NE(UIRenderer::RenderScreen().EncodePng(), system); // unregistered: the fallback font
}

} // namespace
} // namespace zemra
