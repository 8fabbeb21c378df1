/*
 * Reads single JSON values through an untyped pointer, checking the kind before converting.
 * Element and Member return child nodes that borrow from the same document and extend the path, so
 * a failure deep inside names the whole route to it.
 */
#include "zemra/platform/engine/data_node.h"

#include "zemra/core/zemra_exception.h"

#include <nlohmann/json.hpp>

namespace zemra {
namespace {

using Json = nlohmann::ordered_json;

// The cast is unchecked: nodes must be built from an ordered_json value, not a plain
// nlohmann::json.
const Json &J(const void *json) { return *static_cast<const Json *>(json); }

} // namespace

DataNode::Kind DataNode::GetKind() const {
    const Json &j = J(_json);
    switch (j.type()) {
    case Json::value_t::null:
        return Kind::Null;
    case Json::value_t::boolean:
        return Kind::Bool;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return Kind::Integer;
    case Json::value_t::number_float:
        return Kind::Float;
    case Json::value_t::string:
        return Kind::String;
    case Json::value_t::array:
        return Kind::Array;
    case Json::value_t::object:
        return Kind::Object;
    default:
        return Kind::Null;
    }
}

void DataNode::Fail(const std::string &problem) const {
    throw ZemraException(_path.empty() ? problem : _path + ": " + problem);
}

bool DataNode::Bool() const {
    if (!J(_json).is_boolean()) Fail("expected true or false");
    return J(_json).get<bool>();
}

int64_t DataNode::Integer(int64_t min, int64_t max) const {
    const Json &j = J(_json);
    // Must come first, because is_number_integer is also true for unsigned values, and one above
    // INT64_MAX would turn negative in the signed read. Only max is compared, as the minimums
    // ReadData passes are zero or below. For a uint8_t field, 300 exceeds 255 and fails.
    if (j.is_number_unsigned()) {
        uint64_t u = j.get<uint64_t>();
        if (max < 0 || u > static_cast<uint64_t>(max)) Fail(j.dump() + " is out of range");
        return static_cast<int64_t>(u);
    }
    // A number written as 2.0 is stored as a float and is refused here, though Number accepts both
    // forms.
    if (!j.is_number_integer()) Fail("expected a whole number");
    int64_t v = j.get<int64_t>();
    if (v < min || v > max) Fail(j.dump() + " is out of range");
    return v;
}

double DataNode::Number() const {
    if (!J(_json).is_number()) Fail("expected a number");
    return J(_json).get<double>();
}

const std::string &DataNode::String() const {
    if (!J(_json).is_string()) Fail("expected a string");
    // Refers to the text inside the document, so copy it if it must outlive the document.
    return J(_json).get_ref<const std::string &>();
}

size_t DataNode::Size() const {
    if (!J(_json).is_array()) Fail("expected a list");
    return J(_json).size();
}

DataNode DataNode::Element(size_t index) const {
    if (index >= Size()) Fail("no element " + std::to_string(index));
    return DataNode(&J(_json)[index], _path + "[" + std::to_string(index) + "]");
}

std::vector<std::string> DataNode::Keys() const {
    if (!J(_json).is_object()) Fail("expected an object");
    std::vector<std::string> keys;
    for (const auto &[key, value] : J(_json).items()) keys.push_back(key);
    return keys;
}

bool DataNode::Has(const std::string &key) const { return J(_json).is_object() && J(_json).contains(key); }

DataNode DataNode::Member(const std::string &key) const {
    if (!Has(key)) Fail("no field \"" + key + "\"");
    // The const operator[] does not check for a missing key, so the Has test above must stay ahead
    // of it.
    return DataNode(&J(_json)[key], _path.empty() ? key : _path + "." + key);
}

} // namespace zemra
