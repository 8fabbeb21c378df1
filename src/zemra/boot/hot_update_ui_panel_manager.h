// The boot UI on top of the background: the tip line, the progress bar with its text, the version
// label and three dialogs (download consent, error with retry, app update), built from the
// built-in package "UI_HotfixLoad" (component "Main") with a design size of 1625 x 750. Texts pass
// through HotUpdateLanauage. A dialog button runs the action given to its latest showing. The
// layout follows the screen and keeps the dialogs and texts inside the safe area. A MonoSingleton
// that lives until the game calls DisposeUI(). Main thread only.
#pragma once

#include "zemra/core/mono_singleton.h"
#include "zemra/platform/toolkit/ui_button.h"
#include "zemra/platform/toolkit/ui_component.h"
#include "zemra/platform/toolkit/ui_progress_bar.h"
#include "zemra/platform/toolkit/ui_text.h"

#include <cstdint>
#include <functional>
#include <string>

namespace zemra {

class HotUpdateUIPanelManager : public MonoSingleton<HotUpdateUIPanelManager> {
public:
    static constexpr const char *PackageName = "UI_HotfixLoad";
    static constexpr const char *DefaultFont = "Lorven-重黑-DEMIBOLD";
    static constexpr int DesignWidth = 1625, DesignHeight = 750;

    UIComponent *root = nullptr;
    UIController *Channel = nullptr;
    UIProgressBar *ProgressBar = nullptr;
    UIText *tipText = nullptr;
    UIText *progressText = nullptr;
    UIText *versionInfo = nullptr;
    UIComponent *DownloadDialog = nullptr;
    UIText *downloadTitle = nullptr;
    UIText *downloadMsg = nullptr;
    UIButton *downloadOk = nullptr;
    UIComponent *ErrorDialog = nullptr;
    UIText *errorDialogTitle = nullptr;
    UIText *errorDialogMsg = nullptr;
    UIButton *errorDialogOk = nullptr;
    UIComponent *UpdateAppDialog = nullptr;
    UIText *updateAppDialogTitle = nullptr;
    UIText *updateAppDialogMsg = nullptr;
    UIButton *updateAppDialogDialogOk = nullptr;
    UIButton *updateAppDialogDialogNo = nullptr;
    int64_t _needDownloadSize = 0;

    // The root's content scale for the design size, then Create(). Throws ZemraException when the
    // package or one of the named children is missing.
    void Init() override;
    void Create();
    void ChangeTips(const std::string &tips);
    void SetNeedDownloadSize(int64_t n) { _needDownloadSize = n; }
    void SetProgress(float progress);
    void SetHotUpdateVer(const std::string &v);
    void DisposeUI();

    void ShowDownloadDialog(const std::string &msg, std::function<void()> ok);
    void ShowUpdateApkDialog(const std::string &msg, std::function<void()> ok);
    void ShowErrorDialog(const std::string &msg, std::function<void()> ok);
    void ShowNewApkDialog(const std::string &msg, std::function<void()> ok, std::function<void()> no);
    void ShowStopVersion(const std::string &url);
    void ShowSkpVersion(const std::string &url, std::function<void()> enterGame);

    // Places the parts for the root's size and the screen's safe area (run on every resize).
    void Layout();
    void OnDestroy() override;

private:
    void Show(UIComponent *dialog, UIText *title, const std::string &titleKey, UIText *message,
              const std::string &msg);
    void StopListening();

    int _resizeListener = 0;
};

} // namespace zemra
