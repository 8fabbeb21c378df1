// The registry of props: loads their definitions from props files, creating each prop through the
// creator registered for its id, else for its props type, else the default creator, and answers
// lookups by id and by type. A file is applied whole or not at all: a damaged file, or a prop
// without a creator, throws ZemraException and registers nothing. Lookups of unknown ids or types
// throw. Main thread only; reset between tests.
#pragma once

#include "zemra/base/type_name.h"
#include "zemra/gameplay/props_config_loader.h"
#include "zemra/gameplay/props_item.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zemra {

class PropsManager {
public:
    using Creator = std::function<std::shared_ptr<PropsItem>()>;
    using PropsList = std::vector<std::shared_ptr<PropsItem>>;

    // By id (a later prop with the same id replaces the earlier one here).
    static const std::unordered_map<int32_t, std::shared_ptr<PropsItem>> &Props();
    // By props type, in load order (every loaded prop, replaced ids included).
    static const std::unordered_map<int32_t, PropsList> &PropsByType();

    static void SetPropsConfigLoader(std::shared_ptr<PropsConfigLoader> loader);
    static void SetDefaultPropsItemCreator(Creator creator);
    static void Register(int32_t propsType, Creator creator);
    static void RegisterById(int32_t propsId, Creator creator);

    static void Load(std::vector<uint8_t> data);
    // A file of one props type whose records are id + fields, read by a table loader of the game's.
    static void LoadCustomProps(std::vector<uint8_t> data, ConfigLoader<PropsItem> &loader, int32_t propsType);

    static std::shared_ptr<PropsItem> GetProps(int32_t propsId);
    // Also throws when the prop is of another class.
    template <typename T> static std::shared_ptr<T> GetProps(int32_t propsId) {
        auto props = GetProps(propsId);
        auto typed = std::dynamic_pointer_cast<T>(props);
        if (!typed) ThrowWrongClass(propsId, *props, TypeName<T>());
        return typed;
    }
    static const PropsList &GetPropsByType(int32_t propsType);
    static int32_t GetType(int32_t propsId);
    static const std::string &GetName(int32_t propsId);

private:
    [[noreturn]] static void ThrowWrongClass(int32_t propsId, const PropsItem &props, const std::string &wanted);
};

} // namespace zemra
