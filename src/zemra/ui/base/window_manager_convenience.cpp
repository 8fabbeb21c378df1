// The manager's convenience windows: quick tips, loading, dialog and skip windows by fixed names.
#include "zemra/ui/base/window_manager.h"

namespace zemra {

void WindowManager::ShowQuicktips(const std::any &userdata) { ShowWindow("QuicktipsWnd", userdata); }

void WindowManager::ShowLoading(std::shared_ptr<LoadingData> loadingData) {
    if (!loadingData) loadingData = std::make_shared<LoadingData>();
    // An existing window gets the data directly; otherwise the shared_ptr itself travels as the
    // show's userdata.
    if (auto window = GetWindow("LoadingWnd"))
        window->SomethimgFunc(loadingData, {});
    else
        ShowWindow("LoadingWnd", loadingData);
}

void WindowManager::HideLoading(std::shared_ptr<LoadingData> loadingData) {
    if (!loadingData) {
        loadingData = std::make_shared<LoadingData>();
        loadingData->progressValue = 100;
    }
    // Nothing is closed here: an existing window is only handed the data, and without one the call
    // does nothing.
    if (auto window = GetWindow("LoadingWnd")) window->SomethimgFunc(loadingData, {});
}

bool WindowManager::IsLoading() {
    auto window = GetWindow("LoadingWnd");
    // An existing window is not enough: its UsingNumber must also be above zero.
    return window && window->UsingNumber() > 0;
}

void WindowManager::ShowDialogWnd(std::string msg, std::function<void()> ok, std::function<void()> cancel,
                                  int32_t type) {
    // For example, "Quit?" with type 0 is sent as "Quit?|0", and with type 2 as plain "Quit?".
    if (type != 2) msg += "|" + std::to_string(type);
    ShowWindow("DialogWnd", msg);
    if (auto window = GetWindow("DialogWnd")) window->SetAction(std::move(ok), std::move(cancel));
}

void WindowManager::ShowSkipWnd(Vec2 point, std::function<void()> ok, std::function<void()> cancel) {
    // The userdata holds a Vec2, so reading it takes an any_cast to exactly that type.
    ShowWindow("SkipADWnd", point);
    if (auto window = GetWindow("SkipADWnd")) window->SetAction(std::move(ok), std::move(cancel));
}

} // namespace zemra
