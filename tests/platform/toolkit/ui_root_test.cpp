/*
 * Checks how the root turns a screen in pixels into a layout in units, and that it outlives its
 * own disposal. SetContentScaleFactor takes the design size and a match mode, works out the scale
 * from the current screen and sizes the root to fit.
 */
#include "zemra/platform/toolkit/ui_root.h"

#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/screen.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(UIRootTest, ContentScaleFactorByMatchMode) {
    // Matching width or height takes the smaller ratio: 2400 / 1625 is about 1.477 and 1080 / 750
    // is 1.44, so 1.44 is used.
    struct Case {
        int sw, sh, dw, dh;
        UIMatchMode mode;
        float scale;
    } cases[] = {
        {1625, 750, 1625, 750, UIMatchMode::MatchWidthOrHeight, 1},
        {2400, 1080, 1625, 750, UIMatchMode::MatchWidthOrHeight, 1.44f},   // height binds
        {1024, 768, 1625, 750, UIMatchMode::MatchWidthOrHeight, 1024 / 1625.0f}, // width binds
        {750, 1625, 1625, 750, UIMatchMode::MatchWidthOrHeight, 1},        // design turned to portrait
        {2400, 1080, 1080, 1920, UIMatchMode::MatchWidth, 2400 / 1080.0f},
        {2400, 1080, 1080, 1920, UIMatchMode::MatchHeight, 1080 / 1920.0f},
    };
    for (const auto &c : cases) {
        Screen::SetSize(c.sw, c.sh);
        UIRoot::Inst()->SetContentScaleFactor(c.dw, c.dh, c.mode);
        EXPECT_NEAR(UIRoot::Inst()->ContentScaleFactor(), c.scale, 1e-4) << c.sw << "x" << c.sh;
        // The root's size is the screen divided by the scale: 2400 / 1.44 is about 1666.7 units.
        EXPECT_NEAR(UIRoot::Inst()->Width(), c.sw / c.scale, 0.01);
        EXPECT_NEAR(UIRoot::Inst()->Height(), c.sh / c.scale, 0.01);
    }
}

TEST(UIRootTest, ADesignOfZeroSizeDoesNotScaleAndWarnsOnce) {
    LogCapture log;
    UIRoot::Inst()->SetContentScaleFactor(0, 0);
    EXPECT_TRUE(log.Entries().empty()); // "not set" is the default, not a fault
    UIRoot::Inst()->SetContentScaleFactor(0, 750);
    // Works the scale out again from the same bad design, which must not repeat the warning.
    UIRoot::Inst()->ApplyScreen();
    EXPECT_EQ(UIRoot::Inst()->ContentScaleFactor(), 1);
    EXPECT_EQ(UIRoot::Inst()->Width(), Screen::Width());
    EXPECT_EQ(log.Messages(LogLevel::Warning).size(), 1u);
}

TEST(UIRootTest, IsOneInstanceThatDisposingOnlyEmpties) {
    UIRoot *root = UIRoot::Inst();
    auto *child = root->AddChild(UIObject::New<UIObject>());
    // The children are disposed, but the root stays usable, so pointers to it remain good.
    root->Dispose();
    EXPECT_TRUE(child->IsDisposed());
    EXPECT_FALSE(root->IsDisposed());
    EXPECT_EQ(UIRoot::Inst(), root);
}

} // namespace
} // namespace zemra
