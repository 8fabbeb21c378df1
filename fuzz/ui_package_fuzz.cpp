// Fuzz target: UI package description bytes, read and, when accepted, every item built.
#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/toolkit/ui_package.h"
#include "zemra/platform/toolkit/ui_stage.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    try {
        zemra::UIPackage *package = zemra::UIPackage::AddPackage(bytes, "", nullptr);
        for (const auto &item : package->Description().items) {
            try {
                zemra::UIPackage::CreateObject(package->Name(), item->name)->Dispose();
            } catch (const zemra::ZemraException &) {
                // a resource the (absent) loader cannot give
            }
        }
    } catch (const zemra::ZemraException &) {
    }
    zemra::UIStage::Pump();
    zemra::ResetForTests();
    return 0;
}
