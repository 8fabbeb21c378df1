/*
 * Checks how a font name becomes the family that text is drawn with. A registered dynamic font
 * answers with the family of the font it holds; an unknown name gives the fallback family and a
 * warning.
 */
#include "zemra/platform/toolkit/ui_fonts.h"

#include "zemra/platform/engine/log_console.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(UIFontsTest, AMissingFontFallsBackWithOneWarning) {
    LogCapture log;
    UIFonts::SetDefaultFont("Lorven-重黑-DEMIBOLD");
    // The empty name stands for the default set above, so this call and the next miss on the same
    // name and share one warning.
    EXPECT_EQ(UIFonts::Resolve(""), UIFonts::FallbackFamily);
    EXPECT_EQ(UIFonts::Resolve("Lorven-重黑-DEMIBOLD"), UIFonts::FallbackFamily);
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>{"UI font 'Lorven-重黑-DEMIBOLD' is not registered; drawing with Noto Sans CJK SC"});
}

TEST(UIFontsTest, DynamicFontsByAlias) {
    auto font = std::make_shared<UIDynamicFont>("Body", std::make_shared<Font>("DejaVu Sans", "bytes"));
    UIFonts::RegisterFont(font, "Lorven-重黑-DEMIBOLD");
    // Registering the same object again, now without an alias, must not add a second entry.
    UIFonts::RegisterFont(font);
    EXPECT_EQ(UIFonts::Find("Body"), font);
    EXPECT_EQ(UIFonts::Registered().size(), 1u);
    EXPECT_EQ(UIFonts::Resolve("Lorven-重黑-DEMIBOLD"), "DejaVu Sans");
    UIFonts::UnregisterFont(font);
    EXPECT_EQ(UIFonts::Find("Body"), nullptr);
    LogCapture log;
    EXPECT_EQ(UIFonts::Resolve("Body"), UIFonts::FallbackFamily);
    EXPECT_EQ(log.Messages(LogLevel::Warning).size(), 1u);
}

} // namespace
} // namespace zemra
