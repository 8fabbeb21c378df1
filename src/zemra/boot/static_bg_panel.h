// The boot background: a behaviour of the boot scene placed with a UIPanel that builds the
// background component (its "Language" controller with a page per language, the "UID", "Version"
// and "Hot" texts). It is set up on its first frame, or earlier by the boot through Init(), and
// its object survives scene changes until the game removes it. I is the live instance (null
// otherwise). Main thread only.
#pragma once

#include "zemra/platform/engine/behaviour.h"
#include "zemra/platform/engine/weak_handle.h"
#include "zemra/platform/toolkit/ui_component.h"
#include "zemra/platform/toolkit/ui_panel.h"
#include "zemra/platform/toolkit/ui_text.h"

#include <optional>
#include <string>

namespace zemra {

class StaticBgPanel : public Behaviour {
public:
    static constexpr const char *PackageName = "UI_HotfixBg";
    static constexpr const char *ComponentName = "StaticBg";

    static StaticBgPanel *I;

    // The UIPanel placed with it in the boot scene (the one on this object when not set).
    UIPanel *Panel = nullptr;
    UIComponent *Com = nullptr;
    UIController *Language = nullptr;
    UIText *UID = nullptr;
    UIText *Ver = nullptr;
    UIText *Hot = nullptr;

    void OnFirstFrame() override;
    void OnDestroy() override;
    // Binds the controller and the texts, selects the neutral page 0, and fills the player id (the
    // "PlayerUID" preference) and the installed version. Safe to call again.
    void Init();
    void SetLanguage(int index);
    void SetHotUpdateVer(const std::optional<std::string> &hotUpdateVer);
    // Places the parts for the root's size and the safe area (run on every resize).
    void Layout();

private:
    bool _initialized = false;
    int _resizeListener = 0;
};

} // namespace zemra
