/*
 * Renders a snapshot of a debug entity manager in two forms, readable text and JSON lines. Both
 * read the same accessors in the same sequence: world totals, template pools, tag and global-event
 * indexes, then one entry per component type in update order. Nothing in the manager's world is
 * changed, so a figure added to one form usually belongs in the other as well.
 */
#include "zemra/ecs/debug/debug_view.h"

#include "zemra/base/format.h"
#include "zemra/platform/formats/json_value.h"

namespace zemra {

namespace {

// Three decimals keep microseconds visible: 1.5 becomes 1.500.
std::string Ms(double value) { return FormatFixed(value, 3); }

std::string Ids(const EntityManager::EntitySet &set) {
    std::string out = "[";
    set.ForEach([&](const EntityId &id) {
        // A length above 1 means an id already follows the bracket, so separators fall only
        // between ids and an empty set gives [].
        if (out.size() > 1) out += ", ";
        out += id.ToString();
    });
    return out + "]";
}

JsonValue IdArray(const EntityManager::EntitySet &set) {
    auto array = JsonValue::NewArray();
    set.ForEach([&](const EntityId &id) { array.Append(id.ToString()); });
    return array;
}

} // namespace

// The header line, the entity line and the index lines come first, then one indented line per
// list. The frame number is the component manager's count of single steps, so it stays at 0 for a
// world that has only run through Update().
std::string DebugView::Text(const DebugEntityManager &manager) {
    const auto &components = manager.DebugComponentManager();
    std::string out = format("EntityManager {0}: {1}, frame {2}, last pass {3} ms\n", manager.Name(),
                             components.Pause ? "paused" : "running", components.FrameCount(),
                             Ms(components.UpdateDuration()));
    out += format("  entities {0} (slots {1}, free {2}), pool {3}", manager.EntityCount(), manager.SlotCount(),
                  manager.FreeSlotCount(), manager.EntityPool().size());
    for (const auto &[name, stack] : manager.EntityTemplatePool()) out += format(", template {0}: {1}", name, stack.size());
    out += "\n";
    for (const auto &[tag, set] : manager.TagToEntities()) out += format("  tag {0}: {1}\n", tag, Ids(set));
    for (const auto &[eventType, set] : manager.GlobalEventEntities())
        out += format("  global event {0}: {1}\n", eventType, Ids(set));
    // The first figure includes the members of inactive lists. With 3 components in an active list
    // and 2 in an inactive one, this prints 5 and 3.
    out += format("  update order: {0} components can update, {1} updating\n",
                  components.GetAllCanUpdateComponentCount(), components.GetAllUpdatingComponentCount());
    for (int componentType : components.ComponentUpdateOrderList()) {
        // Dereferenced without a null check: each type in the update order must have its list.
        const auto &list = *components.GetUpdateList(componentType);
        // Without samples the minimum is still the NoMinimum placeholder of 1e8, which would print
        // as a real time, so the figures are left out.
        if (list.UpdateDurationCount() == 0) {
            out += format("    {0} type {1}{2}: not measured yet\n", list.ToString(), componentType,
                          list.Active ? "" : " (inactive)");
            continue;
        }
        out += format("    {0} type {1}{2}: last {3} ms, min {4}, max {5}, avg {6} over {7} frames\n", list.ToString(),
                      componentType, list.Active ? "" : " (inactive)", Ms(list.UpdateDuration()),
                      Ms(list.MinUpdateDuration()), Ms(list.MaxUpdateDuration()), Ms(list.AverageUpdateDuration()),
                      list.UpdateDurationCount());
    }
    return out;
}

// The first object describes the world and each later one a single component type, every object
// followed by a newline. A reader tells them apart by position or by keys such as "manager" and
// "type".
std::string DebugView::JsonLines(const DebugEntityManager &manager) {
    const auto &components = manager.DebugComponentManager();
    auto world = JsonValue::NewObject();
    world.Set("manager", manager.Name());
    world.Set("paused", components.Pause);
    world.Set("frame", components.FrameCount());
    // The value has passed through a float, so it carries float precision and may differ in its
    // last digits from the sum of the lists' "lastMs" values, which stay doubles.
    world.Set("updateMs", static_cast<double>(components.UpdateDuration()));
    world.Set("entities", manager.EntityCount());
    world.Set("slots", manager.SlotCount());
    world.Set("freeSlots", manager.FreeSlotCount());
    world.Set("pool", static_cast<int>(manager.EntityPool().size()));
    auto templates = JsonValue::NewObject();
    for (const auto &[name, stack] : manager.EntityTemplatePool()) templates.Set(name, static_cast<int>(stack.size()));
    world.Set("templates", std::move(templates));
    auto tags = JsonValue::NewObject();
    // JSON object keys are strings, so numeric tags are written as text: tag 7 becomes the key
    // "7". Event types below are treated the same way.
    for (const auto &[tag, set] : manager.TagToEntities()) tags.Set(std::to_string(tag), IdArray(set));
    world.Set("tags", std::move(tags));
    auto events = JsonValue::NewObject();
    for (const auto &[eventType, set] : manager.GlobalEventEntities()) events.Set(std::to_string(eventType), IdArray(set));
    world.Set("globalEvents", std::move(events));
    world.Set("canUpdate", components.GetAllCanUpdateComponentCount());
    world.Set("updating", components.GetAllUpdatingComponentCount());
    std::string out = world.ToJson() + "\n";
    for (int componentType : components.ComponentUpdateOrderList()) {
        const auto &list = *components.GetUpdateList(componentType);
        auto line = JsonValue::NewObject();
        line.Set("type", componentType);
        line.Set("name", list.ComponentName());
        line.Set("count", list.Count());
        line.Set("active", list.Active);
        line.Set("frames", list.UpdateDurationCount());
        // The timing keys are absent, not zero, for a list without samples. Readers should check
        // "frames" before using them.
        if (list.UpdateDurationCount() > 0) {
            line.Set("lastMs", list.UpdateDuration());
            line.Set("minMs", list.MinUpdateDuration());
            line.Set("maxMs", list.MaxUpdateDuration());
            line.Set("avgMs", list.AverageUpdateDuration());
        }
        out += line.ToJson() + "\n";
    }
    return out;
}

} // namespace zemra
