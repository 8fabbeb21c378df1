/*
 * Builds the boot screen from its UI package and drives its tips, progress and dialogs. Init sets
 * the design scale and calls Create, which binds the named children, puts them in their first
 * state and lays them out; a resize listener repeats the layout. The dialog methods share Show for
 * the texts and then set the button actions for that showing. DisposeUI clears every bound
 * pointer, and the public methods test root or one of those pointers first, so late calls from a
 * boot stage do nothing.
 */
#include "zemra/boot/hot_update_ui_panel_manager.h"

#include "zemra/base/format.h"
#include "zemra/boot/detail/boot_layout.h"
#include "zemra/boot/hot_update_const_config.h"
#include "zemra/boot/hot_update_lanauage.h"
#include "zemra/boot/static_bg_panel.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/toolkit/ui_fonts.h"
#include "zemra/platform/toolkit/ui_package.h"
#include "zemra/platform/toolkit/ui_root.h"
#include "zemra/platform/toolkit/ui_stage.h"

#include <algorithm>

namespace zemra {
namespace {

// The child of that name and kind, or ZemraException naming what is missing.
template <typename T> T *Bind(UIComponent *parent, const std::string &name) {
    // A missing child and a child of another kind both end as null here, so a changed package
    // fails while the screen is built and not at first use.
    auto *child = parent ? dynamic_cast<T *>(parent->GetChild(name)) : nullptr;
    if (!child)
        throw ZemraException(std::string("HotUpdateUIPanelManager: ") + HotUpdateUIPanelManager::PackageName +
                             " has no " + (parent ? parent->Path() + "/" : "") + name);
    return child;
}

std::string Tr(const std::string &key) { return HotUpdateLanauage::Text(key); }

std::string Megabytes(float mb) { return FormatFixed(mb, 2) + "MB"; }

} // namespace

void HotUpdateUIPanelManager::Init() {
    MonoSingleton::Init();
    // Set before Create, which ends in Layout and works with sizes measured under this scale.
    UIRoot::Inst()->SetContentScaleFactor(DesignWidth, DesignHeight, UIMatchMode::MatchWidthOrHeight);
    Create();
}

void HotUpdateUIPanelManager::Create() {
    if (root) return; // built already: a second Init keeps the screen as it is
    if (!UIPackage::GetByName(PackageName)) UIPackage::AddPackage(PackageName);
    root = dynamic_cast<UIComponent *>(UIPackage::CreateObject(PackageName, "Main"));
    // The cast gives null both when the object was not created and when it is no component, so one
    // test covers both.
    if (!root) throw ZemraException(std::string("HotUpdateUIPanelManager: ") + PackageName + "/Main is not a component");
    UIRoot::Inst()->ApplyScreen();
    UIRoot::Inst()->AddChild(root);
    root->MakeFullScreen();
    UIFonts::SetDefaultFont(DefaultFont);

    Channel = root->GetController("channel");
    if (!Channel) throw ZemraException("HotUpdateUIPanelManager: Main has no controller channel");
    ProgressBar = Bind<UIProgressBar>(root, "loadProgress");
    tipText = Bind<UIText>(root, "_tipText");
    progressText = Bind<UIText>(root, "_progressText2");
    versionInfo = Bind<UIText>(root, "version_info");
    DownloadDialog = Bind<UIComponent>(root, "DownloadDialog");
    // The dialogs reuse the child names title and content, so each child is looked up through its
    // own dialog instead of root.
    downloadTitle = Bind<UIText>(DownloadDialog, "title");
    downloadMsg = Bind<UIText>(DownloadDialog, "content");
    downloadOk = Bind<UIButton>(DownloadDialog, "btn");
    ErrorDialog = Bind<UIComponent>(root, "ErrorDialog");
    errorDialogTitle = Bind<UIText>(ErrorDialog, "title");
    errorDialogMsg = Bind<UIText>(ErrorDialog, "content");
    errorDialogOk = Bind<UIButton>(ErrorDialog, "btn");
    UpdateAppDialog = Bind<UIComponent>(root, "UpdateAppDialog");
    updateAppDialogTitle = Bind<UIText>(UpdateAppDialog, "title");
    updateAppDialogMsg = Bind<UIText>(UpdateAppDialog, "content");
    updateAppDialogDialogOk = Bind<UIButton>(UpdateAppDialog, "ok_btn");
    updateAppDialogDialogNo = Bind<UIButton>(UpdateAppDialog, "cancel_btn");

    Channel->SetSelectedIndex(1);
    ProgressBar->SetValue(0);
    ProgressBar->SetMax(1);
    progressText->SetText("0%");
    versionInfo->SetText(HotUpdateConstConfig::Version);
    // Stays hidden until the first SetProgress call shows it.
    ProgressBar->SetVisible(false);
    if (StaticBgPanel::I) StaticBgPanel::I->SetLanguage(1);

    Layout();
    // The listener captures this, so StopListening has to run before the object goes away. A
    // nonzero id means one is already registered, and it is then kept.
    if (!_resizeListener) _resizeListener = UIStage::AddResizeListener([this] { Layout(); });
}

void HotUpdateUIPanelManager::ChangeTips(const std::string &tips) {
    if (tipText) tipText->SetText(tips);
}

void HotUpdateUIPanelManager::SetProgress(float progress) {
    // DisposeUI clears the bar and both texts together, so this one test also covers tipText and
    // progressText below.
    if (!ProgressBar) return;
    ProgressBar->SetVisible(true);
    progress = std::clamp(progress, 0.0f, 1.0f);
    ProgressBar->TweenValue(progress, 0.1f);
    // Single precision, as the player has always seen these figures.
    float sizeMb = static_cast<float>(_needDownloadSize) * 9.536743e-7f;
    // The factor turns bytes into units of 1048576. With _needDownloadSize 10485760 and progress
    // 0.25 the pattern receives "2.50MB / 10.00MB".
    tipText->SetText(FormatComposite(Tr("更新中"), {Megabytes(progress * sizeMb) + " / " + Megabytes(sizeMb)}));
    // The cast cuts the fraction off, so 0.999 shows "99%" and the label does not reach "100%"
    // early.
    progressText->SetText(std::to_string(static_cast<int>(progress * 100)) + "%");
}

void HotUpdateUIPanelManager::SetHotUpdateVer(const std::string &v) {
    if (StaticBgPanel::I) StaticBgPanel::I->SetHotUpdateVer(v);
}

void HotUpdateUIPanelManager::DisposeUI() {
    // Removed first, so that no resize can call Layout while the parts are being torn down.
    StopListening();
    if (root) {
        root->SetVisible(false);
        root->Dispose();
    }
    // The bound pointers refer to children of the disposed root. Clearing them makes later calls
    // return early, and lets Create build the screen again.
    root = nullptr;
    Channel = nullptr;
    ProgressBar = nullptr;
    tipText = progressText = versionInfo = nullptr;
    DownloadDialog = ErrorDialog = UpdateAppDialog = nullptr;
    downloadTitle = downloadMsg = errorDialogTitle = errorDialogMsg = updateAppDialogTitle = updateAppDialogMsg = nullptr;
    downloadOk = errorDialogOk = updateAppDialogDialogOk = updateAppDialogDialogNo = nullptr;
    // Comes last, after the component made from the package has been disposed.
    UIPackage::RemovePackage(PackageName);
}

// Covers a manager destroyed without DisposeUI, whose listener would otherwise call into a dead
// object.
void HotUpdateUIPanelManager::OnDestroy() { StopListening(); }

void HotUpdateUIPanelManager::StopListening() {
    if (_resizeListener) UIStage::RemoveResizeListener(_resizeListener);
    // 0 stands for no listener, which makes a second call harmless and lets Create register again.
    _resizeListener = 0;
}

void HotUpdateUIPanelManager::Show(UIComponent *dialog, UIText *title, const std::string &titleKey, UIText *message,
                                   const std::string &msg) {
    title->SetText(Tr(titleKey));
    // msg may be a key or a finished text. A text that is not in the table comes back as it is, so
    // callers can pass one they have already translated or formatted.
    message->SetText(Tr(msg));
    dialog->SetVisible(true);
    // The last child is drawn on top, so the newest dialog covers any other still open.
    root->SetChildIndex(dialog, root->NumChildren() - 1);
}

void HotUpdateUIPanelManager::ShowDownloadDialog(const std::string &msg, std::function<void()> ok) {
    if (!root) return;
    Show(DownloadDialog, downloadTitle, "更新提示", downloadMsg, msg);
    downloadOk->SetTitle(Tr("确定"));
    // Replaces the action of the previous showing, which matters because ShowUpdateApkDialog uses
    // the same button.
    downloadOk->SetClickAction([this, ok = std::move(ok)] {
        if (ok) ok();
        // Tested again after ok, which may have called DisposeUI and cleared the pointer.
        if (DownloadDialog) DownloadDialog->SetVisible(false);
    });
}

void HotUpdateUIPanelManager::ShowUpdateApkDialog(const std::string &msg, std::function<void()> ok) {
    if (!root) return;
    Show(DownloadDialog, downloadTitle, "更新提示", downloadMsg, msg);
    downloadOk->SetTitle(Tr("确定"));
    // Shares DownloadDialog with ShowDownloadDialog but does not hide it on a click, so the player
    // stays at this dialog after the action has run.
    downloadOk->SetClickAction([ok = std::move(ok)] {
        if (ok) ok();
    });
}

void HotUpdateUIPanelManager::ShowErrorDialog(const std::string &msg, std::function<void()> ok) {
    if (!root) return;
    Show(ErrorDialog, errorDialogTitle, "提示", errorDialogMsg, msg);
    errorDialogOk->SetTitle(Tr("重试"));
    errorDialogOk->SetClickAction([this, ok = std::move(ok)] {
        if (ok) ok();
        if (ErrorDialog) ErrorDialog->SetVisible(false);
    });
}

void HotUpdateUIPanelManager::ShowNewApkDialog(const std::string &msg, std::function<void()> ok,
                                               std::function<void()> no) {
    if (!root) return;
    Show(UpdateAppDialog, updateAppDialogTitle, "检查到新版本", updateAppDialogMsg, msg);
    updateAppDialogDialogOk->SetTitle(Tr("前往更新"));
    // Leaves the dialog open, so a player who comes back from the opened page can still choose to
    // enter the game.
    updateAppDialogDialogOk->SetClickAction([ok = std::move(ok)] {
        if (ok) ok();
    });
    updateAppDialogDialogNo->SetTitle(Tr("进入游戏"));
    updateAppDialogDialogNo->SetClickAction([this, no = std::move(no)] {
        if (no) no();
        if (UpdateAppDialog) UpdateAppDialog->SetVisible(false);
    });
}

void HotUpdateUIPanelManager::ShowStopVersion(const std::string &url) {
    ShowUpdateApkDialog(Tr("版本过低，请前往应用商店 下载新版"), [url] { Application::OpenURL(url); });
}

void HotUpdateUIPanelManager::ShowSkpVersion(const std::string &url, std::function<void()> enterGame) {
    ShowNewApkDialog(Tr("建议前往应用商店下载新版"), [url] { Application::OpenURL(url); }, std::move(enterGame));
}

void HotUpdateUIPanelManager::Layout() {
    if (!root) return;
    root->MakeFullScreen();
    Rect safe = detail::SafeAreaInRoot();
    // The caps hold on wide screens: a safe width of 1625 gives a tip of 1400 and a bar of 1100. A
    // safe width of 1200 gives 1160 and 960.
    const float tipWidth = std::min(1400.0f, safe.width - 40);
    const float barWidth = std::min(1100.0f, safe.width - 240);
    tipText->SetSize(tipWidth, tipText->Height());
    ProgressBar->SetSize(barWidth, ProgressBar->Height());
    detail::Anchor(tipText, safe, 0.5f, 1, 0, -86);
    detail::Anchor(ProgressBar, safe, 0.5f, 1, 0, -50);
    // Needs the bar's final size and position from the lines above. The label starts 16 units
    // right of the bar and is centred on its height: a bar at Y 600 with height 20 puts a label of
    // height 30 at Y 595.
    progressText->SetTopLeft(ProgressBar->X() + barWidth + 16,
                             ProgressBar->Y() + (ProgressBar->Height() - progressText->Height()) / 2);
    // Optional, unlike the bound children. The band spans the whole root and touches its bottom
    // edge, ignoring the safe area.
    if (auto *band = root->GetChild("tipBand")) {
        band->SetSize(root->Width(), band->Height());
        band->SetTopLeft(0, root->Height() - band->Height());
    }
    detail::Anchor(versionInfo, safe, 1, 0, -20, 16);
    if (auto *tag = root->GetChild("channel_tag")) detail::Anchor(tag, safe, 0, 0, 20, 16);
    for (UIComponent *dialog : {DownloadDialog, ErrorDialog, UpdateAppDialog}) detail::Anchor(dialog, safe, 0.5f, 0.5f);
}

} // namespace zemra
