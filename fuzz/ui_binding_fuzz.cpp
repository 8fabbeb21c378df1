// Fuzz target: window binding tables, loaded and, when accepted, every record bound to a window of
// nested children whose fields are of several kinds and classes.
#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/toolkit/ui_stage.h"
#include "zemra/platform/toolkit/ui_text.h"
#include "zemra/ui/toolkit/ui_class_helper.h"
#include "zemra/ui/toolkit/window_base.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

class FuzzWnd : public zemra::Window {
public:
    zemra::UIObject *a = nullptr;
    zemra::UIText *b = nullptr;
    std::vector<zemra::UIObject *> c;
    std::vector<zemra::UIText *> d;
};
ZEMRA_UI_PROP(FuzzWnd, a);
ZEMRA_UI_PROP(FuzzWnd, b);
ZEMRA_UI_PROP(FuzzWnd, c);
ZEMRA_UI_PROP(FuzzWnd, d);

// Three levels of three children: components, with texts at the leaves.
void Fill(zemra::UIComponent *parent, int depth) {
    for (int i = 0; i < 3; ++i) {
        if (depth == 2) {
            parent->AddChild(zemra::UIObject::New<zemra::UIText>());
        } else {
            auto *child = zemra::UIObject::New<zemra::UIComponent>();
            parent->AddChild(child);
            Fill(child, depth + 1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    try {
        zemra::UIClassHelper::Load(std::span<const uint8_t>(data, size));
        auto *window = zemra::UIObject::New<FuzzWnd>();
        Fill(window, 0);
        for (const char *key : {"F", "G", ""}) {
            try {
                zemra::UIClassHelper::InitProperties(key, window);
            } catch (const zemra::ZemraException &) {
                // a child of another class or a field bound as the other kind
            }
        }
    } catch (const zemra::ZemraException &) {
    }
    zemra::UIStage::Pump();
    zemra::ResetForTests();
    return 0;
}
