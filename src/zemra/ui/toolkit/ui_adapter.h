// The screen adapter on the toolkit: the engine's screen in pixels, the design size given at
// construction, the stage's resize notification, and the root's content scale factor set from
// each adaptation. Made by the UI module; removes its resize listener when destroyed.
#pragma once

#include "zemra/ui/base/ui_adapter_base.h"

#include <cstdint>

namespace zemra {

class UIAdapter : public UIAdapterBase {
public:
    UIAdapter(int32_t designWidth, int32_t designHeight) : _designWidth(designWidth), _designHeight(designHeight) {}
    ~UIAdapter() override;
    UIAdapter(const UIAdapter &) = delete;
    UIAdapter &operator=(const UIAdapter &) = delete;

protected:
    UIVec2 GetScreenSize() override;
    UIVec2 GetDesignSize() override;
    void RegisterResizeCallback(std::function<void()> callback) override;
    void OnAdapter(const AdapterInfo &adapterInfo) override;

private:
    int32_t _designWidth, _designHeight;
    int _resizeListener = -1;
};

} // namespace zemra
