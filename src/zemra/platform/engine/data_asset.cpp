/*
 * Turns JSON documents into typed records through a registry of classes, each with an optional
 * factory and a list of field readers. Parse checks the top level; Build picks the class, creates
 * the object and passes its fields to ReadRecord, which runs the reader of each known key. Readers
 * recurse into ReadRecord for nested records and ReadInline for nested assets. They share the
 * registry's source name, which Parse sets for one document and puts back after success or a
 * ZemraException.
 */
#include "zemra/platform/engine/data_asset.h"

#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/log_console.h"

#include <nlohmann/json.hpp>

#include <unordered_map>

namespace zemra {
namespace {

using Json = nlohmann::ordered_json;

struct ClassInfo {
    std::string name;
    std::type_index type;
    // Sets its argument to the address of the object as its own class. Field readers cast that
    // void pointer straight back to the class, so a DataAsset pointer, which may differ in
    // address, must not be passed instead.
    std::function<std::shared_ptr<DataAsset>(void *&)> create; // null for plain records
    std::vector<std::pair<std::string, std::function<void(void *, const DataNode &)>>> fields;
};

struct Registry {
    std::unordered_map<std::string, ClassInfo> byName;
    std::unordered_map<std::type_index, std::string> nameOf;
    std::string source; // the document being parsed, for warnings
};

Registry &TheRegistry() {
    // Registrations come from load-time initialisers and code images, so a reset keeps them.
    static Registry registry;
    return registry;
}

const ClassInfo &ClassNamed(const DataNode &node, const std::string &name) {
    auto &byName = TheRegistry().byName;
    auto it = byName.find(name);
    // Plain records have no factory, so naming one as a "class" fails just like an unknown name.
    if (it == byName.end() || !it->second.create) node.Fail("unknown data asset class '" + name + "'");
    return it->second;
}

// Builds one asset from {"class", "name", "fields"}.
std::shared_ptr<DataAsset> Build(const DataNode &node, const std::string &assetName) {
    if (node.GetKind() != DataNode::Kind::Object) node.Fail("expected an object with a \"class\"");
    const ClassInfo &info = ClassNamed(node, node.Member("class").String());
    void *raw = nullptr;
    auto asset = info.create(raw);
    // A name given by the caller wins. Inline assets pass an empty one and so take the document's
    // "name", or stay unnamed without it.
    asset->name = assetName.empty() && node.Has("name") ? node.Member("name").String() : assetName;
    if (node.Has("fields")) DataAssets::ReadRecord(node.Member("fields"), info.type, raw);
    for (const auto &key : node.Keys())
        if (key != "class" && key != "name" && key != "fields")
            LogConsole::Warning("Data asset " + TheRegistry().source + ": " + node.Path() +
                                (node.Path().empty() ? "" : ".") + key +
                                " is not part of a data asset document; ignored");
    return asset;
}

} // namespace

void DataAssets::AddClass(const std::string &className, std::type_index type,
                          std::function<std::shared_ptr<DataAsset>(void *&)> create) {
    auto &registry = TheRegistry();
    auto it = registry.byName.find(className);
    if (it != registry.byName.end()) {
        if (it->second.type != type)
            throw ZemraException("Data asset class '" + className + "' is already registered for another type");
        it->second.fields.clear();
        it->second.create = std::move(create);
        return;
    }
    registry.byName.emplace(className, ClassInfo{className, type, std::move(create), {}});
    // A type registered under a second, new name is found by type under that newer name, and the
    // AddField calls that follow go there.
    registry.nameOf.insert_or_assign(type, className);
}

void DataAssets::AddField(std::type_index type, const std::string &key,
                          std::function<void(void *, const DataNode &)> reader) {
    auto &registry = TheRegistry();
    // Both lookups throw std::out_of_range unless AddClass has run for the type.
    auto &fields = registry.byName.at(registry.nameOf.at(type)).fields;
    for (auto &field : fields)
        if (field.first == key) {
            field.second = std::move(reader);
            return;
        }
    fields.emplace_back(key, std::move(reader));
}

std::string DataAssets::NameOf(std::type_index type) {
    auto &nameOf = TheRegistry().nameOf;
    auto it = nameOf.find(type);
    // The fallback serves error messages about base classes that were not registered themselves.
    return it == nameOf.end() ? std::string(type.name()) : it->second;
}

bool DataAssets::IsRegistered(const std::string &className) { return TheRegistry().byName.count(className) != 0; }

void DataAssets::ReadRecord(const DataNode &node, std::type_index type, void *object) {
    auto &registry = TheRegistry();
    auto name = registry.nameOf.find(type);
    // An unregistered record type shows up only when a document sets such a field, not when the
    // field is registered.
    if (name == registry.nameOf.end())
        throw ZemraException("Data asset field type " + std::string(type.name()) + " is not registered");
    const ClassInfo &info = registry.byName.at(name->second);
    // Walking the document's keys rather than the registered fields leaves absent fields at their
    // defaults. Keys also rejects anything but an object, so "fields": null is an error, unlike
    // leaving "fields" out.
    for (const auto &key : node.Keys()) {
        bool known = false;
        for (const auto &[fieldKey, reader] : info.fields)
            if (fieldKey == key) {
                reader(object, node.Member(key));
                known = true;
                break;
            }
        if (!known)
            LogConsole::Warning("Data asset " + registry.source + ": " + node.Member(key).Path() +
                                " is not a field of " + info.name + "; ignored");
    }
}

std::shared_ptr<DataAsset> DataAssets::ReadInline(const DataNode &node) {
    if (node.IsNull()) return nullptr;
    return Build(node, {});
}

std::shared_ptr<DataAsset> DataAssets::Parse(std::string_view text, const std::string &sourceName,
                                             const std::string &assetName) {
    // The false turns off the library's parse exceptions; bad text comes back as a discarded value
    // instead.
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) throw ZemraException(sourceName + ": not JSON");
    auto &source = TheRegistry().source;
    std::string outer = std::move(source); // parsing is not re-entered, but keep it safe
    source = sourceName;
    try {
        // Nodes only point into doc, which therefore has to stay in scope until Build returns.
        DataNode root(&doc, "");
        if (root.GetKind() != DataNode::Kind::Object || !root.Has("class"))
            throw ZemraException("no \"class\" at the top");
        auto asset = Build(root, assetName);
        source = std::move(outer);
        return asset;
    } catch (const ZemraException &e) {
        source = std::move(outer);
        // Puts the document in front of the node path: a source "a.json" and a bad label give
        // "a.json: LoadConfigs[2].Label: expected a string".
        throw ZemraException(sourceName + ": " + e.Message());
    }
}

} // namespace zemra
