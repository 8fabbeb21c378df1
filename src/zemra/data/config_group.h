// A config table whose rows come in groups (adjacent rows with the same GroupId), looked up by
// group. A group id that occurs again after another group's rows (also on a second Load without
// Unload) fails the Load with ZemraException naming the table, the group and the row's offset,
// and leaves the table as it was before that Load. A missing group throws
// "<Item>配置数据不存在：<group>"; HasGroup answers without throwing.
#pragma once

#include "zemra/base/ordered_map.h"
#include "zemra/data/config_loader.h"

#include <functional>
#include <optional>

namespace zemra {

template <typename T> class ConfigGroup : public ConfigLoader<T> {
    static_assert(std::is_base_of_v<IConfigGroupItem, T>, "items of grouped tables implement IConfigGroupItem");

public:
    using Group = std::vector<std::shared_ptr<T>>;

    void Load(std::vector<uint8_t> data) {
        std::function<void()> restore = SaveStorage();
        std::optional<int32_t> currentId;
        Group *current = nullptr;
        this->LoadItems(std::move(data), [&](std::shared_ptr<T> item, int32_t index, int32_t offset) {
            int32_t groupId = item->GroupId();
            if (!currentId || groupId != *currentId) {
                currentId = groupId;
                if (!_groups.Add(groupId, Group{})) {
                    restore();
                    throw ZemraException(format("{0}: rows of group {1} are not adjacent (row {2} at offset {3})",
                                                this->ToString(), groupId, index, offset));
                }
                current = _groups.Find(groupId);
            }
            current->push_back(std::move(item));
        });
    }
    virtual void Unload() { _groups.Clear(); }

    bool HasGroup(int32_t groupId) const { return _groups.Contains(groupId); }
    const Group &GetGroup(int32_t groupId) const {
        const auto *group = _groups.Find(groupId);
        if (!group) throw ZemraException(format("{0}配置数据不存在：{1}", TypeName<T>(), groupId));
        return *group;
    }
    int32_t GetGroupItemCount(int32_t groupId) const { return static_cast<int32_t>(GetGroup(groupId).size()); }

    const OrderedMap<int32_t, Group> &Groups() const { return _groups; }
    int32_t GroupCount() const { return static_cast<int32_t>(_groups.size()); }

protected:
    // A copy of the storage and how to put it back, so a failed Load leaves nothing behind.
    virtual std::function<void()> SaveStorage() {
        return [this, saved = _groups] { _groups = saved; };
    }

private:
    OrderedMap<int32_t, Group> _groups;
};

} // namespace zemra
