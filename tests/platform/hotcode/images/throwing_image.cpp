// A code image whose registration throws: the load must fail with the message, the process unharmed.
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/hotcode/code_image.h"

namespace test_image {

void RegisterTypes() { throw zemra::ZemraException("registration exploded"); }

} // namespace test_image

ZEMRA_CODE_IMAGE("Test.Throwing", test_image::RegisterTypes, "Zemra.Store");
