/*
 * Keeps the registry in one static State and fills it in two steps: a load first builds its props
 * in a Staged list, then commits them to the by-id and by-type maps. Creators are looked up for
 * each record as it is read, so they must be registered before the load that needs them. A
 * ZemraException raised while reading skips the commit and is rethrown with the kind of file named
 * in front. Lookups go to the two maps and throw on a miss.
 */
#include "zemra/gameplay/props_manager.h"

#include "zemra/base/format.h"
#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"

#include <utility>

namespace zemra {
namespace {

struct State {
    std::unordered_map<int32_t, std::shared_ptr<PropsItem>> props;
    std::unordered_map<int32_t, PropsManager::PropsList> propsByType;
    std::unordered_map<int32_t, PropsManager::Creator> propsFactory;
    std::unordered_map<int32_t, PropsManager::Creator> propsFactoryById;
    PropsManager::Creator defaultPropsItemCreator;
    std::shared_ptr<PropsConfigLoader> propsConfigLoader;
};

State &GetState() {
    static State state;
    // The reset assigns a fresh State, which drops the loaded props, the registered creators, the
    // default creator and the loader together.
    static const bool registered = ResetRegistry::Register("PropsManager", [] { state = State(); });
    (void)registered;
    return state;
}

// What one file adds, kept apart until the whole file has been read.
struct Staged {
    std::vector<int32_t> types; // every type the file names, in first-seen order
    std::vector<std::shared_ptr<PropsItem>> items;

    void NoteType(int32_t type) {
        for (int32_t seen : types)
            if (seen == type) return;
        types.push_back(type);
    }
    void Commit(State &state) {
        // Indexing creates an empty list for a type that had no props, so GetPropsByType() then
        // returns an empty list instead of throwing.
        for (int32_t type : types) state.propsByType[type];
        for (auto &item : items) {
            // The by-type list takes its copy first, because the next line moves the pointer away.
            // If a file holds id 5 twice under one type, the list keeps both objects and the by-id
            // map keeps the second.
            state.propsByType[item->Type()].push_back(item);
            state.props[item->Id()] = std::move(item);
        }
    }
};

std::shared_ptr<PropsItem> CreateProps(const State &state, int32_t propsId, int32_t propsType) {
    const PropsManager::Creator *creator = nullptr;
    if (auto byId = state.propsFactoryById.find(propsId); byId != state.propsFactoryById.end())
        creator = &byId->second;
    else if (auto byType = state.propsFactory.find(propsType); byType != state.propsFactory.end())
        creator = &byType->second;
    else if (state.defaultPropsItemCreator)
        creator = &state.defaultPropsItemCreator;
    if (!creator)
        throw ZemraException(format("No props creator for props {0} of type {1}: register one by id or type, or "
                                    "set a default creator",
                                    propsId, propsType));
    // A creator has to return a new object on each call: the id and type are written into whatever
    // it returns, so a shared object would end up with those of the last record.
    auto props = (*creator)();
    if (!props)
        throw ZemraException(format("The props creator for props {0} of type {1} returned null", propsId, propsType));
    props->SetId(propsId);
    props->SetType(propsType);
    return props;
}

// A reader error names a position but not what was being read; say which file it is and that
// none of it was applied.
template <typename Read> void ReadWhole(const char *what, Read read) {
    try {
        read();
    } catch (const ZemraException &e) {
        // The caught exception is passed along as the cause. Exceptions of other types go through
        // unchanged, and they skip the commit as well.
        throw ZemraException(std::string(what) + " was not loaded: " + e.what(), std::current_exception());
    }
}

} // namespace

const std::unordered_map<int32_t, std::shared_ptr<PropsItem>> &PropsManager::Props() { return GetState().props; }
const std::unordered_map<int32_t, PropsManager::PropsList> &PropsManager::PropsByType() {
    return GetState().propsByType;
}

void PropsManager::SetPropsConfigLoader(std::shared_ptr<PropsConfigLoader> loader) {
    // Setting null is allowed: the next Load() then makes a plain PropsConfigLoader.
    GetState().propsConfigLoader = std::move(loader);
}
void PropsManager::SetDefaultPropsItemCreator(Creator creator) {
    GetState().defaultPropsItemCreator = std::move(creator);
}

void PropsManager::Register(int32_t propsType, Creator creator) {
    auto &factory = GetState().propsFactory;
    // Checked explicitly because emplace would silently keep the earlier creator and discard the
    // new one.
    if (factory.count(propsType))
        throw ZemraException(format("The propsType creator({0}) is already registered", propsType));
    factory.emplace(propsType, std::move(creator));
}

void PropsManager::RegisterById(int32_t propsId, Creator creator) {
    auto &factory = GetState().propsFactoryById;
    if (factory.count(propsId)) throw ZemraException(format("The propsId creator({0}) is already registered", propsId));
    factory.emplace(propsId, std::move(creator));
}

void PropsManager::Load(std::vector<uint8_t> data) {
    State &state = GetState();
    if (!state.propsConfigLoader) state.propsConfigLoader = std::make_shared<PropsConfigLoader>();
    PropsConfigLoader &loader = *state.propsConfigLoader;
    Staged staged;
    ReadWhole("The props file", [&] {
        loader.Initialize(std::move(data));
        loader.CheckItemCount();
        // Counts props, not blocks, and is compared only between blocks: a total of 5 in blocks of
        // 3 and 2 goes 5, 2, 0. A block with no props leaves it unchanged and only makes its type
        // known.
        int64_t remaining = loader.ItemCount();
        while (remaining > 0) {
            int32_t type = loader.ReadType();
            int32_t count = loader.ReadPropsCount();
            staged.NoteType(type);
            for (int32_t i = 0; i < count; ++i) {
                int32_t id = loader.ReadId();
                auto props = CreateProps(state, id, type);
                // Reads on from just after the id. No record length is checked here, so a prop's
                // Load must consume exactly its own fields, or the next id is read from the wrong
                // position.
                props->Load(loader.Reader);
                staged.items.push_back(std::move(props));
            }
            remaining -= count;
        }
    });
    loader.Reset();
    staged.Commit(state);
}

void PropsManager::LoadCustomProps(std::vector<uint8_t> data, ConfigLoader<PropsItem> &loader, int32_t propsType) {
    State &state = GetState();
    Staged staged;
    // Noted before reading, so a file without records still makes the type known.
    staged.NoteType(propsType);
    ReadWhole("The custom props file", [&] {
        loader.Initialize(std::move(data));
        for (int32_t i = 0; i < loader.ItemCount(); ++i) {
            int32_t id = loader.ReadId();
            auto props = CreateProps(state, id, propsType);
            loader.LoadItem(props);
            staged.items.push_back(std::move(props));
        }
    });
    staged.Commit(state);
}

std::shared_ptr<PropsItem> PropsManager::GetProps(int32_t propsId) {
    auto &props = GetState().props;
    auto found = props.find(propsId);
    if (found == props.end()) throw ZemraException(format("物品（{0}）不存在", propsId));
    return found->second;
}

// The reference points into the registry: a later load of the same type appends to this list,
// which can invalidate iterators held by the caller.
const PropsManager::PropsList &PropsManager::GetPropsByType(int32_t propsType) {
    auto &byType = GetState().propsByType;
    auto found = byType.find(propsType);
    if (found == byType.end()) throw ZemraException(format("物品类型（{0}）不存在", propsType));
    return found->second;
}

int32_t PropsManager::GetType(int32_t propsId) { return GetProps(propsId)->Type(); }
// The reference stays valid after the temporary pointer is gone because the registry still owns
// the prop. Even a prop whose id was replaced lives on in its by-type list, until the registry is
// reset.
const std::string &PropsManager::GetName(int32_t propsId) { return GetProps(propsId)->Name(); }

void PropsManager::ThrowWrongClass(int32_t propsId, const PropsItem &props, const std::string &wanted) {
    throw ZemraException(format("Props {0} is a {1}, not a {2}", propsId, TypeName(props), wanted));
}

} // namespace zemra
