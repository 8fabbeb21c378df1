// A code image with a manifest but no entry point.
#include "zemra/platform/hotcode/code_image.h"

ZEMRA_IMAGE_MANIFEST("Test.NoEntry");
