/*
 * Checks a bar's value, its tweens and its clamped ratio. A tween moves the value as the engine
 * steps, by scaled time, and it ends at its target, at a direct SetValue or when the bar is
 * disposed.
 */
#include "zemra/platform/toolkit/ui_progress_bar.h"

#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/time.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(UIProgressBarTest, TweenFollowsScaledFrameTime) {
    auto *bar = UIObject::New<UIProgressBar>();
    bar->SetMax(1);
    bar->TweenValue(0.5, 0.1f);
    EXPECT_EQ(bar->Value(), 0); // moves with frames only
    EXPECT_EQ(bar->TweenTarget(), 0.5);
    Engine::Step(0.05f);
    EXPECT_NEAR(bar->Value(), 0.25, 1e-6);
    Time::SetTimeScale(0.5f);
    // Half speed makes 0.05 s count as 0.025 s, a quarter of the 0.1 s tween: 0.25 + 0.5 / 4 =
    // 0.375.
    Engine::Step(0.05f); // a quarter of the way more
    EXPECT_NEAR(bar->Value(), 0.375, 1e-6);
    Time::SetTimeScale(1);
    // The step is longer than the time left, and the value must stop exactly on the target.
    Engine::Step(0.2f);
    EXPECT_EQ(bar->Value(), 0.5);
    EXPECT_FALSE(bar->IsTweening());
    EXPECT_EQ(bar->Ratio(), 0.5);
}

TEST(UIProgressBarTest, ANewTweenStartsFromWhereTheOldOneIs) {
    auto *bar = UIObject::New<UIProgressBar>();
    bar->TweenValue(100, 1);
    Engine::Step(0.5f);
    // Starts at 50, halfway to 100. After half of its 0.5 s the value is 25.
    bar->TweenValue(0, 0.5f);
    Engine::Step(0.25f);
    EXPECT_NEAR(bar->Value(), 25, 1e-4);
    bar->SetValue(80); // ends the tween
    Engine::Step(1);
    EXPECT_EQ(bar->Value(), 80);
    // With no duration the value is set at once, without waiting for a step.
    bar->TweenValue(10, 0);
    EXPECT_EQ(bar->Value(), 10);
}

TEST(UIProgressBarTest, DisposeInterruptsTheTween) {
    auto *bar = UIObject::New<UIProgressBar>();
    auto *other = UIObject::New<UIProgressBar>();
    bar->TweenValue(1, 1);
    other->TweenValue(1, 1);
    Engine::Step(0.1f);
    bar->Dispose();
    Engine::Step(0.1f); // frees bar; the tween list must not reach it (ASan)
    Engine::Step(2);
    EXPECT_EQ(other->Value(), 1);
}

TEST(UIProgressBarTest, RatioIsClamped) {
    auto *bar = UIObject::New<UIProgressBar>();
    bar->SetMax(0);
    // A maximum of 0 must give 0 and not a division by zero.
    EXPECT_EQ(bar->Ratio(), 0);
    bar->SetMax(10);
    bar->SetValue(20);
    EXPECT_EQ(bar->Ratio(), 1);
    bar->SetValue(-5);
    EXPECT_EQ(bar->Ratio(), 0);
}

} // namespace
} // namespace zemra
