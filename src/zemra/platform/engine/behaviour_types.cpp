/*
 * Keeps one process-wide table from a type name to its factory, value-field readers and reference
 * binders, and builds behaviours from description nodes with it. AddType has to run before
 * AddField and AddReference, which look the name up and throw when it is missing. Create makes the
 * object, runs the readers while walking the node's keys, and holds back the references until the
 * walk is over. These are then handed to the caller as pending, or resolved at once through
 * FindLive, Satisfies and the reference's bind.
 */
#include "zemra/platform/engine/behaviour_types.h"

#include "zemra/base/type_name.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/log_console.h"

#include <algorithm>
#include <deque>

#include <unordered_map>
#include <vector>

namespace zemra {
namespace {

struct TypeEntry {
    std::type_index type;
    std::function<std::unique_ptr<Behaviour>()> make;
    std::vector<std::pair<std::string, std::function<void(Behaviour &, const DataNode &)>>> fields;
    // A deque: pending references point at these.
    std::deque<std::pair<std::string, BehaviourTypes::Reference>> references;
};

// Registrations come from load-time initialisers and code images, so a reset keeps them.
std::unordered_map<std::string, TypeEntry> &Types() {
    // Built on first call, so load-time initialisers in other source files can register whatever
    // order they run in.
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
        // The field lists start empty again because the builder calls that follow refill them.
        // Clearing the references destroys the elements that PendingReference::reference points
        // at, so no pending list may be kept across a re-registration.
        it->second.make = std::move(make);
        it->second.fields.clear();
        it->second.references.clear();
        return;
    }
    types.emplace(name, TypeEntry{type, std::move(make), {}, {}});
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

void BehaviourTypes::AddReference(const std::string &name, const std::string &key, Reference reference) {
    auto &entry = Types().at(name);
    for (auto &r : entry.references) {
        if (r.first == key) {
            // Assigned in place, so pointers already held to this element stay valid and see the
            // new binder.
            r.second = std::move(reference);
            return;
        }
    }
    entry.references.emplace_back(key, std::move(reference));
}

bool BehaviourTypes::IsRegistered(const std::string &name) { return Types().count(name) != 0; }

std::unique_ptr<Behaviour> BehaviourTypes::Create(const std::string &name, const DataNode *fields,
                                                  std::vector<PendingReference> *references) {
    auto &types = Types();
    auto it = types.find(name);
    if (it == types.end()) throw ZemraException("Unknown behaviour type '" + name + "'");
    std::unique_ptr<Behaviour> b = it->second.make();
    if (!fields || fields->IsNull()) return b;
    if (fields->GetKind() != DataNode::Kind::Object) fields->Fail("expected an object of fields");
    // Collected locally so that a later key that throws leaves the caller's list untouched;
    // otherwise it would hold owners already destroyed with b.
    std::vector<PendingReference> found;
    for (const auto &key : fields->Keys()) {
        const auto &refs = it->second.references;
        // References are searched before value fields, so a key registered as both is read as a
        // reference.
        auto ref = std::find_if(refs.begin(), refs.end(), [&](const auto &r) { return r.first == key; });
        if (ref != refs.end()) {
            DataNode value = fields->Member(key);
            // A null path skips bind altogether, and the member keeps the value its constructor
            // gave it.
            if (value.IsNull()) continue;
            // The owner is a borrowed pointer. It survives the move of b to the caller, but the
            // behaviour must outlive the pending entry.
            found.push_back({b.get(), key, value.String(), &ref->second});
            continue;
        }
        const auto &known = it->second.fields;
        auto field = std::find_if(known.begin(), known.end(), [&](const auto &f) { return f.first == key; });
        if (field == known.end()) {
            LogConsole::Warning("Behaviour " + name + ": field " + key + " is not registered; ignored");
            continue;
        }
        field->second(*b, fields->Member(key));
    }
    if (references) {
        for (auto &r : found) references->push_back(std::move(r));
        return b;
    }
    for (auto &r : found) {
        SceneObject *object = FindLive(r.path);
        if (!object) throw ZemraException(Describe(r, "no object at '" + r.path + "'"));
        // Checked before bind, which has no way to report a missing target.
        if (!Satisfies(r, object->Behaviours()))
            throw ZemraException(Describe(r, "'" + r.path + "' has no " + r.reference->targetType));
        r.reference->bind(*b, object);
    }
    return b;
}

// For "World/Main Camera", firstEnd is 5, so roots are compared with "World"; the loop then starts
// at 6, finds no further slash and looks for a child named "Main Camera". Without a slash the loop
// never runs and the root itself is the result.
SceneObject *BehaviourTypes::FindPath(const std::vector<SceneObject *> &roots, const std::string &path) {
    if (path.empty()) return nullptr;
    const size_t firstEnd = path.find('/');
    for (SceneObject *root : roots) {
        if (!root->IsAlive() || root->Name() != path.substr(0, firstEnd)) continue;
        SceneObject *at = root;
        for (size_t end = firstEnd; at && end != std::string::npos;) {
            size_t start = end + 1;
            end = path.find('/', start);
            std::string name = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
            SceneObject *next = nullptr;
            for (SceneObject *c : at->Children()) {
                // The first live child of that name is taken, with no return to a same-named
                // sibling if the rest of the path fails below it. Among roots the search does go
                // on to the next one of the same name.
                if (c->IsAlive() && c->Name() == name) {
                    next = c;
                    break;
                }
            }
            at = next;
        }
        if (at) return at;
    }
    return nullptr;
}

SceneObject *BehaviourTypes::FindLive(const std::string &path) {
    std::vector<SceneObject *> roots;
    for (SceneObject *o : Engine::Objects()) {
        if (!o->Parent()) roots.push_back(o);
    }
    return FindPath(roots, path);
}

bool BehaviourTypes::Satisfies(const PendingReference &pending, const std::vector<Behaviour *> &behaviours) {
    // Fields of type SceneObject * register no accepts, so an object without behaviours satisfies
    // them too.
    if (!pending.reference->accepts) return true;
    return std::any_of(behaviours.begin(), behaviours.end(),
                       [&](const Behaviour *b) { return b && pending.reference->accepts(*b); });
}

std::string BehaviourTypes::Describe(const PendingReference &pending, const std::string &problem) {
    // Taking typeid through the reference gives the owner's dynamic type, so the owner must still
    // be alive here.
    const Behaviour &owner = *pending.owner;
    return "field '" + pending.field + "' of " + SimpleNameOf(typeid(owner)) + ": " + problem;
}

} // namespace zemra
