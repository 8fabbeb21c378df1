/*
 * Checks the mapping between layer names and numbers 0 to 31, and the bit masks built from names.
 * Lookups that find nothing give -1 or an empty name, while a bad assignment throws.
 */
#include "zemra/platform/engine/layer_mask.h"

#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(LayerMaskTest, BuiltinLayersHaveFixedNumbers) {
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    EXPECT_EQ(LayerMask::NameToLayer("ui"), -1) << "names are case-sensitive";
    EXPECT_EQ(LayerMask::NameToLayer(""), -1);
    EXPECT_EQ(LayerMask::LayerToName(5), "UI");
    EXPECT_EQ(LayerMask::LayerToName(7), "");
    EXPECT_EQ(LayerMask::LayerToName(32), "");
    // Bits 0 and 5 make 33; the unknown name adds no bit.
    EXPECT_EQ(LayerMask::GetMask({"Default", "UI", "Nope"}), 0b100001);
}

TEST(LayerMaskTest, UserLayersCanBeNamedAndAreForgottenByTheReset) {
    LayerMask::SetLayerName(31, "Effects");
    EXPECT_EQ(LayerMask::NameToLayer("Effects"), 31);
    // Bit 31 is the sign bit, so this mask is a negative int.
    EXPECT_EQ(LayerMask::GetMask({"Effects"}), static_cast<int>(0x80000000u));
    // Refused in turn: a built-in layer, a name already held by layer 31, and a number past the
    // last layer.
    EXPECT_THROW(LayerMask::SetLayerName(5, "Mine"), ZemraException);
    EXPECT_THROW(LayerMask::SetLayerName(9, "Effects"), ZemraException);
    EXPECT_THROW(LayerMask::SetLayerName(32, "X"), ZemraException);
    ResetForTests();
    EXPECT_EQ(LayerMask::NameToLayer("Effects"), -1);
}

} // namespace
} // namespace zemra
