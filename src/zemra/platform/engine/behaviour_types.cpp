#include "zemra/platform/engine/behaviour_types.h"

#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/log_console.h"

#include <unordered_map>
#include <vector>

namespace zemra {
namespace {

struct TypeEntry {
    std::type_index type;
    std::function<std::unique_ptr<Behaviour>()> make;
    std::vector<std::pair<std::string, std::function<void(Behaviour &, const DataNode &)>>> fields;
};

// Registrations come from load-time initialisers and code images, so a reset keeps them.
std::unordered_map<std::string, TypeEntry> &Types() {
    static std::unordered_map<std::string, TypeEntry> types;
    return types;
}

} // namespace

void BehaviourTypes::AddType(const std::string &name, std::type_index type,
                             std::function<std::unique_ptr<Behaviour>()> make) {
    auto &types = Types();
    auto it = types.find(name);
    if (it != types.end()) {
        if (it->second.type != type)
            throw ZemraException("Behaviour type '" + name + "' is already registered for another type");
        it->second.make = std::move(make);
        it->second.fields.clear();
        return;
    }
    types.emplace(name, TypeEntry{type, std::move(make), {}});
}

void BehaviourTypes::AddField(const std::string &name, const std::string &key,
                              std::function<void(Behaviour &, const DataNode &)> reader) {
    auto &fields = Types().at(name).fields;
    for (auto &field : fields) {
        if (field.first == key) {
            field.second = std::move(reader);
            return;
        }
    }
    fields.emplace_back(key, std::move(reader));
}

bool BehaviourTypes::IsRegistered(const std::string &name) { return Types().count(name) != 0; }

std::unique_ptr<Behaviour> BehaviourTypes::Create(const std::string &name, const DataNode *fields) {
    auto &types = Types();
    auto it = types.find(name);
    if (it == types.end()) throw ZemraException("Unknown behaviour type '" + name + "'");
    std::unique_ptr<Behaviour> b = it->second.make();
    if (!fields || fields->IsNull()) return b;
    if (fields->GetKind() != DataNode::Kind::Object) fields->Fail("expected an object of fields");
    for (const auto &key : fields->Keys()) {
        const auto &known = it->second.fields;
        auto field = std::find_if(known.begin(), known.end(), [&](const auto &f) { return f.first == key; });
        if (field == known.end()) {
            LogConsole::Warning("Behaviour " + name + ": field " + key + " is not registered; ignored");
            continue;
        }
        field->second(*b, fields->Member(key));
    }
    return b;
}

} // namespace zemra
