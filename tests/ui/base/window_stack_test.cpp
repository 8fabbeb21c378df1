/*
 * Exercises WindowStack with fake windows named by single letters, so that a whole stack reads as
 * one string such as "A0 B1 C2". A test builds a Stacked from a string of letters, works on its
 * stack and compares the text, which checks order and stored positions together. The helper keeps
 * its own shared pointers by name, so a window can still be inspected after the stack has let go
 * of it.
 */
#include "zemra/ui/base/window_stack.h"

#include "support/ui_fakes.h"

#include <gtest/gtest.h>

namespace zemra::test {
namespace {

struct Stacked {
    WindowStack stack;
    std::map<std::string, std::shared_ptr<FakeWindow>> byName;

    explicit Stacked(const std::string &names) {
        for (char c : names) {
            auto window = std::make_shared<FakeWindow>();
            window->SetName(std::string(1, c));
            byName[window->Name()] = window;
            stack.Push(window);
        }
    }
    // Uses at(), so a letter that was not in the constructor's string throws instead of adding an
    // empty pointer.
    std::shared_ptr<FakeWindow> operator[](char c) { return byName.at(std::string(1, c)); }
    // "A0 B1": names with their StackPos, bottom first.
    std::string Text() const {
        std::string text;
        for (const auto &window : stack.Windows())
            text += (text.empty() ? "" : " ") + window->Name() + std::to_string(window->StackPos());
        return text;
    }
};

// Tells a null list ("none") from an empty one (""), since PushWindowToTop can return either.
std::string Names(const WindowStack::WindowList *list) {
    if (!list) return "none";
    std::string text;
    for (const auto &window : *list) text += window->Name();
    return text;
}

TEST(WindowStackTest, PushPopAndPositions) {
    Stacked s("ABC");
    EXPECT_EQ(s.Text(), "A0 B1 C2");
    EXPECT_EQ(s.stack.Top(), s['C']);
    EXPECT_EQ(s.stack.GetWindow("B"), s['B']);
    EXPECT_EQ(s.stack.GetWindow(0), s['A']);
    EXPECT_EQ(s.stack.GetWindow(3), nullptr);
    EXPECT_EQ(s.stack.GetWindow("Z"), nullptr);
    EXPECT_EQ(s.stack.Pop(), s['C']);
    // Leaving the stack resets the position to -1. Contains is static and is given the window
    // alone, not the stack.
    EXPECT_EQ(s['C']->StackPos(), -1);
    EXPECT_FALSE(WindowStack::Contains(*s['C']));
    EXPECT_TRUE(WindowStack::Contains(*s['A']));
    s.stack.Clear();
    EXPECT_TRUE(s.stack.Empty());
    EXPECT_EQ(s['A']->StackPos(), -1);
    EXPECT_EQ(s.stack.Pop(), nullptr);
    EXPECT_EQ(s.stack.Top(), nullptr);
}

// Removal closes the gap: popping B from "ABC" moves C from 2 to 1.
TEST(WindowStackTest, PopWindowKeepsPositionsInStep) {
    struct Case {
        const char *stack;
        char popped;
        bool found;
        const char *after;
    } cases[] = {
        {"ABC", 'B', true, "A0 C1"},
        {"ABC", 'A', true, "B0 C1"},
        {"ABC", 'C', true, "A0 B1"},
    };
    for (const auto &c : cases) {
        Stacked s(c.stack);
        EXPECT_EQ(s.stack.PopWindow(s[c.popped]), c.found) << c.stack << " - " << c.popped;
        EXPECT_EQ(s.Text(), c.after) << c.stack << " - " << c.popped;
        EXPECT_EQ(s[c.popped]->StackPos(), -1);
    }
    Stacked s("AB");
    auto stranger = std::make_shared<FakeWindow>();
    // A window that was not pushed is refused, and the others keep their positions.
    EXPECT_FALSE(s.stack.PopWindow(stranger));
    EXPECT_EQ(s.Text(), "A0 B1");
}

// Without popTopWindows the window moves to the top and the result is null. With it, the windows
// above are removed and returned from the top down: A in "ABC" gives "CB" and leaves "A0". For the
// window already on top that list is empty, not null.
TEST(WindowStackTest, PushWindowToTop) {
    struct Case {
        const char *stack;
        char window;
        bool popTopWindows;
        const char *returned;
        const char *after;
    } cases[] = {
        {"ABC", 'A', false, "none", "B0 C1 A2"},
        {"ABC", 'B', false, "none", "A0 C1 B2"},
        {"ABC", 'C', false, "none", "A0 B1 C2"},
        {"ABC", 'A', true, "CB", "A0"},
        {"ABC", 'B', true, "C", "A0 B1"},
        {"ABC", 'C', true, "", "A0 B1 C2"},
    };
    for (const auto &c : cases) {
        Stacked s(c.stack);
        EXPECT_EQ(Names(s.stack.PushWindowToTop(s[c.window], c.popTopWindows)), c.returned) << c.window;
        EXPECT_EQ(s.Text(), c.after) << c.window << " " << c.popTopWindows;
    }
    // A window new to the stack is pushed, and the result is null even though popTopWindows is
    // true.
    Stacked s("AB");
    auto fresh = std::make_shared<FakeWindow>();
    fresh->SetName("N");
    EXPECT_EQ(s.stack.PushWindowToTop(fresh, true), nullptr);
    EXPECT_EQ(s.Text(), "A0 B1 N2");
}

} // namespace
} // namespace zemra::test
