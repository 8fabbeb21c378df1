/*
 * Wraps one exception in another and checks that the message and the inner exception survive, and
 * that a plain one has no inner.
 */
#include "zemra/core/zemra_exception.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(ZemraExceptionTest, CarriesMessageAndInnerException) {
    try {
        try {
            throw std::out_of_range("inner");
        } catch (...) {
            throw ZemraException("对象已回收", std::current_exception());
        }
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "对象已回收");
        // The handler catches the base class, so the cast proves that the derived object was not
        // sliced; a mismatch would throw std::bad_cast.
        const auto &z = dynamic_cast<const ZemraException &>(e);
        ASSERT_TRUE(z.InnerException());
        EXPECT_THROW(std::rethrow_exception(z.InnerException()), std::out_of_range);
    }
    ZemraException plain("x");
    EXPECT_EQ(plain.Message(), "x");
    EXPECT_FALSE(plain.InnerException());
}

} // namespace
} // namespace zemra
