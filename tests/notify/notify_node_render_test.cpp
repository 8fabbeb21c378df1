// The red dots of a small window, drawn with the toolkit renderer before and after the conditions
// change over stepped frames. The pictures go beside the build (screens/notify/) for docs/screens/.
#include "zemra/notify/notify_node.h"

#include "notify_test_conditions.h"
#include "zemra/core/game_entry.h"
#include "zemra/notify/notify_module.h"
#include "zemra/notify/notify_node_count.h"
#include "zemra/notify/notify_parent_condition.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/scene_object.h"
#include "zemra/platform/toolkit/ui_renderer.h"
#include "zemra/platform/toolkit/ui_text.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zemra {
namespace {

using test::Dot;
using test::FlagCondition;
using test::Register;

// Shows the count in a text beside its dot.
class BagDot : public NotifyNodeCount {
public:
    // Initialize runs in this constructor's body, once _label is set. While NotifyNodeCount is
    // still being constructed, a virtual call would not reach the UpdateNotifyCount below, and
    // _label would have no value yet.
    BagDot(UIObject *node, int32_t type, UIText *label) : NotifyNodeCount(node, type), _label(label) { Initialize(); }

protected:
    void UpdateNotifyCount(int32_t count) override { _label->SetText(std::to_string(count)); }

private:
    UIText *_label;
};

UIGraph *Tab(UIComponent *window, const std::string &name, float x) {
    auto *tab = UIObject::New<UIGraph>();
    tab->SetName(name);
    tab->SetXY(x, 20);
    tab->DrawRect(60, 40, 1, Color{0.8f, 0.8f, 0.8f, 1}, Color{0.3f, 0.35f, 0.45f, 1});
    window->AddChild(tab);
    return tab;
}

std::filesystem::path ScreenFile(const std::string &name) {
    auto folder = std::filesystem::path(ZEMRA_BINARY_DIR) / "screens" / "notify";
    std::filesystem::create_directories(folder);
    return folder / name;
}

bool IsRed(const UIRenderedImage &image, int x, int y) {
    Color32 pixel = image.Pixel(x, y);
    return pixel.r > 200 && pixel.g < 60 && pixel.b < 60;
}

TEST(NotifyNodeTest, RenderedWindowShowsTheDotsOfTrueConditions) {
    auto *host = SceneObject::Create("Game");
    SceneObject::Create("Notify", host)->AddBehaviour<NotifyModule>();
    host->AddBehaviour<GameEntry>();
    auto mail = Register<FlagCondition>(1);
    auto quest = Register<FlagCondition>(2);
    auto bag = Register<NotifyParentConditionCount>(3);
    std::vector<std::shared_ptr<FlagCondition>> items;
    // The parent is given raw pointers, so the vector keeps shared ownership of the items until
    // the test ends.
    for (int i = 0; i < 3; ++i) {
        items.push_back(Register<FlagCondition>(10 + i));
        bag->AddCondition(items.back().get());
    }
    NotifyManager::CheckCyclic();

    auto *window = UIObject::New<UIComponent>();
    window->SetSize(260, 80);
    window->SetFill(Color{0.12f, 0.14f, 0.2f, 1});
    Tab(window, "mailTab", 20);
    Tab(window, "questTab", 100);
    Tab(window, "bagTab", 180);
    auto *count = UIObject::New<UIText>();
    count->SetXY(226, 4);
    count->SetSize(30, 16);
    count->SetFontSize(12);
    count->SetTextColor(Color::White());
    window->AddChild(count);
    NotifyNode mailDot(Dot(window, "mailDot", 72), 1);
    NotifyNode questDot(Dot(window, "questDot", 152), 2);
    // The label's box spans 226..256 by 4..20 and contains the point (240, 18) sampled for this
    // dot, where a white glyph would not count as red. The label joins the window before the dot.
    BagDot bagDot(Dot(window, "bagDot", 232), 3, count);
    Engine::Step(0);

    auto render = [&](const std::string &name) {
        UIRenderedImage image = UIRenderer::Render(*window, 260, 80, 1);
        image.SavePng(ScreenFile(name).string());
        // The samples are the centres of the 16 x 16 dots: 72 + 8 = 80, 152 + 8 = 160 and 232 + 8
        // = 240 across, 10 + 8 = 18 down. Moving a dot means moving its sample too.
        return std::vector<bool>{IsRed(image, 80, 18), IsRed(image, 160, 18), IsRed(image, 240, 18)};
    };
    EXPECT_EQ(render("red-dots-none.png"), (std::vector<bool>{false, false, false}));

    // Two of the three bag items turn true, so the parent counts 2. The 0.5 s step is long enough
    // for the module's timer to run an update.
    mail->Set(true);
    items[0]->Set(true);
    items[2]->Set(true);
    Engine::Step(0.5f);
    EXPECT_EQ(render("red-dots-mail-bag.png"), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(count->Text(), "2");

    // The bag items keep their values, so the bag dot stays while the other two swap.
    mail->Set(false);
    quest->Set(true);
    Engine::Step(0.5f);
    EXPECT_EQ(render("red-dots-quest-bag.png"), (std::vector<bool>{false, true, true}));
}

} // namespace
} // namespace zemra
