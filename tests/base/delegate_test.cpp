/*
 * Checks Delegate, a callable wrapper that can be compared: two delegates are equal when they hold
 * the same object and the same function. A table runs every pairing through both == and !=, and
 * the other tests call delegates and read the effect from a Counter or the global freeCalls.
 * Counter and the free functions exist only as targets whose effects can be told apart.
 */
#include "zemra/base/delegate.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

struct Counter {
    int total = 0;
    void Add(int n) { total += n; }
    void Sub(int n) { total -= n; }
    // The factors 10 and 100 keep a virtual call distinguishable from a plain Add in the total.
    virtual void Virt(int n) { total += 10 * n; }
    virtual void Virt2(int n) { total += 100 * n; }
    virtual ~Counter() = default;
};

int freeCalls = 0;
void FreeA(int n) { freeCalls += n; }
void FreeB(int n) { freeCalls -= n; }

using D = Delegate<void(int)>;

TEST(DelegateTest, EqualWhenTargetAndFunctionAreTheSame) {
    Counter a, b;
    // Stored once so that the table can copy the same delegate into both sides. Writing the lambda
    // twice would produce two unrelated closure types, which is the separate case that expects
    // inequality.
    auto lambda = D([](int) {});
    struct Case {
        const char *what;
        D left, right;
        bool equal;
    } cases[] = {
        {"same object, same member", D::Bind(&a, &Counter::Add), D::Bind(&a, &Counter::Add), true},
        {"same object, other member", D::Bind(&a, &Counter::Add), D::Bind(&a, &Counter::Sub), false},
        {"other object, same member", D::Bind(&a, &Counter::Add), D::Bind(&b, &Counter::Add), false},
        {"same virtual member", D::Bind(&a, &Counter::Virt), D::Bind(&a, &Counter::Virt), true},
        {"other virtual member", D::Bind(&a, &Counter::Virt), D::Bind(&a, &Counter::Virt2), false},
        {"same free function", D(&FreeA), D(&FreeA), true},
        {"other free function", D(&FreeA), D(&FreeB), false},
        {"free vs member", D(&FreeA), D::Bind(&a, &Counter::Add), false},
        {"lambda and its copy", lambda, lambda, true},
        {"two equal-looking lambdas", D([](int) {}), D([](int) {}), false},
        {"empty and empty", D(), D(), true},
        {"empty and bound", D(), D::Bind(&a, &Counter::Add), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.left == c.right, c.equal) << c.what;
        EXPECT_EQ(c.left != c.right, !c.equal) << c.what;
    }
}

TEST(DelegateTest, CallsItsTarget) {
    Counter a;
    D::Bind(&a, &Counter::Add)(3);
    MakeDelegate<void(int)>(&a, &Counter::Virt)(1);
    // Add contributes 3 and Virt contributes 10 * 1, so both calls must have reached the same
    // object.
    EXPECT_EQ(a.total, 13);
    // The counter is global and outlives a single test, so it is cleared before the call is
    // measured.
    freeCalls = 0;
    D free(&FreeA);
    free(4);
    EXPECT_EQ(freeCalls, 4);
    EXPECT_FALSE(static_cast<bool>(D()));
    D empty;
    EXPECT_THROW(empty(1), std::bad_function_call);
}

TEST(DelegateTest, ConstMemberAndReturnValue) {
    struct Holder {
        int value = 7;
        int Get() const { return value; }
    } h;
    auto d = Delegate<int()>::Bind(&h, &Holder::Get);
    EXPECT_EQ(d(), 7);
    EXPECT_EQ(d, Delegate<int()>::Bind(&h, &Holder::Get));
    // Target() yields the address of the bound object itself, not of a copy.
    EXPECT_EQ(d.Target(), &h);
}

} // namespace
} // namespace zemra
