/*
 * Ties a toolkit component to the life of a scene behaviour: CreateUI builds it once and keeps a
 * weak handle, and the other callbacks act through UI(), doing nothing when it is null.
 */
#include "zemra/platform/toolkit/ui_panel.h"

#include "zemra/platform/engine/behaviour_types.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/toolkit/ui_package.h"
#include "zemra/platform/toolkit/ui_root.h"

namespace zemra {
namespace {

const bool registered = [] {
    BehaviourTypes::Register<UIPanel>("UIPanel")
        .Field("packageName", &UIPanel::packageName)
        .Field("componentName", &UIPanel::componentName)
        .Field("sortingOrder", &UIPanel::sortingOrder)
        .Field("fitScreen", &UIPanel::fitScreen);
    return true;
}();

} // namespace

void UIPanel::CreateUI() {
    if (_ui) return;
    try {
        if (!UIPackage::GetByName(packageName)) UIPackage::AddPackage(packageName);
        UIObject *made = UIPackage::CreateObject(packageName, componentName);
        auto *component = dynamic_cast<UIComponent *>(made);
        if (!component) {
            // The object was already made, so it is disposed before the throw, which the catch
            // below turns into a log entry.
            made->Dispose();
            throw ZemraException("UI package '" + packageName + "', item '" + componentName + "' is not a component");
        }
        component->SetObjectName(Name());
        component->SetSortingOrder(sortingOrder);
        if (fitScreen) component->MakeFullScreen();
        // A panel built while disabled starts hidden until OnEnable shows it.
        component->SetVisible(Enabled());
        UIRoot::Inst()->AddChild(component);
        // Stored last, so a ZemraException on the way leaves UI() null and a later CreateUI tries
        // again.
        _ui = component;
    } catch (const ZemraException &e) {
        LogConsole::Error(std::string("UIPanel: ") + e.what(), Describe());
    }
}

void UIPanel::OnCreate() { CreateUI(); }

void UIPanel::OnEnable() {
    if (UIComponent *ui = UI()) ui->SetVisible(true);
}

void UIPanel::OnDisable() {
    if (UIComponent *ui = UI()) ui->SetVisible(false);
}

void UIPanel::OnDestroy() {
    if (UIComponent *ui = UI()) ui->Dispose();
    _ui.Reset();
}

} // namespace zemra
