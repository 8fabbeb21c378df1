/*
 * Tests how UIClassHelper turns a binary binding table into filled window fields. A test writes a
 * table with WriteBindingTable, loads it under the key "Bound", creates a BoundWnd from the
 * package and calls InitProperties, which follows the child paths and sets the fields named in the
 * record. Records are reached through static calls and are not tied to a window, so a test loads
 * its own table before it binds, and a later Load for the same key replaces the earlier record.
 */
#include "zemra/ui/toolkit/ui_class_helper.h"

#include "support/thrown.h"
#include "ui/toolkit/binding_table.h"
#include "zemra/core/debugger.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/toolkit/ui_button.h"
#include "zemra/platform/toolkit/ui_package.h"
#include "zemra/ui/toolkit/window_base.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

// Offers a field for each kind of target: a general node, a specific class, the window itself, and
// arrays of general and specific elements.
class BoundWnd : public Window {
public:
    UIObject *node = nullptr;
    UIButton *button = nullptr;
    UIComponent *self = nullptr;
    std::vector<UIObject *> cells;
    std::vector<UIText *> texts;
    // Has no ZEMRA_UI_PROP line below, so the helper cannot find it although the class declares
    // it.
    int notBound = 0;
};
ZEMRA_UI_PROP(BoundWnd, node);
ZEMRA_UI_PROP(BoundWnd, button);
ZEMRA_UI_PROP(BoundWnd, self);
ZEMRA_UI_PROP(BoundWnd, cells);
ZEMRA_UI_PROP(BoundWnd, texts);

// Children of Bound: 0 "a" (component with children "a0", "a1"), 1 "t" (text), 2 "c" (component
// with child "c0"), 3 "btn" (button).
const char *PackageJson = R"({"name":"P","items":[{"name":"Bound","kind":"component","children":[
  {"kind":"component","name":"a","children":[{"kind":"text","name":"a0"},{"kind":"text","name":"a1"}]},
  {"kind":"text","name":"t"},
  {"kind":"component","name":"c","children":[{"kind":"object","name":"c0"}]},
  {"kind":"button","name":"btn"}]}]})";

class UIClassHelperTest : public ::testing::Test {
protected:
    void SetUp() override { UIPackage::AddPackage(PackageJson, "", nullptr); }
    BoundWnd *Make() { return UIPackage::CreateObject<BoundWnd>("P", "Bound"); }
    static void Load(const std::vector<test::BindingGroup> &groups) {
        // The bytes are gone when this function returns, so the tests rely on Load keeping no view
        // into them.
        auto table = test::WriteBindingTable({{"Bound", groups}});
        UIClassHelper::Load(table);
    }
};

// The path {2, 0} goes to child 2 "c" and then to its child 0 "c0"; an empty path is the window
// itself. In an array the element count comes first and a length precedes each path: {2, 1, 3, 2,
// 0, 1} gives [3], the button, and [0, 1], which is "a1".
TEST_F(UIClassHelperTest, NodeAndArrayPathsWalkChildIndices) {
    Load({{UIPropType::Node, {{"node", {2, 0}}, {"button", {3}}, {"self", {}}}},
          {UIPropType::ArrayNode, {{"cells", {2, 1, 3, 2, 0, 1}}, {"texts", {3, 2, 0, 0, 1, 1, 2, 0, 1}}}}});
    BoundWnd *w = Make();
    UIClassHelper::InitProperties("Bound", w);
    EXPECT_EQ(w->node, w->Find("c/c0"));
    EXPECT_EQ(w->button, w->Find("btn"));
    EXPECT_EQ(w->self, w);
    ASSERT_EQ(w->cells.size(), 2u);
    EXPECT_EQ(w->cells[0], w->Find("btn"));
    EXPECT_EQ(w->cells[1], w->Find("a/a1"));
    // The elements follow the order of the table, not of the tree: "t" sits between the two
    // children of "a".
    EXPECT_EQ(w->texts, (std::vector<UIText *>{static_cast<UIText *>(w->Find("a/a0")), static_cast<UIText *>(w->Find("t")),
                                               static_cast<UIText *>(w->Find("a/a1"))}));
}

// The path {2, 5} fails at its second step and {9} at its first. The array bytes hold the three
// paths [7], [0] and [0, 9], of which only the middle one leads to a child.
TEST_F(UIClassHelperTest, MissingChildrenRecordsAndFieldsLeaveFieldsAlone) {
    Load({{UIPropType::Node, {{"node", {2, 5}}, {"button", {9}}, {"nothing", {0}}, {"notBound", {0}}}},
          {UIPropType::ArrayNode, {{"cells", {3, 1, 7, 1, 0, 2, 0, 9}}}}});
    BoundWnd *w = Make();
    auto *sentinel = UIObject::New<UIComponent>();
    // A preset value tells a field that was left alone from one that was reset to null.
    w->node = sentinel;
    UIClassHelper::InitProperties("Bound", w);
    EXPECT_EQ(w->node, sentinel);
    EXPECT_EQ(w->button, nullptr);
    // A missing element keeps its slot as null, so "a" stays at index 1.
    EXPECT_EQ(w->cells, (std::vector<UIObject *>{nullptr, w->Find("a"), nullptr}));
    // A field the class does not declare is looked for once, then skipped.
    const auto *record = UIClassHelper::Record("Bound");
    ASSERT_NE(record, nullptr);
    // HasField concerns the class, not the child: it is true for node and button although their
    // paths lead nowhere.
    for (const auto &prop : record->at(UIPropType::Node))
        EXPECT_EQ(prop.HasField, prop.Name != "nothing" && prop.Name != "notBound") << prop.Name;
    UIClassHelper::InitProperties("NoRecord", w); // no record: nothing happens
    // The sentinel was never put into the window's tree, so it is disposed by hand.
    sentinel->Dispose();
}

TEST_F(UIClassHelperTest, AnArrayPathLongerThanTheTableIsAMissingChild) {
    // Element 1 claims 9 indices where 2 remain.
    Load({{UIPropType::ArrayNode, {{"cells", {3, 1, 3, 9, 0, 1}}}}});
    BoundWnd *w = Make();
    UIClassHelper::InitProperties("Bound", w);
    // The array still gets the three elements it announced. After the overlong path nothing is
    // left to read for the last one, so it is null too.
    EXPECT_EQ(w->cells, (std::vector<UIObject *>{w->Find("btn"), nullptr, nullptr}));
    // Without even a count byte the array is empty, and binding the same window again drops the
    // three elements from before.
    Load({{UIPropType::ArrayNode, {{"cells", {}}}}});
    UIClassHelper::InitProperties("Bound", w);
    EXPECT_TRUE(w->cells.empty());
}

// Child 1 is the text "t", which does not fit a UIButton field. The bytes {1, 1, 2} are one
// element with the path [2], the component "c", which is no UIText. The last two cases name
// children that would fit, but bind a node field as an array and an array field as a node.
TEST_F(UIClassHelperTest, AChildOfAnotherClassOrAFieldOfAnotherKindIsAClearError) {
    Debugger::Enable = true;
    LogCapture log;
    struct Case {
        test::BindingGroup group;
        std::string message;
    } cases[] = {
        {{UIPropType::Node, {{"button", {1}}}}, "Window 'Bound' (BoundWnd): field 'button' holds UIButton, the child at [1] is a UIText"},
        {{UIPropType::ArrayNode, {{"texts", {1, 1, 2}}}}, "Window 'Bound' (BoundWnd): field 'texts' holds UIText elements"},
        {{UIPropType::ArrayNode, {{"node", {1, 1, 2}}}}, "Window 'Bound' (BoundWnd): field 'node' is a node field; the binding table binds it as an array"},
        {{UIPropType::Node, {{"cells", {1}}}}, "Window 'Bound' (BoundWnd): field 'cells' is an array field"},
    };
    for (const auto &c : cases) {
        Load({c.group});
        // Cleared for each case, so an entry logged by an earlier one cannot satisfy the check.
        log.Clear();
        BoundWnd *w = Make();
        // The mismatch is reported twice: as an exception with the exact field and classes, and as
        // an error in the log.
        std::string message = test::ThrownMessage([&] { UIClassHelper::InitProperties("Bound", w); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "寻找错误组件" + c.group.props[0].name + "面板名字BoundWnd(Bound)")) << c.message;
    }
    Debugger::Enable = false;
}

TEST_F(UIClassHelperTest, ATruncatedTableThrowsAndChangesNothing) {
    // Gives "Bound" a known record first, so that a failed load can be seen to leave it in place.
    Load({{UIPropType::Node, {{"button", {3}}}}});
    auto table = test::WriteBindingTable({{"Other", {{UIPropType::Node, {{"x", {1}}}}}}, {"Bound", {{UIPropType::Node, {{"node", {0, 1}}}}}}});
    // Tries each length from 0 bytes to one short of the full table. In the longer cuts "Other" is
    // complete and only "Bound" is broken off, so the missing "Other" record afterwards shows that
    // nothing is stored until the whole table has been read.
    for (size_t cut = 0; cut < table.size(); ++cut) {
        std::span<const uint8_t> part(table.data(), cut);
        EXPECT_FALSE(test::ThrownMessage([&] { UIClassHelper::Load(part); }).empty()) << cut;
    }
    EXPECT_EQ(UIClassHelper::Record("Other"), nullptr);
    EXPECT_EQ(UIClassHelper::Record("Bound")->at(UIPropType::Node)[0].Name, "button");
    // The same bytes uncut are accepted, so it was the missing end that made the loads above
    // throw.
    UIClassHelper::Load(table);
    EXPECT_EQ(UIClassHelper::Record("Bound")->at(UIPropType::Node)[0].Name, "node"); // replaced
    EXPECT_NE(UIClassHelper::Record("Other"), nullptr);
}

} // namespace
} // namespace zemra
