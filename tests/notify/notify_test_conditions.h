// Conditions and nodes the notify tests share: a leaf whose value the test sets, a node that
// records what it was told, and a red dot (a 16 x 16 red graph) on a toolkit window.
#pragma once

#include "zemra/notify/notify_condition.h"
#include "zemra/notify/notify_manager.h"
#include "zemra/notify/notify_node_base.h"
#include "zemra/platform/toolkit/ui_component.h"
#include "zemra/platform/toolkit/ui_graph.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zemra::test {

class FlagCondition : public NotifyCondition {
public:
    explicit FlagCondition(int32_t type, bool value = false) : NotifyCondition(type), value(value) {}
    // Sets the value and marks the condition, as a game does when its data changes.
    void Set(bool v) {
        value = v;
        TryNotify();
    }
    bool value;
    int evaluations = 0;

protected:
    bool Evaluate() override {
        ++evaluations;
        return value;
    }
};

class RecordingNode : public NotifyNodeBase {
public:
    void Notify(bool visible) override {
        told.push_back(visible);
        if (onNotify) onNotify();
    }
    std::vector<bool> told;
    std::function<void()> onNotify;
    int destroyed = 0;

protected:
    void OnDestroy() override { ++destroyed; }
};

template <typename T, typename... Args> std::shared_ptr<T> Register(Args &&...args) {
    auto condition = std::make_shared<T>(std::forward<Args>(args)...);
    NotifyManager::AddCondition(condition);
    return condition;
}

// A red dot named `name` at (x, 10) in `window`.
inline UIGraph *Dot(UIComponent *window, const std::string &name, float x) {
    auto *dot = UIObject::New<UIGraph>();
    dot->SetName(name);
    dot->SetXY(x, 10);
    dot->DrawRect(16, 16, 0, Color{0, 0, 0, 1}, Color{1, 0, 0, 1});
    window->AddChild(dot);
    return dot;
}

} // namespace zemra::test
