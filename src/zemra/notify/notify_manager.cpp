/*
 * Decides which red dots show by evaluating marked conditions and telling the nodes bound to them.
 * Marks collect in a ConditionSet, mainly through AddCondition, AddUpdateCondition and
 * RemoveCondition; Update then evaluates them level by level, from children to parents, queues the
 * nodes of the evaluated conditions and finally tells those nodes. It all works on one State,
 * where a condition's id is its index in the slot table. Conditions are held by shared_ptr but
 * nodes by raw pointer, so a node must be removed before it is deleted.
 */
#include "zemra/notify/notify_manager.h"

#include "zemra/base/format.h"
#include "zemra/base/reset_registry.h"
#include "zemra/core/logger.h"
#include "zemra/core/zemra_exception.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace zemra {
namespace {

// Held by unique_ptr in nodeToConditionIds, so the raw pointers in the slots and in
// needNotifyNodes stay valid while that map rehashes.
struct NodeRecord {
    INotifyNode *node = nullptr;
    std::vector<int32_t> conditionIds; // in binding order
    bool pending = false;              // in needNotifyNodes
};

struct Slot {
    std::shared_ptr<INotifyCondition> condition; // null once removed, until the id is reused
    bool isParent = false;
    std::vector<NodeRecord *> nodes;
};

// A set of conditions waiting for evaluation, in the order they were added. Registered conditions
// find their membership by id, without hashing; a condition the manager does not hold (a parent
// the game linked without registering it) is looked up by a scan of the few of them.
class ConditionSet {
public:
    bool Empty() const { return _live == 0; }
    size_t End() const { return _items.size(); }
    // Null where a condition was dropped.
    INotifyCondition *At(size_t i) const { return _items[i].condition; }

    // `registeredId` is the condition's id when the manager holds it, else -1.
    void Add(INotifyCondition *condition, int32_t registeredId) {
        if (registeredId >= 0) {
            if (static_cast<size_t>(registeredId) >= _positionOf.size()) _positionOf.resize(registeredId + 1, 0);
            if (_positionOf[registeredId] != 0) return;
            // Stored plus one so that 0 can mean absent: the third item added gets 3.
            _positionOf[registeredId] = _items.size() + 1;
        } else if (std::any_of(_items.begin(), _items.end(),
                               [&](const Item &item) { return item.condition == condition; })) {
            return;
        }
        _items.push_back({condition, registeredId});
        ++_live;
    }
    void Remove(int32_t registeredId) {
        if (registeredId < 0 || static_cast<size_t>(registeredId) >= _positionOf.size()) return;
        size_t position = _positionOf[registeredId];
        if (position == 0) return;
        // Blanked, not erased: an erase would shift later items and make their stored positions
        // wrong.
        _items[position - 1].condition = nullptr;
        _positionOf[registeredId] = 0;
        --_live;
    }
    // Costs the number of items, not the number of conditions.
    void Clear() {
        for (const Item &item : _items)
            if (item.condition && item.id >= 0) _positionOf[item.id] = 0;
        _items.clear();
        _live = 0;
    }

private:
    struct Item {
        INotifyCondition *condition;
        int32_t id;
    };
    std::vector<Item> _items;
    std::vector<size_t> _positionOf; // by id: position + 1, or 0
    size_t _live = 0;
};

// Everything the manager knows, in one object so that a reset can replace it whole. The two sets
// take turns as the current level and the next, which lets parents be added while the current one
// is walked.
struct State {
    std::vector<int32_t> freeIds;
    std::unordered_map<int32_t, std::shared_ptr<INotifyCondition>> typeToCondition;
    std::vector<Slot> conditions; // by id, with the id's node list
    std::unordered_map<INotifyNode *, std::unique_ptr<NodeRecord>> nodeToConditionIds;
    ConditionSet sets[2];
    int current = 0;                           // index of _needNotifyConditions in sets; the other is the next level
    std::vector<NodeRecord *> needNotifyNodes; // null where a node was dropped
    size_t pendingNodes = 0;
    bool updating = false;
    // Next unused id; it grows together with conditions, so a new id is the index of the slot just
    // appended.
    int32_t id = 0;

    ConditionSet &NeedNotify() { return sets[current]; }
    ConditionSet &NeedNotifyParents() { return sets[1 - current]; }

    // The id of a condition this manager holds, else -1.
    int32_t RegisteredId(const INotifyCondition *condition) const {
        int32_t conditionId = condition->Id();
        if (conditionId < 0 || static_cast<size_t>(conditionId) >= conditions.size()) return -1;
        // The pointer is compared too, because a removed condition keeps its old id, which may
        // since have gone to another one.
        return conditions[conditionId].condition.get() == condition ? conditionId : -1;
    }
    bool IsParent(INotifyCondition *condition, int32_t registeredId) const {
        if (registeredId >= 0) return conditions[registeredId].isParent;
        return dynamic_cast<INotifyParentCondition *>(condition) != nullptr;
    }
    void MarkNodePending(NodeRecord *record) {
        // pending is true exactly while the record stands in the list, so a node bound to several
        // changed conditions is queued once.
        if (record->pending) return;
        record->pending = true;
        needNotifyNodes.push_back(record);
        ++pendingNodes;
    }
    void DropPendingNode(NodeRecord *record) {
        // The find below is dereferenced unchecked; pending guarantees a hit. The entry is blanked
        // so that the indexes of a running TellPendingNodes stay right.
        if (!record->pending) return;
        record->pending = false;
        *std::find(needNotifyNodes.begin(), needNotifyNodes.end(), record) = nullptr;
        --pendingNodes;
    }
    // Forgets a node: out of every node list of its ids and out of the pending nodes.
    void UnbindNode(std::unordered_map<INotifyNode *, std::unique_ptr<NodeRecord>>::iterator found) {
        NodeRecord *record = found->second.get();
        for (int32_t conditionId : record->conditionIds) {
            auto &nodes = conditions[conditionId].nodes;
            nodes.erase(std::remove(nodes.begin(), nodes.end(), record), nodes.end());
        }
        DropPendingNode(record);
        nodeToConditionIds.erase(found);
    }
};

State &GetState() {
    static State state;
    // Registered once, at the first call; a reset swaps in a fresh State, so conditions, bindings
    // and pending marks all go.
    static const bool registered = ResetRegistry::Register("NotifyManager", [] { state = State(); });
    (void)registered;
    return state;
}

void CheckNotUpdating(const State &state) {
    // Guards the sets while Update walks them: an Evaluate or Notify that adds, removes or marks a
    // condition ends here. Binding and unbinding nodes is not checked and stays allowed.
    if (state.updating) throw ZemraException("请不要在NotifyManager更新过程中添加要更新的通知条件");
}

void TryUpdateNotifyNode(const State &state, const NodeRecord &record) {
    if (!record.node->Active()) return;
    bool visible = false;
    // The node shows when at least one bound condition is true, going by cached results; nothing
    // is evaluated here.
    for (int32_t conditionId : record.conditionIds) {
        const auto &condition = state.conditions[conditionId].condition;
        if (condition && condition->CanNotify()) {
            visible = true;
            break;
        }
    }
    record.node->Notify(visible);
}

// Evaluates the marked conditions and their ancestors, queues the affected nodes and says whether
// there are nodes to tell. With no marked condition it returns false at once, and nodes already
// pending stay so. Each level feeds its parents into the other set until a level adds none, so a
// cycle of links would keep it running; CheckCyclic finds those.
bool CollectNotifyNodes(State &state) {
    if (state.NeedNotify().Empty()) return false;
    bool firstPass = true;
    while (!state.NeedNotify().Empty()) {
        ConditionSet &now = state.NeedNotify();
        for (size_t i = 0; i < now.End(); ++i) {
            INotifyCondition *condition = now.At(i);
            if (!condition) continue;
            int32_t registeredId = state.RegisteredId(condition);
            // A parent marked directly waits for the second level. With leaf A and its parent P
            // both marked, the first level evaluates A and P is added once; the second evaluates P
            // with A's new result, instead of running it twice.
            if (firstPass && state.IsParent(condition, registeredId)) {
                state.NeedNotifyParents().Add(condition, registeredId);
                continue;
            }
            condition->UpdateNotify();
            for (INotifyParentCondition *parent : condition->Parents())
                state.NeedNotifyParents().Add(parent, state.RegisteredId(parent));
            if (registeredId >= 0)
                for (NodeRecord *record : state.conditions[registeredId].nodes) state.MarkNodePending(record);
        }
        // Emptied before the swap, because this set becomes the next level's collector.
        now.Clear();
        state.current = 1 - state.current;
        firstPass = false;
    }
    return state.pendingNodes > 0;
}

void TellPendingNodes(State &state) {
    // Index walk: a Notify may bind or destroy nodes, which adds to or blanks entries of the list.
    for (size_t i = 0; i < state.needNotifyNodes.size(); ++i) {
        NodeRecord *record = state.needNotifyNodes[i];
        if (!record) continue;
        // Cleared before the call: Notify may unbind the node, which frees the record, or bind it
        // again, which must queue it anew.
        record->pending = false;
        --state.pendingNodes;
        state.needNotifyNodes[i] = nullptr;
        TryUpdateNotifyNode(state, *record);
    }
    state.needNotifyNodes.clear();
}

} // namespace

void NotifyManager::AddCondition(std::shared_ptr<INotifyCondition> condition, bool needUpdate) {
    State &state = GetState();
    CheckNotUpdating(state);
    if (!condition) throw ZemraException("NotifyManager.AddCondition: condition is null");
    int32_t type = condition->Type();
    // The first registration of a type wins; a later one is logged and dropped without an id.
    if (state.typeToCondition.count(type)) {
        Logger::Warn(format("通知条件（{0}）已经被注册", type));
        return;
    }
    int32_t conditionId;
    // Freed ids come back last in, first out: with ids 0 to 4 in use and 2 removed, the next
    // condition gets 2 rather than 5.
    if (!state.freeIds.empty()) {
        conditionId = state.freeIds.back();
        state.freeIds.pop_back();
    } else {
        conditionId = state.id++;
        state.conditions.emplace_back();
    }
    condition->SetId(conditionId);
    Slot &slot = state.conditions[conditionId];
    slot.condition = condition;
    slot.isParent = dynamic_cast<INotifyParentCondition *>(condition.get()) != nullptr;
    state.typeToCondition.emplace(type, condition);
    if (needUpdate) state.NeedNotify().Add(condition.get(), conditionId);
}

void NotifyManager::RemoveCondition(int32_t conditionType) {
    State &state = GetState();
    CheckNotUpdating(state);
    auto found = state.typeToCondition.find(conditionType);
    if (found == state.typeToCondition.end()) return;
    std::shared_ptr<INotifyCondition> condition = found->second; // alive until the links are gone
    int32_t conditionId = condition->Id();
    state.freeIds.push_back(conditionId);

    for (INotifyParentCondition *parent : condition->Parents()) {
        auto &siblings = parent->Children();
        auto self = std::find(siblings.begin(), siblings.end(), condition.get());
        if (self != siblings.end()) siblings.erase(self);
        // The parent's result depended on this child, so it is marked for evaluation again.
        state.NeedNotify().Add(parent, state.RegisteredId(parent));
    }
    condition->Parents().clear();
    if (auto *asParent = dynamic_cast<INotifyParentCondition *>(condition.get())) {
        // Children are only unlinked: their results do not depend on a parent.
        for (INotifyCondition *child : asParent->Children()) {
            auto &parents = child->Parents();
            auto self = std::find(parents.begin(), parents.end(), asParent);
            if (self != parents.end()) parents.erase(self);
        }
        asParent->Children().clear();
    }

    Slot &slot = state.conditions[conditionId];
    // The sets hold raw pointers, so the condition must leave them before it can be freed or its
    // id reused.
    state.NeedNotify().Remove(conditionId);
    state.NeedNotifyParents().Remove(conditionId);
    // Moved out, because UnbindNode erases from slot.nodes and would disturb a walk over it.
    std::vector<NodeRecord *> boundNodes = std::move(slot.nodes);
    slot.nodes.clear();
    slot.condition.reset();
    slot.isParent = false;
    state.typeToCondition.erase(found);

    // Each node is unbound from all its conditions before it hears of its end, so no table keeps a
    // node that its owner may now delete.
    for (NodeRecord *record : boundNodes) {
        INotifyNode *node = record->node;
        state.UnbindNode(state.nodeToConditionIds.find(node));
        node->DestroyByManager();
    }
}

std::shared_ptr<INotifyCondition> NotifyManager::GetCondition(int32_t conditionType) {
    State &state = GetState();
    auto found = state.typeToCondition.find(conditionType);
    return found == state.typeToCondition.end() ? nullptr : found->second;
}

void NotifyManager::CheckCyclic(const std::unordered_map<int32_t, std::string> *typeToName) {
    State &state = GetState();
    // Kahn's sort over child -> parent links: count[P] is the number of child links into P.
    std::unordered_map<INotifyCondition *, int32_t> count;
    // Keeps the order in which parents were met, so the message does not follow the hash map's
    // order.
    std::vector<INotifyCondition *> firstEntered;
    for (const Slot &slot : state.conditions) {
        if (!slot.condition) continue;
        for (INotifyParentCondition *parent : slot.condition->Parents()) {
            auto [entry, added] = count.try_emplace(parent, 0);
            if (added) firstEntered.push_back(parent);
            ++entry->second;
        }
    }
    std::vector<INotifyCondition *> stack;
    for (const Slot &slot : state.conditions)
        if (slot.condition && !count.count(slot.condition.get())) stack.push_back(slot.condition.get());
    while (!stack.empty()) {
        INotifyCondition *condition = stack.back();
        stack.pop_back();
        for (INotifyParentCondition *parent : condition->Parents())
            if (--count[parent] == 0) stack.push_back(parent);
    }
    std::vector<std::string> names;
    // Whatever still has a count is on a cycle or above one. With A -> B, B -> C and C -> B, B
    // starts at 2 and C at 1; A takes B to 1, the stack runs dry, and B and C are named.
    for (INotifyCondition *condition : firstEntered) {
        if (count[condition] <= 0) continue;
        if (!typeToName) {
            names.push_back(std::to_string(condition->Type()));
        } else {
            auto name = typeToName->find(condition->Type());
            names.push_back(name == typeToName->end() ? std::string() : name->second);
        }
    }
    if (names.empty()) return;
    std::string joined;
    for (size_t i = 0; i < names.size(); ++i) joined += (i ? ", " : "") + names[i];
    throw ZemraException("条件（" + joined + "）存在环");
}

void NotifyManager::AddUpdateCondition(int32_t conditionType) {
    State &state = GetState();
    CheckNotUpdating(state);
    auto found = state.typeToCondition.find(conditionType);
    if (found == state.typeToCondition.end()) return;
    state.NeedNotify().Add(found->second.get(), found->second->Id());
}

void NotifyManager::AddNotifyNode(INotifyNode *notifyNode, int32_t conditionType) {
    State &state = GetState();
    auto found = state.typeToCondition.find(conditionType);
    if (found == state.typeToCondition.end())
        throw ZemraException(
            format("不存在通知条件：{0}，请使用NotifyManager.AddCondition(condition, conditionType)", conditionType));
    if (!notifyNode) throw ZemraException("NotifyManager.AddNotifyNode: node is null");
    int32_t conditionId = found->second->Id();
    // Both checks come first, so a failed call leaves no entry in the map.
    auto &record = state.nodeToConditionIds[notifyNode];
    if (!record) {
        record = std::make_unique<NodeRecord>();
        record->node = notifyNode;
    }
    auto &nodes = state.conditions[conditionId].nodes;
    // Slot and record each list the other side once, so binding the same pair again only queues
    // the node.
    if (std::find(nodes.begin(), nodes.end(), record.get()) == nodes.end()) nodes.push_back(record.get());
    auto &ids = record->conditionIds;
    if (std::find(ids.begin(), ids.end(), conditionId) == ids.end()) ids.push_back(conditionId);
    state.MarkNodePending(record.get());
}

void NotifyManager::RemoveNotifyNode(INotifyNode *notifyNode) {
    State &state = GetState();
    auto found = state.nodeToConditionIds.find(notifyNode);
    if (found != state.nodeToConditionIds.end()) state.UnbindNode(found);
}

void NotifyManager::UpdateNotifyNode(INotifyNode *notifyNode) {
    State &state = GetState();
    auto found = state.nodeToConditionIds.find(notifyNode);
    if (found == state.nodeToConditionIds.end()) {
        // Not bound: it has no true condition.
        if (notifyNode && notifyNode->Active()) notifyNode->Notify(false);
        return;
    }
    NodeRecord *record = found->second.get();
    // The node is told right here, so its queued turn is dropped to avoid a second call.
    state.DropPendingNode(record);
    TryUpdateNotifyNode(state, *record);
}

// Re-evaluates the leaves and, through their links, the parents above them, but queues and tells
// no node. Marks waiting for Update are used up here too.
void NotifyManager::RefreshAllConditions() {
    State &state = GetState();
    for (const Slot &slot : state.conditions)
        if (slot.condition && !slot.isParent) state.NeedNotify().Add(slot.condition.get(), slot.condition->Id());
    while (!state.NeedNotify().Empty()) {
        ConditionSet &now = state.NeedNotify();
        for (size_t i = 0; i < now.End(); ++i) {
            INotifyCondition *condition = now.At(i);
            if (!condition) continue;
            condition->UpdateNotify();
            for (INotifyParentCondition *parent : condition->Parents())
                state.NeedNotifyParents().Add(parent, state.RegisteredId(parent));
        }
        now.Clear();
        state.current = 1 - state.current;
    }
}

void NotifyManager::Update() {
    State &state = GetState();
    state.updating = true;
    // Cleared however the update ends, so one throwing condition or node does not lock the manager.
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{state.updating};
    if (CollectNotifyNodes(state)) TellPendingNodes(state);
}

} // namespace zemra
