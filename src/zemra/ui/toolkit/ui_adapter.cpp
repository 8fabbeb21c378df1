/*
 * Feeds pixel and design sizes to the screen adaptation, passes its result to the toolkit root,
 * and owns at most one resize listener.
 */
#include "zemra/ui/toolkit/ui_adapter.h"

#include "zemra/platform/engine/screen.h"
#include "zemra/platform/toolkit/ui_root.h"
#include "zemra/platform/toolkit/ui_stage.h"

namespace zemra {

UIAdapter::~UIAdapter() {
    if (_resizeListener >= 0) UIStage::RemoveResizeListener(_resizeListener);
}

UIVec2 UIAdapter::GetScreenSize() { return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())}; }

UIVec2 UIAdapter::GetDesignSize() { return {static_cast<float>(_designWidth), static_cast<float>(_designHeight)}; }

void UIAdapter::RegisterResizeCallback(std::function<void()> callback) {
    // Registering again replaces the earlier listener, so the single stored id is enough for the
    // destructor.
    if (_resizeListener >= 0) UIStage::RemoveResizeListener(_resizeListener);
    _resizeListener = UIStage::AddResizeListener(std::move(callback));
}

void UIAdapter::OnAdapter(const AdapterInfo &adapterInfo) {
    // The casts drop fractions: a width of 1333.5 is passed as 1333.
    UIRoot::Inst()->SetContentScaleFactor(static_cast<int>(adapterInfo.DesignSize.x),
                                          static_cast<int>(adapterInfo.DesignSize.y),
                                          static_cast<UIMatchMode>(adapterInfo.Resolution));
}

} // namespace zemra
