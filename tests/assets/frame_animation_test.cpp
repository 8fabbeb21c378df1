/*
 * Drives frame animations by hand through the shared FrameAnimationManager and checks which sprite
 * each update leaves on the renderer. SetUp loads four sprites and the Boom animation, Make puts a
 * trimmed copy of Boom on a fresh object, and Run updates the manager and reads the shown frame
 * back as an index. The manager is a singleton, so one Update also steps animations that a test
 * started earlier and left playing.
 */
#include "zemra/assets/frame_animation.h"

#include "scene_content.h"
#include "support/thrown.h"
#include "zemra/assets/frame_animation_manager.h"
#include "zemra/assets/scene_object_pool.h"
#include "zemra/platform/engine/engine.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using test::SceneContent;
using test::ThrownMessage;

class FrameAnimationTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_content.Initialize());
        // The sprites are loaded under their own keys so that GetAsset below can hand out the
        // objects Shown compares against.
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(SceneContent::Load<Sprite>("FX/f" + std::to_string(i) + ".sprite"));
        ASSERT_TRUE(SceneContent::Load<FrameAnimationAsset>("FX/Boom.asset"));
        boom = AssetManager::GetAsset<FrameAnimationAsset>("FX/Boom.asset");
        ASSERT_TRUE(boom);
        for (int i = 0; i < 4; ++i) frames.push_back(AssetManager::GetAsset<Sprite>("FX/f" + std::to_string(i) + ".sprite"));
    }

    // An object with a renderer and an animation of its own copy of Boom.
    FrameAnimation *Make(int frameCount, int interval = 1, float speed = 1) {
        // Frames, interval and speed are changed on a copy, so the loaded Boom stays as it was. A
        // frameCount above 4 would append empty entries.
        auto asset = std::make_shared<FrameAnimationAsset>(*boom);
        asset->Frames.resize(frameCount);
        asset->FrameInterval = interval;
        asset->Speed = speed;
        SceneObject *object = SceneObject::Create("Anim");
        object->AddBehaviour<SpriteRenderer>();
        auto *animation = object->AddBehaviour<FrameAnimation>();
        animation->SetAnimation(asset);
        // The counter is shared by the animations a test makes, so expected counts add up across
        // them unless a test replaces OnComplete.
        animation->OnComplete = [this](FrameAnimation &) { ++completes; };
        return animation;
    }
    // Compares pointers with the sprites loaded in SetUp, so the renderer must hold those same
    // shared objects; another sprite, or none, gives -1.
    int Shown(FrameAnimation *animation) const {
        const auto &sprite = animation->Object()->GetBehaviour<SpriteRenderer>()->Sprite();
        for (size_t i = 0; i < frames.size(); ++i)
            if (frames[i] == sprite) return static_cast<int>(i);
        return -1;
    }
    // The frames shown after each of `steps` manager updates.
    std::vector<int> Run(FrameAnimation *animation, int steps) {
        std::vector<int> shown;
        for (int i = 0; i < steps; ++i) {
            FrameAnimationManager::Instance().Update();
            shown.push_back(Shown(animation));
        }
        return shown;
    }

    SceneContent _content;
    std::shared_ptr<FrameAnimationAsset> boom;
    std::vector<std::shared_ptr<Sprite>> frames;
    int completes = 0;
};

// An interval of 2 at speed 1 is 2 / 1 = 2 updates per frame, so the second, fourth and sixth
// updates step to 1, 2 and 3. Play itself shows the starting frame before any update.
TEST_F(FrameAnimationTest, StepsEveryIntervalOverSpeedFrames) {
    auto *slow = Make(4, 2, 1);
    slow->Play(true, WrapModeType::Positive);
    EXPECT_EQ(Shown(slow), 0);
    EXPECT_EQ(Run(slow, 6), (std::vector<int>{0, 1, 1, 2, 2, 3}));
    auto *fast = Make(4, 2, 4); // 0.5 truncates to 0: every frame
    fast->Play(true, WrapModeType::Positive);
    EXPECT_EQ(Run(fast, 4), (std::vector<int>{1, 2, 3, 0}));
    auto *held = Make(4, 2, 0); // a speed of 0 holds the frame
    held->Play(true, WrapModeType::Positive);
    EXPECT_EQ(Run(held, 3), (std::vector<int>{0, 0, 0}));
}

// Neither end is shown twice: 3 is followed by 2, and 0 by 1. Turning at either end counts as a
// completion, so eight updates give two.
TEST_F(FrameAnimationTest, PingPongTurnsAtBothEnds) {
    auto *animation = Make(4);
    animation->Play(true, WrapModeType::PingPong);
    EXPECT_EQ(Run(animation, 8), (std::vector<int>{1, 2, 3, 2, 1, 0, 1, 2}));
    EXPECT_EQ(completes, 2);
}

// Going past the last frame completes and stops the animation where it is, so later updates leave
// the sprite and the count alone.
TEST_F(FrameAnimationTest, WithoutLoopItStopsOnTheLastFrameOnce) {
    auto *forward = Make(3);
    forward->Play(false, WrapModeType::Positive);
    EXPECT_EQ(Run(forward, 4), (std::vector<int>{1, 2, 2, 2}));
    EXPECT_FALSE(forward->IsPlaying());
    EXPECT_EQ(forward->FrameIndex(), 2);
    EXPECT_EQ(completes, 1);

    // Reverse begins on frame 2 and ends on 0. The count of 2 still contains the completion of
    // forward.
    auto *backward = Make(3);
    backward->Play(false, WrapModeType::Reverse);
    EXPECT_EQ(Shown(backward), 2);
    EXPECT_EQ(Run(backward, 3), (std::vector<int>{1, 0, 0}));
    EXPECT_FALSE(backward->IsPlaying());
    EXPECT_EQ(completes, 2);

    auto *looped = Make(3);
    looped->Play(true, WrapModeType::Reverse);
    EXPECT_EQ(Run(looped, 4), (std::vector<int>{1, 0, 2, 1}));
    // Stop(true) shows frame 0 even in reverse, where playing began on frame 2.
    looped->Stop(true);
    EXPECT_EQ(Shown(looped), 0);
}

// With two frames, first completes on the second update, in the middle of the manager's pass. Its
// handler stops second before the pass gets there, so second stays on frame 1, while third must
// still be stepped to 2.
TEST_F(FrameAnimationTest, AnimationsMayStopThemselvesAndOthersDuringThePass) {
    auto *first = Make(2);
    auto *second = Make(2);
    auto *third = Make(4);
    first->OnComplete = [&](FrameAnimation &self) {
        self.Stop(false);
        second->Stop(false); // the next one the pass would visit
    };
    first->Play(true, WrapModeType::Positive);
    second->Play(true, WrapModeType::Positive);
    third->Play(true, WrapModeType::Positive);
    auto &manager = FrameAnimationManager::Instance();
    manager.Update(); // all step to frame 1
    manager.Update(); // first wraps, stops itself and second; third goes on
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_FALSE(second->IsPlaying());
    EXPECT_EQ(Shown(second), 1);
    EXPECT_EQ(Shown(third), 2);
    EXPECT_EQ(manager.PlayingCount(), 1);
    // Their slots are reused, and playing twice keeps one slot.
    first->Play(true, WrapModeType::Positive);
    first->Play(true, WrapModeType::Positive);
    EXPECT_EQ(manager.PlayingCount(), 2);
    // The handler stopped first and then second, so the slot handed out again first is the one
    // second had.
    EXPECT_EQ(first->TimerIndex, 1); // the slot freed last
}

TEST_F(FrameAnimationTest, FramesThatFailToLoadStopTheAnimationFromStarting) {
    ASSERT_TRUE(SceneContent::Load<FrameAnimationAsset>("FX/Broken.asset"));
    auto broken = AssetManager::GetAsset<FrameAnimationAsset>("FX/Broken.asset");
    auto *animation = Make(4);
    EXPECT_EQ(ThrownMessage([&] { animation->SetAnimation(broken); }),
              "FrameAnimationAsset 'Broken': frame 1 'FX/missing.sprite' is not loaded");
    EXPECT_NE(animation->AnimationAsset, broken); // the animation keeps what it had
    EXPECT_FALSE(broken->FramesLoaded());
    // Assigning the field goes around the check in SetAnimation, so Play has to find the missing
    // frame itself.
    animation->AnimationAsset = broken;
    EXPECT_EQ(ThrownMessage([&] { animation->Play(); }),
              "FrameAnimationAsset 'Broken': frame 1 'FX/missing.sprite' is not loaded");
    EXPECT_FALSE(animation->IsPlaying());
    animation->AnimationAsset = nullptr;
    EXPECT_EQ(ThrownMessage([&] { animation->Play(); }), "FrameAnimation on Anim has no animation asset to play");
}

TEST_F(FrameAnimationTest, AModifiedSlotIsReported) {
    auto *animation = Make(4);
    animation->Play(true, WrapModeType::Positive);
    // An index that no longer matches the animation's slot makes the next Update throw instead of
    // stepping the wrong entry.
    animation->TimerIndex = 5;
    EXPECT_EQ(ThrownMessage([] { FrameAnimationManager::Instance().Update(); }), "不应该出现：请勿修改TimerIndex");
    animation->TimerIndex = 0;
    FrameAnimationManager::Destroy();
    EXPECT_FALSE(animation->IsPlaying());
}

TEST_F(FrameAnimationTest, PooledEffectsFromTheCatalogPlayByThemselves) {
    ASSERT_TRUE(SceneContent::Load<ObjectTemplate>("FX/Explosion.prefab"));
    struct Effects : SceneObjectPool {
        Effects() : SceneObjectPool("FX/") {}
    } effects;
    boom->LoadFrames();
    auto explosion = effects.Create("Explosion");
    auto *animation = explosion->Instance->GetBehaviour<FrameAnimation>();
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->AnimationAsset, boom);
    EXPECT_TRUE(animation->IsPlaying()); // AutoPlay on enable
    int done = 0;
    animation->OnComplete = [&](FrameAnimation &self) {
        ++done;
        self.Object()->SetActive(false);
    };
    auto renderer = explosion->Instance->GetBehaviour<SpriteRenderer>();
    EXPECT_EQ(renderer->Sprite(), frames[0]);
    // Four frames of two updates each take eight updates: three steps reach f3, and the fourth
    // ends the run because Boom has Loop set to false.
    for (int i = 0; i < 8; ++i) FrameAnimationManager::Instance().Update(); // interval 2, four frames
    EXPECT_EQ(renderer->Sprite(), frames[3]);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(animation->IsPlaying());
    // Back to the pool and out again: enabled, it plays from the start.
    effects.Recycle(explosion->Recycle);
    // Create returns the same wrapper and activates its object, and that enabling triggers
    // AutoPlay again.
    auto again = effects.Create("Explosion");
    EXPECT_EQ(again, explosion);
    EXPECT_TRUE(animation->IsPlaying());
    EXPECT_EQ(renderer->Sprite(), frames[0]);
    // Destroyed while playing, it leaves the manager.
    Engine::DestroyImmediate(again->Instance.Get());
    EXPECT_EQ(FrameAnimationManager::Instance().PlayingCount(), 0);
    FrameAnimationManager::Instance().Update();
    effects.Clear();
}

} // namespace
} // namespace zemra
