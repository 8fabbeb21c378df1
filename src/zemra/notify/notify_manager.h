// The registry of red-dot conditions and the nodes bound to them. Conditions are marked
// (TryNotify), then re-evaluated bottom-up by Update(), which tells the nodes of what changed.
// The manager owns the conditions it holds; nodes are owned by the game and bound by pointer.
// Changes to conditions from inside a node's Notify throw ZemraException. Main thread only; reset
// between tests. The update passes are described above the class.
#pragma once

#include "zemra/notify/i_notify_condition.h"
#include "zemra/notify/i_notify_node.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace zemra {

// Update() evaluates in passes: the first evaluates the marked leaves and defers marked parents;
// each later pass evaluates the parents the previous one queued. A parent evaluated before one of
// its children in a pass is queued again by that child, so results settle on a bottom-up
// evaluation. Only changed paths are visited, and each pass visits a condition once. The graph must
// be acyclic for the passes to end: call CheckCyclic() after building the conditions.
//
// Ids index plain tables and are reused last-in first-out after RemoveCondition. Removing a
// condition destroys the nodes bound to it (DestroyByManager) and unbinds them from every
// condition; their components keep their last visibility.
class NotifyManager {
public:
    // A type registered already logs a warning and keeps the first condition.
    static void AddCondition(std::shared_ptr<INotifyCondition> condition, bool needUpdate = false);
    static void RemoveCondition(int32_t conditionType);
    static std::shared_ptr<INotifyCondition> GetCondition(int32_t conditionType);
    // Null when absent or of another class.
    template <typename T> static std::shared_ptr<T> GetCondition(int32_t conditionType) {
        return std::dynamic_pointer_cast<T>(GetCondition(conditionType));
    }
    // Throws "条件（names）存在环" naming every condition on or above a cycle, by `typeToName` (an
    // absent name is empty) or, without it, by type number.
    static void CheckCyclic(const std::unordered_map<int32_t, std::string> *typeToName = nullptr);
    // An unregistered type is ignored.
    static void AddUpdateCondition(int32_t conditionType);
    // Throws for an unregistered type. The node is told on the next Update that collects changes.
    static void AddNotifyNode(INotifyNode *notifyNode, int32_t conditionType);
    static void RemoveNotifyNode(INotifyNode *notifyNode);
    // Tells the node now, from the cached results.
    static void UpdateNotifyNode(INotifyNode *notifyNode);
    // Evaluates every condition bottom-up; tells no node.
    static void RefreshAllConditions();
    static void Update();
};

} // namespace zemra
