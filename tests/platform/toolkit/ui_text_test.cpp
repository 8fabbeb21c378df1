/*
 * Checks how UIText fills {name=default} placeholders and when new variable values become visible,
 * and that a UIButton holds a single click action. SetVar only stores a value; FlushVars or a
 * later SetText brings it into the shown text, while Text keeps the raw template.
 */
#include "zemra/platform/toolkit/ui_text.h"

#include "zemra/platform/toolkit/ui_button.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(UITextTest, TemplatePlaceholders) {
    struct Case {
        std::string text;
        std::map<std::string, std::string> vars;
        std::string shown;
    } cases[] = {
        {"UID:{uid=}", {}, "UID:"},
        {"UID:{uid=}", {{"uid", "42"}}, "UID:42"},
        {"v{version=0.0.0}", {}, "v0.0.0"},
        {"{a=1}+{b=2}", {{"b", "x"}}, "1+x"},
        {"{not a placeholder} {=x} {", {}, "{not a placeholder} {=x} {"},
        {"{{v=1}}", {{"v", "2"}}, "{2}"},
        {"中文{name=默认}", {{"name", "玩家"}}, "中文玩家"},
    };
    // In "{{v=1}}" the inner braces form the placeholder and the outer pair stays as plain text,
    // which gives "{2}".
    for (const auto &c : cases) EXPECT_EQ(UIText::ApplyTemplate(c.text, c.vars), c.shown) << c.text;
}

TEST(UITextTest, VariablesShowOnlyWhenApplied) {
    auto *t = UIObject::New<UIText>();
    t->SetText("UID:{uid=none} v{version=}");
    EXPECT_EQ(t->ShownText(), "UID:none v");
    t->SetVar("uid", "7")->SetVar("version", "1.2");
    EXPECT_EQ(t->ShownText(), "UID:none v");
    t->FlushVars();
    EXPECT_EQ(t->ShownText(), "UID:7 v1.2");
    t->SetText("{uid=}"); // applied variables stay
    EXPECT_EQ(t->ShownText(), "7");
    EXPECT_EQ(t->Text(), "{uid=}");
}

TEST(UITextTest, ButtonActionIsReplacedOnEachShowing) {
    auto *btn = UIObject::New<UIButton>();
    int first = 0, second = 0;
    btn->SetClickAction([&] { ++first; });
    btn->SetClickAction([&] { ++second; });
    btn->Click();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // The action replaces itself while it is running, so Click must cope with the stored action
    // changing under it.
    btn->SetClickAction([&] { btn->SetClickAction(nullptr); }); // an action that clears itself
    btn->Click();
    EXPECT_FALSE(btn->HasClickAction());
}

} // namespace
} // namespace zemra
