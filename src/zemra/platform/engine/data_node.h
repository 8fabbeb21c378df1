// A read-only view on one value of a parsed data-asset document, so that the field readers of
// data_asset.h can be templates without exposing the JSON library to the layers above. A node is
// valid while the document it came from lives (DataAssets::Parse keeps it alive during reading).
// Every accessor checks the kind and throws ZemraException "<path>: expected <kind>", where the path
// names the value inside the document ("LoadConfigs[2].Label").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zemra {

class DataNode {
public:
    enum class Kind { Null, Bool, Integer, Float, String, Array, Object };

    // `json` points at a nlohmann::json value; only the platform layer builds nodes.
    DataNode(const void *json, std::string path) : _json(json), _path(std::move(path)) {}

    Kind GetKind() const;
    bool IsNull() const { return GetKind() == Kind::Null; }
    const std::string &Path() const { return _path; }

    bool Bool() const;
    // Whole numbers only; a value outside [min, max] throws "<path>: <value> is out of range".
    int64_t Integer(int64_t min, int64_t max) const;
    // Any number.
    double Number() const;
    const std::string &String() const;

    size_t Size() const; // arrays
    DataNode Element(size_t index) const;
    std::vector<std::string> Keys() const; // objects, in document order
    bool Has(const std::string &key) const;
    DataNode Member(const std::string &key) const;

    [[noreturn]] void Fail(const std::string &problem) const;

private:
    const void *_json;
    std::string _path;
};

} // namespace zemra
