#include "zemra/platform/catalog/catalog_file.h"

#include "zemra/platform/catalog/asset_kinds.h"

#include <nlohmann/json.hpp>

#include <unordered_set>

namespace zemra {
namespace {

using nlohmann::json;

bool IsHash(const std::string &s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

const std::string &Str(const json &j, const char *field, const std::string &where) {
    auto it = j.find(field);
    if (it == j.end() || !it->is_string()) throw std::runtime_error(where + ": \"" + field + "\" must be a string");
    return it->get_ref<const std::string &>();
}

std::vector<std::string> Strings(const json &j, const char *field, const std::string &where) {
    auto it = j.find(field);
    if (it == j.end()) return {};
    if (!it->is_array()) throw std::runtime_error(where + ": \"" + field + "\" must be an array of strings");
    std::vector<std::string> out;
    out.reserve(it->size());
    for (const auto &s : *it) {
        if (!s.is_string()) throw std::runtime_error(where + ": \"" + field + "\" must be an array of strings");
        out.push_back(s.get<std::string>());
    }
    return out;
}

} // namespace

bool IsSafeFileName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

std::optional<CatalogFile> CatalogFile::Parse(std::string_view text, const std::string &label, std::string *error) {
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    auto fail = [&](const std::string &why) -> std::optional<CatalogFile> {
        if (error) *error = "Bad catalog " + label + ": " + why;
        return std::nullopt;
    };
    if (doc.is_discarded()) return fail("malformed JSON");
    if (!doc.is_object()) return fail("expected a JSON object");
    try {
        CatalogFile file;
        auto version = doc.find("version");
        if (version == doc.end() || !version->is_number_integer() || version->get<int64_t>() != kVersion)
            return fail("unsupported version");
        if (auto bk = doc.find("bundleKeys"); bk != doc.end()) {
            if (!bk->is_boolean()) return fail("\"bundleKeys\" must be true or false");
            file.bundleKeys = bk->get<bool>();
        }
        std::unordered_set<std::string> bundleNames;
        if (auto bundles = doc.find("bundles"); bundles != doc.end()) {
            if (!bundles->is_array()) return fail("\"bundles\" must be an array");
            file.bundles.reserve(bundles->size());
            for (size_t i = 0; i < bundles->size(); ++i) {
                const json &b = (*bundles)[i];
                std::string where = "bundle " + std::to_string(i);
                if (!b.is_object()) return fail(where + " must be an object");
                CatalogBundle bundle;
                bundle.name = Str(b, "name", where);
                if (!IsSafeFileName(bundle.name)) return fail(where + ": unsafe file name \"" + bundle.name + "\"");
                bundle.internalId = Str(b, "id", where);
                if (bundle.internalId.empty()) return fail(where + ": empty \"id\"");
                auto size = b.find("size");
                if (size == b.end() || !size->is_number_integer() || size->get<int64_t>() < 0)
                    return fail(where + ": \"size\" must be a byte count");
                bundle.size = size->get<int64_t>();
                bundle.hash = Str(b, "hash", where);
                if (!IsHash(bundle.hash)) return fail(where + ": \"hash\" must be 32 lower-case hex digits");
                if (!bundleNames.insert(bundle.name).second) return fail("bundle " + bundle.name + " listed twice");
                file.bundles.push_back(std::move(bundle));
            }
        }
        std::unordered_set<std::string> keys;
        if (auto entries = doc.find("entries"); entries != doc.end()) {
            if (!entries->is_array()) return fail("\"entries\" must be an array");
            file.entries.reserve(entries->size());
            for (size_t i = 0; i < entries->size(); ++i) {
                const json &e = (*entries)[i];
                std::string where = "entry " + std::to_string(i);
                if (!e.is_object()) return fail(where + " must be an object");
                CatalogEntry entry;
                entry.key = Str(e, "key", where);
                if (entry.key.empty()) return fail(where + ": empty \"key\"");
                where = "entry " + entry.key;
                entry.internalId = Str(e, "id", where);
                if (auto p = e.find("provider"); p != e.end()) entry.provider = Str(e, "provider", where);
                if (entry.provider != "BundledAsset") return fail(where + ": unknown provider " + entry.provider);
                entry.kind = Str(e, "type", where);
                if (!AssetKinds::Find(entry.kind)) return fail(where + ": unknown type " + entry.kind);
                entry.bundles = Strings(e, "bundles", where);
                if (entry.bundles.empty()) return fail(where + ": no bundle holds it");
                for (const auto &b : entry.bundles)
                    if (!bundleNames.count(b)) return fail(where + " depends on missing bundle " + b);
                keys.insert(entry.key);
                file.entries.push_back(std::move(entry));
            }
        }
        if (auto labels = doc.find("labels"); labels != doc.end()) {
            if (!labels->is_object()) return fail("\"labels\" must be an object");
            for (const auto &[name, list] : labels->items()) {
                if (name.empty()) return fail("empty label name");
                json holder = {{"keys", list}};
                auto members = Strings(holder, "keys", "label " + name);
                for (const auto &k : members)
                    if (!keys.count(k)) return fail("label " + name + " names missing key " + k);
                file.labels.emplace_back(name, std::move(members));
            }
        }
        return file;
    } catch (const std::exception &e) {
        return fail(e.what());
    }
}

std::string CatalogFile::ToJson() const {
    json doc = json::object();
    doc["version"] = kVersion;
    doc["bundleKeys"] = bundleKeys;
    json bundlesJson = json::array();
    for (const auto &b : bundles)
        bundlesJson.push_back({{"name", b.name}, {"id", b.internalId}, {"size", b.size}, {"hash", b.hash}});
    doc["bundles"] = std::move(bundlesJson);
    json entriesJson = json::array();
    for (const auto &e : entries)
        entriesJson.push_back(
            {{"key", e.key}, {"id", e.internalId}, {"provider", e.provider}, {"type", e.kind}, {"bundles", e.bundles}});
    doc["entries"] = std::move(entriesJson);
    json labelsJson = json::object();
    for (const auto &[name, members] : labels) labelsJson[name] = members;
    doc["labels"] = std::move(labelsJson);
    return doc.dump(1);
}

} // namespace zemra
