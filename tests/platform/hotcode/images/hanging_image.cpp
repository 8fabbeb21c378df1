// A code image whose constructor never returns: the load must fail within its time limit.
#include "zemra/platform/hotcode/code_image.h"

#include <unistd.h>

namespace test_image {

[[gnu::constructor]] void Hang() {
    for (;;) pause();
}

void RegisterTypes() {}

} // namespace test_image

ZEMRA_CODE_IMAGE("Test.Hanging", test_image::RegisterTypes);
