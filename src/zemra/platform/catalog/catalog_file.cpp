/*
 * Converts catalogs between JSON text and CatalogFile. Parse reads the text in one forward pass
 * with simdjson, where the Read helpers check each bundle and entry on its own, and then checks
 * the references between them once all lists are complete. The helpers report a bad field by
 * throwing CatalogFieldError, which Parse catches and turns into an error text along with
 * simdjson's own exceptions. ToJson goes the other way with nlohmann and checks nothing.
 */
#include "zemra/platform/catalog/catalog_file.h"

#include "zemra/platform/catalog/asset_kinds.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <algorithm>

#include <unordered_set>

namespace zemra {
namespace {

using nlohmann::json;
namespace od = simdjson::ondemand;

// Tests the form alone: 32 characters from 0-9 and a-f. Upper-case digits are refused.
bool IsHash(std::string_view s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Fails the parse with a reason (caught in Parse).
struct CatalogFieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The prefix in `what` ends with a space, so "bundle ", "3" and "hash" give: bundle 3: "hash" must
// be a string. The text is copied because the view points into the parser's buffer.
std::string String(od::value value, const char *what, const std::string &name, const char *field) {
    std::string_view text;
    if (value.get_string().get(text)) throw CatalogFieldError(std::string(what) + name + ": \"" + field + "\" must be a string");
    return std::string(text);
}

// One element that isn't a string fails the whole list; an empty array is accepted and gives an
// empty list.
std::vector<std::string> Strings(od::value value, const char *what, const std::string &name, const char *field) {
    od::array array;
    if (value.get_array().get(array))
        throw CatalogFieldError(std::string(what) + name + ": \"" + field + "\" must be an array of strings");
    std::vector<std::string> out;
    for (auto element : array) {
        std::string_view text;
        if (element.get_string().get(text))
            throw CatalogFieldError(std::string(what) + name + ": \"" + field + "\" must be an array of strings");
        out.emplace_back(text);
    }
    return out;
}

// Fields may come in any order, so presence and content are checked after the loop. Unknown fields
// are ignored, and a repeated field overwrites the earlier one.
CatalogBundle ReadBundle(od::value value, size_t index) {
    od::object object;
    // Names the bundle in errors by its index until the name has been read, then by name. The same
    // fault can therefore read "bundle 2" or "bundle ui.bundle", depending on field order.
    std::string where = std::to_string(index);
    if (value.get_object().get(object)) throw CatalogFieldError("bundle " + where + " must be an object");
    CatalogBundle bundle;
    bool haveSize = false;
    for (auto field : object) {
        // The conversion to string_view throws simdjson_error on a broken key; Parse reports that
        // as malformed JSON.
        std::string_view key = field.unescaped_key();
        if (key == "name") {
            bundle.name = String(field.value(), "bundle ", where, "name");
            where = bundle.name;
        } else if (key == "id") {
            bundle.internalId = String(field.value(), "bundle ", where, "id");
        } else if (key == "hash") {
            bundle.hash = String(field.value(), "bundle ", where, "hash");
        } else if (key == "size") {
            int64_t size = 0;
            // Fractions, strings and negative numbers are refused; 0 is a valid size, which is why
            // haveSize is tracked apart from the value.
            if (field.value().get_int64().get(size) || size < 0)
                throw CatalogFieldError("bundle " + where + ": \"size\" must be a byte count");
            bundle.size = size;
            haveSize = true;
        }
    }
    // Covers a missing name and an empty one. The index is used again because an empty name has
    // already overwritten `where`.
    if (bundle.name.empty()) throw CatalogFieldError("bundle " + std::to_string(index) + ": \"name\" must be a string");
    if (!IsSafeFileName(bundle.name)) throw CatalogFieldError("bundle " + bundle.name + ": unsafe file name \"" + bundle.name + "\"");
    if (bundle.internalId.empty()) throw CatalogFieldError("bundle " + bundle.name + ": empty \"id\"");
    if (!haveSize) throw CatalogFieldError("bundle " + bundle.name + ": \"size\" must be a byte count");
    if (!IsHash(bundle.hash)) throw CatalogFieldError("bundle " + bundle.name + ": \"hash\" must be 32 lower-case hex digits");
    return bundle;
}

// Key, id and type are required. A missing provider keeps the default from CatalogEntry, and a
// missing bundle list stays empty here and is refused by Parse later. An empty id passes, an empty
// key doesn't.
CatalogEntry ReadEntry(od::value value, size_t index) {
    od::object object;
    std::string where = std::to_string(index);
    if (value.get_object().get(object)) throw CatalogFieldError("entry " + where + " must be an object");
    CatalogEntry entry;
    bool haveKey = false, haveId = false, haveType = false;
    for (auto field : object) {
        std::string_view key = field.unescaped_key();
        if (key == "key") {
            entry.key = String(field.value(), "entry ", where, "key");
            haveKey = true;
        } else if (key == "id") {
            entry.internalId = String(field.value(), "entry ", where, "id");
            haveId = true;
        } else if (key == "provider") {
            entry.provider = String(field.value(), "entry ", where, "provider");
        } else if (key == "type") {
            entry.kind = String(field.value(), "entry ", where, "type");
            haveType = true;
        } else if (key == "bundles") {
            entry.bundles = Strings(field.value(), "entry ", where, "bundles");
        }
    }
    if (!haveKey) throw CatalogFieldError("entry " + where + ": \"key\" must be a string");
    if (entry.key.empty()) throw CatalogFieldError("entry " + where + ": empty \"key\"");
    if (!haveId) throw CatalogFieldError("entry " + entry.key + ": \"id\" must be a string");
    if (!haveType) throw CatalogFieldError("entry " + entry.key + ": \"type\" must be a string");
    return entry;
}

// Kinds repeat across entries: remember the last one found.
bool KnownKind(const std::string &kind, const std::string *&last) {
    // Saves the registry lookup when an entry has the same kind as the one before it.
    if (last && *last == kind) return true;
    const AssetKind *found = AssetKinds::Find(kind);
    if (!found) return false;
    // Points at the registered kind's own name, not at the argument, so it doesn't depend on the
    // entry being checked.
    last = &found->name;
    return true;
}

} // namespace

// Refuses separators of both styles on every platform. The dot names are matched whole, so "a..b"
// passes while ".." doesn't. The limit of 255 counts bytes.
bool IsSafeFileName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

// Gives either a complete, cross-checked catalog or nullopt; a partly filled one is dropped on
// failure. `error` may be null, and it is left untouched on success.
std::optional<CatalogFile> CatalogFile::Parse(std::string_view text, const std::string &label, std::string *error) {
    auto fail = [&](const std::string &why) -> std::optional<CatalogFile> {
        if (error) *error = "Bad catalog " + label + ": " + why;
        return std::nullopt;
    };
    CatalogFile file;
    try {
        // simdjson may read a little past the end of its input, so it needs this padded copy. The
        // copy and the parser must both outlive the document and every value taken from it.
        simdjson::padded_string padded(text);
        od::parser parser;
        od::document doc;
        od::object root;
        if (parser.iterate(padded).get(doc) || doc.get_object().get(root)) {
            // Tell "not JSON" from "JSON, but not an object".
            od::document again;
            od::json_type type;
            // The failed attempt may have moved through the document, so the text is iterated
            // afresh just to see its type. "[1]" is reported as not an object and empty text as
            // malformed. If the type is an object, opening it had failed, so that is malformed
            // too.
            if (parser.iterate(padded).get(again) || again.type().get(type)) return fail("malformed JSON");
            return fail(type == od::json_type::object ? "malformed JSON" : "expected a JSON object");
        }
        bool haveVersion = false, seenBundles = false, seenEntries = false, seenLabels = false;
        for (auto field : root) {
            std::string_view key;
            if (field.unescaped_key().get(key)) return fail("malformed JSON");
            if (key == "version") {
                int64_t version = 0;
                // A version of another type, such as the string "1", gets the same message as a
                // wrong number.
                if (field.value().get_int64().get(version) || version != kVersion) return fail("unsupported version");
                haveVersion = true;
            } else if (key == "bundleKeys") {
                if (field.value().get_bool().get(file.bundleKeys)) return fail("\"bundleKeys\" must be true or false");
            } else if (key == "bundles") {
                // A second list would be appended to the first one, so a repeat is an error.
                // Repeated "version" or "bundleKeys" fields are read again and the last value
                // stays.
                if (std::exchange(seenBundles, true)) return fail("\"bundles\" appears twice");
                od::array bundles;
                if (field.value().get_array().get(bundles)) return fail("\"bundles\" must be an array");
                // The current size is the index of the element being read, which the error texts
                // use.
                for (auto b : bundles) file.bundles.push_back(ReadBundle(b.value(), file.bundles.size()));
            } else if (key == "entries") {
                if (std::exchange(seenEntries, true)) return fail("\"entries\" appears twice");
                od::array entries;
                if (field.value().get_array().get(entries)) return fail("\"entries\" must be an array");
                for (auto e : entries) file.entries.push_back(ReadEntry(e.value(), file.entries.size()));
            } else if (key == "labels") {
                if (std::exchange(seenLabels, true)) return fail("\"labels\" appears twice");
                od::object labels;
                if (field.value().get_object().get(labels)) return fail("\"labels\" must be an object");
                for (auto l : labels) {
                    std::string name(std::string_view(l.unescaped_key()));
                    if (name.empty()) return fail("empty label name");
                    file.labels.emplace_back(name, Strings(l.value(), "label ", name, "keys"));
                }
            }
        }
        // The version may stand anywhere in the object, so its absence is known only after the
        // loop.
        if (!haveVersion) return fail("unsupported version");
    } catch (const CatalogFieldError &bad) {
        return fail(bad.what());
    } catch (const simdjson::simdjson_error &) {
        return fail("malformed JSON");
    }

    // Cross-checks once everything is read, whatever the order of the fields.
    std::unordered_set<std::string_view> bundleNames;
    // The set holds views into file.bundles, which must not change from here on. The same goes for
    // the keys and file.entries below.
    bundleNames.reserve(file.bundles.size());
    for (const auto &b : file.bundles)
        if (!bundleNames.insert(b.name).second) return fail("bundle " + b.name + " listed twice");
    std::unordered_set<std::string_view> keys;
    keys.reserve(file.entries.size());
    const std::string *lastKind = nullptr;
    for (const auto &e : file.entries) {
        if (e.provider != "BundledAsset") return fail("entry " + e.key + ": unknown provider " + e.provider);
        if (!KnownKind(e.kind, lastKind)) return fail("entry " + e.key + ": unknown type " + e.kind);
        if (e.bundles.empty()) return fail("entry " + e.key + ": no bundle holds it");
        // Looked up in the finished set, so an entry may name a bundle that stands later in the
        // file.
        for (const auto &b : e.bundles)
            if (!bundleNames.count(b)) return fail("entry " + e.key + " depends on missing bundle " + b);
        // The result of the insert is ignored: entries may share a key.
        keys.insert(e.key);
    }
    // Sorting puts equal names side by side, so comparing each label with the one before it finds
    // every repeat: b, a, b becomes a, b, b and fails at index 2. It also sets up the order
    // promised for `labels`.
    std::sort(file.labels.begin(), file.labels.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (size_t i = 0; i < file.labels.size(); ++i) {
        const auto &[name, members] = file.labels[i];
        if (i > 0 && file.labels[i - 1].first == name) return fail("label " + name + " appears twice");
        // Labels may name entry keys only; a bundle file name is refused here even when bundleKeys
        // is true.
        for (const auto &k : members)
            if (!keys.count(k)) return fail("label " + name + " names missing key " + k);
    }
    return file;
}

// nlohmann keeps object keys sorted, so the same content gives the same text, with "bundleKeys"
// first and "version" last. Nothing is validated, so a catalog built in code can yield text that
// Parse refuses. dump throws if a string isn't valid UTF-8.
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
