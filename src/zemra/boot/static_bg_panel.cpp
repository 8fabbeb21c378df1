#include "zemra/boot/static_bg_panel.h"

#include "zemra/base/reset_registry.h"
#include "zemra/boot/detail/boot_layout.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/behaviour_types.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/player_prefs.h"
#include "zemra/platform/engine/scene_object.h"
#include "zemra/platform/toolkit/ui_stage.h"

namespace zemra {

StaticBgPanel *StaticBgPanel::I = nullptr;

namespace {
const bool registered = [] {
    BehaviourTypes::Register<StaticBgPanel>("StaticBgPanel").Field("Panel", &StaticBgPanel::Panel);
    ResetRegistry::Register("StaticBgPanel", [] { StaticBgPanel::I = nullptr; });
    return true;
}();
} // namespace

void StaticBgPanel::OnFirstFrame() {
    // Create has normally run Init by now. If that found no panel or no component, _initialized is
    // still false and this tries once more.
    if (!_initialized) Init();
}

void StaticBgPanel::OnDestroy() {
    // The listener captures this, so it must not outlive the object.
    if (_resizeListener) UIStage::RemoveResizeListener(_resizeListener);
    if (I == this) I = nullptr;
}

void StaticBgPanel::Init() {
    I = this;
    Object()->MarkPersistent();
    if (!Panel) Panel = Object()->GetBehaviour<UIPanel>();
    if (!Panel) {
        LogConsole::Error("StaticBgPanel: no UIPanel on its object", Describe());
        return;
    }
    Panel->CreateUI();
    Com = Panel->UI();
    if (!Com) return;
    Language = Com->GetController("Language");
    // The cast gives null both for a missing child and for one that is not a text, and such a text
    // is skipped from then on.
    UID = dynamic_cast<UIText *>(Com->GetChild("UID"));
    Ver = dynamic_cast<UIText *>(Com->GetChild("Version"));
    Hot = dynamic_cast<UIText *>(Com->GetChild("Hot"));
    if (!_initialized) {
        // A language chosen before the first frame (the boot's own Init) is kept.
        if (Language) Language->SetSelectedIndex(0);
        _initialized = true;
    }
    if (UID) UID->SetVar("uid", PlayerPrefs::GetString("PlayerUID"));
    if (Ver) Ver->SetVar("version", Application::Version());
    // The hot-update version stays blank until SetHotUpdateVer supplies one.
    if (Hot) Hot->SetVar("version", "");
    for (UIText *text : {UID, Ver, Hot})
        if (text) text->FlushVars();
    Layout();
    if (!_resizeListener) _resizeListener = UIStage::AddResizeListener([this] { Layout(); });
}

void StaticBgPanel::Layout() {
    // A resize can arrive after the component was disposed, while this object still listens.
    if (!Com || Com->IsDisposed()) return;
    Com->MakeFullScreen();
    Rect safe = detail::SafeAreaInRoot();
    const float width = Com->Width(), height = Com->Height();
    if (auto *sky = Com->GetChild("sky")) sky->SetSize(width, height);
    if (auto *ground = Com->GetChild("ground")) {
        // The ground covers the lowest 38 percent: at a height of 1000 it starts at 620 and is 380
        // high, ending exactly at the bottom edge.
        ground->SetSize(width, height * 0.38f);
        ground->SetTopLeft(0, height * 0.62f);
    }
    for (UIObject *child : Com->Children())
        if (child->Name().starts_with("logo_")) detail::AnchorAcross(child, safe, 0.08f, 0);
    detail::Anchor(UID, safe, 0, 0, 20, 48);
    detail::Anchor(Ver, safe, 1, 0, -20, 48);
    detail::Anchor(Hot, safe, 1, 0, -20, 76);
}

void StaticBgPanel::SetLanguage(int index) {
    // An index outside the controller's pages leaves the current page selected.
    if (Language && index >= 0 && index < Language->PageCount()) Language->SetSelectedIndex(index);
}

void StaticBgPanel::SetHotUpdateVer(const std::optional<std::string> &hotUpdateVer) {
    if (Ver) Ver->SetVar("version", Application::Version());
    // No version is shown as empty text, which also clears one set earlier.
    if (Hot) Hot->SetVar("version", hotUpdateVer.value_or(""));
    for (UIText *text : {Ver, Hot})
        if (text) text->FlushVars();
}

} // namespace zemra
