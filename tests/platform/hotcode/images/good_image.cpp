// A code image the hot-code tests load: it registers its module and one type.
#include "zemra/platform/hotcode/code_image.h"

namespace test_image {

class Greeter {};

void RegisterTypes() { zemra::TypeRegistry::Register<Greeter>("Test.Good"); }

} // namespace test_image

ZEMRA_CODE_IMAGE("Test.Good", test_image::RegisterTypes);
