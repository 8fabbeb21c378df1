#include "zemra/boot/static_bg_panel.h"

#include "zemra/base/reset_registry.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/behaviour_types.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/player_prefs.h"
#include "zemra/platform/engine/scene_object.h"

namespace zemra {

StaticBgPanel *StaticBgPanel::I = nullptr;

namespace {
const bool registered = [] {
    BehaviourTypes::Register<StaticBgPanel>("StaticBgPanel");
    ResetRegistry::Register("StaticBgPanel", [] { StaticBgPanel::I = nullptr; });
    return true;
}();
} // namespace

void StaticBgPanel::OnFirstFrame() {
    if (!_initialized) Init();
}

void StaticBgPanel::OnDestroy() {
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
    if (Hot) Hot->SetVar("version", "");
    for (UIText *text : {UID, Ver, Hot})
        if (text) text->FlushVars();
}

void StaticBgPanel::SetLanguage(int index) {
    if (Language && index >= 0 && index < Language->PageCount()) Language->SetSelectedIndex(index);
}

void StaticBgPanel::SetHotUpdateVer(const std::optional<std::string> &hotUpdateVer) {
    if (Ver) Ver->SetVar("version", Application::Version());
    if (Hot) Hot->SetVar("version", hotUpdateVer.value_or(""));
    for (UIText *text : {Ver, Hot})
        if (text) text->FlushVars();
}

} // namespace zemra
