// A code image whose entry point crashes the process: the load must fail, the process unharmed.
#include "zemra/platform/hotcode/code_image.h"

#include <csignal>

namespace test_image {

void RegisterTypes() { std::raise(SIGSEGV); }

} // namespace test_image

ZEMRA_CODE_IMAGE("Test.Crashing", test_image::RegisterTypes);
