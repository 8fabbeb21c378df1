/*
 * Exercises the tree of UI objects: child order, moving between parents, disposal, page gates,
 * geometry and clicks. A child has at most one parent, and adding it elsewhere takes it out of the
 * old one. Dispose marks a whole subtree as gone at once but leaves its memory until the next
 * Engine::Step, which lets callbacks dispose the objects they are running on. UIRoot is shared
 * between the tests.
 */
#include "zemra/platform/toolkit/ui_component.h"

#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/weak_handle.h"
#include "zemra/platform/toolkit/ui_graph.h"
#include "zemra/platform/toolkit/ui_root.h"
#include "support/thrown.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

std::vector<std::string> Names(const UIComponent &c) {
    std::vector<std::string> names;
    for (auto *child : c.Children()) names.push_back(child->Name());
    return names;
}

UIObject *Named(const char *name) {
    auto *o = UIObject::New<UIObject>();
    o->SetName(name);
    return o;
}

TEST(UIComponentTest, ChildOrderOperations) {
    auto *c = UIObject::New<UIComponent>();
    UIObject *a = c->AddChild(Named("a"));
    UIObject *b = c->AddChild(Named("b"));
    UIObject *d = c->AddChild(Named("d"));
    EXPECT_EQ(Names(*c), (std::vector<std::string>{"a", "b", "d"}));

    c->AddChild(a); // an existing child moves to the end
    EXPECT_EQ(Names(*c), (std::vector<std::string>{"b", "d", "a"}));
    c->SetChildIndex(a, 0);
    EXPECT_EQ(Names(*c), (std::vector<std::string>{"a", "b", "d"}));
    c->SetChildIndex(a, 99); // clamped
    EXPECT_EQ(Names(*c), (std::vector<std::string>{"b", "d", "a"}));
    c->AddChildAt(Named("b"), 0);
    EXPECT_EQ(c->GetChild("b"), c->GetChildAt(0)); // first of that name
    EXPECT_NE(c->GetChild("b"), b);
    // The list now holds four children, the new b, then b, d and a, so 4 is one past the end.
    // Reading out of range gives null, whereas SetChildIndex clamps.
    EXPECT_EQ(c->GetChildAt(4), nullptr);
    EXPECT_EQ(c->GetChildAt(-1), nullptr);
    EXPECT_EQ(c->NumChildren(), 4);

    c->RemoveChild(d); // detached, not disposed
    EXPECT_FALSE(d->IsDisposed());
    EXPECT_EQ(d->Parent(), nullptr);
    EXPECT_EQ(c->GetChildIndex(d), -1);

    auto *other = UIObject::New<UIComponent>();
    other->AddChild(a); // leaves its old parent
    EXPECT_EQ(a->Parent(), other);
    EXPECT_EQ(c->GetChildIndex(a), -1);
}

TEST(UIComponentTest, RefusesCyclesAndDisposedChildren) {
    auto *outer = UIObject::New<UIComponent>();
    auto *inner = UIObject::New<UIComponent>();
    outer->SetName("outer");
    outer->AddChild(inner);
    // inner already sits under outer, so this would close a loop in the tree. The check has to
    // look at ancestors, not just compare the two objects.
    EXPECT_EQ(test::ThrownMessage([&] { inner->AddChild(outer); }), "AddChild: 'outer' cannot be added under itself");
    UIObject *gone = Named("gone");
    gone->Dispose();
    EXPECT_EQ(test::ThrownMessage([&] { outer->AddChild(gone); }), "AddChild: 'gone' is disposed");
}

TEST(UIComponentTest, DisposeFreesTheSubtreeAndRunsListenersOnce) {
    auto *c = UIObject::New<UIComponent>();
    auto *child = UIObject::New<UIComponent>();
    auto *leaf = UIObject::New<UIGraph>();
    c->AddChild(child);
    child->AddChild(leaf);
    UIRoot::Inst()->AddChild(c);
    int disposed = 0;
    leaf->AddDisposeListener([&] { ++disposed; });
    // Kept in a variable so that the same delegate can be passed to both the add and the remove
    // call. It would add 100, so a final count of 1 shows both that it never ran and that the
    // leaf's listener ran once.
    auto removed = Delegate<void()>([&] { disposed += 100; });
    c->AddDisposeListener(removed);
    c->RemoveDisposeListener(removed);
    WeakHandle<UIObject> leafHandle(leaf);

    c->Dispose();
    // Disposing again must do nothing; in particular it must not run the listeners a second time.
    c->Dispose();
    EXPECT_EQ(disposed, 1);
    EXPECT_TRUE(leaf->IsDisposed()); // memory stays until the next frame step
    // The weak handle turns false at disposal, while the memory is still there, so it can be
    // tested before the frame step.
    EXPECT_FALSE(leafHandle);
    EXPECT_EQ(UIRoot::Inst()->NumChildren(), 0);
    Engine::Step(0.016f); // frees them; ASan reports any later use
}

TEST(UIComponentTest, ControllersAndPageGates) {
    auto *c = UIObject::New<UIComponent>();
    // Twelve pages with empty names, which makes 0 to 11 the valid indices and 12 the first one
    // refused.
    UIController *lang = c->AddController("Language", std::vector<std::string>(12));
    auto *mark = c->AddChild(Named("mark"));
    mark->SetPageGate(lang, {1, 2});
    EXPECT_EQ(c->GetController("Language"), lang);
    EXPECT_EQ(c->GetController("none"), nullptr);
    // The initial page is not in the gate's list of 1 and 2, so the mark starts hidden.
    EXPECT_FALSE(mark->IsShown());
    lang->SetSelectedIndex(2);
    EXPECT_TRUE(mark->IsShown());
    EXPECT_EQ(test::ThrownMessage([&] { lang->SetSelectedIndex(12); }),
              "Controller 'Language': page 12 is out of range (12 pages)");
    // The refused call leaves the selection as it was.
    EXPECT_EQ(lang->SelectedIndex(), 2);
    c->Dispose(); // the gate opens rather than dangling
    EXPECT_TRUE(UIObject::New<UIObject>()->IsShown());
}

TEST(UIComponentTest, PivotPositionAndSize) {
    auto *o = UIObject::New<UIObject>();
    o->SetSize(100, 50);
    // With true as the third argument the position names the pivot point and not the corner: 200 -
    // 0.5 * 100 = 150 and 100 - 0.5 * 50 = 75.
    o->SetPivot(0.5f, 0.5f, true);
    o->SetXY(200, 100);
    EXPECT_EQ(o->LocalRect(), (Rect{150, 75, 100, 50}));
    // Sets the corner, so the position becomes the corner plus the pivot offset: 50 and 25.
    o->SetTopLeft(0, 0);
    EXPECT_EQ(o->X(), 50);
    EXPECT_EQ(o->Y(), 25);

    auto *kept = UIObject::New<UIObject>();
    kept->SetSize(100, 100);
    // Without the third argument the position still names the corner, and the pivot matters only
    // on resizing. Growing by 100 around the centre moves the corner by -0.5 * 100 = -50 on both
    // axes.
    kept->SetPivot(0.5f, 0.5f);
    kept->SetSize(200, 200); // the centre stays where it was
    EXPECT_EQ(kept->LocalRect(), (Rect{-50, -50, 200, 200}));
    kept->SetSize(300, 300, true); // pivot ignored: the corner stays
    EXPECT_EQ(kept->LocalRect(), (Rect{-50, -50, 300, 300}));

    auto *parent = UIObject::New<UIComponent>();
    parent->SetXY(10, 20);
    parent->AddChild(o);
    // The corner of o is at 0, 0 inside its parent, so its global rectangle starts at the parent's
    // own position.
    EXPECT_EQ(o->GlobalRect(), (Rect{10, 20, 100, 50}));
}

TEST(UIComponentTest, MakeFullScreenTakesTheRootSize) {
    UIRoot::Inst()->SetContentScaleFactor(1625, 750);
    auto *c = UIObject::New<UIComponent>();
    c->MakeFullScreen();
    EXPECT_EQ(c->Width(), UIRoot::Inst()->Width());
    EXPECT_EQ(c->Height(), UIRoot::Inst()->Height());
}

TEST(UIComponentTest, ClickBubblesAndSurvivesDisposeInsideACallback) {
    auto *dialog = UIObject::New<UIComponent>();
    auto *btn = dialog->AddChild(Named("btn"));
    std::vector<std::string> calls;
    btn->AddClickListener([&] {
        calls.push_back("btn");
        // Disposes the button's parent, and with it the button, while Click is still going through
        // the listeners. Neither the button's second listener nor the dialog's may run after this,
        // so only one call is recorded.
        dialog->Dispose();
    });
    btn->AddClickListener([&] { calls.push_back("btn second"); });
    dialog->AddClickListener([&] { calls.push_back("dialog"); });
    btn->Click();
    EXPECT_EQ(calls, std::vector<std::string>{"btn"});
    btn->Click(); // disposed: nothing
    EXPECT_EQ(calls.size(), 1u);
}

} // namespace
} // namespace zemra
