// Conditions and nodes the notify tests share: a leaf whose value the test sets, and a node that
// records what it was told.
#pragma once

#include "zemra/notify/notify_condition.h"
#include "zemra/notify/notify_manager.h"
#include "zemra/notify/notify_node_base.h"

#include <functional>
#include <memory>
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

} // namespace zemra::test
