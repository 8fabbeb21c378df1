/*
 * Implements a JSON tree value that knows its type and refuses mismatched reads. An array keeps
 * its elements in _array; an object keeps member values there too, with their names at the same
 * positions in _keys, so members stay in insertion order. Typed reads go through Expect, which
 * throws, while Append and Set go through Ensure, which first lets a None value become the needed
 * container. Parsing turns nlohmann SAX events into a tree through TreeBuilder, and WriteTo walks
 * the tree recursively to produce text.
 */
#include "zemra/platform/formats/json_value.h"

#include "zemra/platform/formats/utf8.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>

namespace zemra {

std::string ToString(JsonType type) {
    switch (type) {
    case JsonType::None:
        return "None";
    case JsonType::Object:
        return "Object";
    case JsonType::Array:
        return "Array";
    case JsonType::String:
        return "String";
    case JsonType::Int:
        return "Int";
    case JsonType::Long:
        return "Long";
    case JsonType::Double:
        return "Double";
    case JsonType::Boolean:
        return "Boolean";
    }
    return "?";
}

// _index is left out of the copy, which builds its own when Find first needs it.
JsonValue::JsonValue(const JsonValue &other)
    : _type(other._type), _scalar(other._scalar), _string(other._string), _array(other._array), _keys(other._keys) {}

JsonValue &JsonValue::operator=(const JsonValue &other) {
    // The full copy is made before the old content goes, so assigning a value from inside this
    // same tree works, and a copy that throws leaves this value unchanged.
    if (this != &other) *this = JsonValue(other);
    return *this;
}

// Being noexcept lets a growing vector of values move its elements instead of copying whole
// subtrees.
JsonValue::JsonValue(JsonValue &&) noexcept = default;
JsonValue &JsonValue::operator=(JsonValue &&) noexcept = default;
JsonValue::~JsonValue() = default;

void JsonValue::SetInteger(int64_t value) {
    // The type follows from the value: 2147483647 is an Int and 2147483648 a Long. Both are stored
    // as int64_t, so writing and comparing share one path.
    bool small = value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
    _type = small ? JsonType::Int : JsonType::Long;
    _scalar.integer = value;
}

JsonValue JsonValue::NewArray() {
    JsonValue v;
    v._type = JsonType::Array;
    return v;
}

JsonValue JsonValue::NewObject() {
    JsonValue v;
    v._type = JsonType::Object;
    return v;
}

void JsonValue::Expect(JsonType type, const char *wanted) const {
    if (_type != type) throw JsonException(std::string("JSON value is ") + zemra::ToString(_type) + ", not " + wanted);
}

void JsonValue::Ensure(JsonType type, const char *wanted) {
    // A None value adopts the wanted type, which is how a fresh value turns into an array or
    // object on first use. A value of another type is left alone and throws in Expect.
    if (_type == JsonType::None) _type = type;
    Expect(type, wanted);
}

int32_t JsonValue::ToInt32() const {
    // A Long is refused here instead of being cut down to 32 bits.
    Expect(JsonType::Int, "Int");
    return static_cast<int32_t>(_scalar.integer);
}

int64_t JsonValue::ToInt64() const {
    // An Int widens without loss and is accepted; the error for other types names Long.
    if (_type != JsonType::Int) Expect(JsonType::Long, "Long");
    return _scalar.integer;
}

double JsonValue::ToDouble() const {
    // Integers are accepted as well, though beyond 2^53 the conversion may round.
    if (IsInteger()) return static_cast<double>(_scalar.integer);
    Expect(JsonType::Double, "Double");
    return _scalar.real;
}

bool JsonValue::ToBool() const {
    Expect(JsonType::Boolean, "Boolean");
    return _scalar.boolean;
}

const std::string &JsonValue::AsString() const {
    Expect(JsonType::String, "String");
    return _string;
}

namespace {

std::string ShortestDouble(double value) {
    char buffer[64];
    // Without a precision argument, to_chars gives the shortest text that reads back as the same
    // double: 0.1 stays "0.1" and 3.0 becomes "3". 64 bytes are more than that form can take, so
    // the error code is not checked.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

// A plain display form, not JSON: strings come unquoted, booleans capitalised, None as an empty
// string and containers as a fixed phrase. ToJson is the one that can be parsed again.
std::string JsonValue::Text() const {
    switch (_type) {
    case JsonType::None:
        return "";
    case JsonType::Object:
        return "JsonData object";
    case JsonType::Array:
        return "JsonData array";
    case JsonType::String:
        return _string;
    case JsonType::Int:
    case JsonType::Long:
        return std::to_string(_scalar.integer);
    case JsonType::Double:
        return ShortestDouble(_scalar.real);
    case JsonType::Boolean:
        return _scalar.boolean ? "True" : "False";
    }
    return "";
}

// Objects keep their values in _array too, so one size serves both containers; scalars count as 0.
size_t JsonValue::Count() const { return _type == JsonType::Array || _type == JsonType::Object ? _array.size() : 0; }

// Whatever the value held before is dropped, unlike Append, which keeps existing elements.
void JsonValue::SetArray() { *this = NewArray(); }

void JsonValue::Append(JsonValue value) {
    Ensure(JsonType::Array, "Array");
    _array.push_back(std::move(value));
}

const JsonValue &JsonValue::At(size_t index) const {
    Expect(JsonType::Array, "Array");
    if (index >= _array.size())
        throw JsonException("JSON index " + std::to_string(index) + " out of range (count " +
                            std::to_string(_array.size()) + ")");
    return _array[index];
}

// Reuses the const overload with its checks. Casting const away is sound because this object was
// reached as non-const.
JsonValue &JsonValue::At(size_t index) { return const_cast<JsonValue &>(std::as_const(*this).At(index)); }

const std::vector<JsonValue> &JsonValue::Elements() const {
    Expect(JsonType::Array, "Array");
    return _array;
}

const JsonValue *JsonValue::Find(std::string_view key) const {
    // A value that is not an object yields null, not an exception; At(key) calls Expect first to
    // report that case.
    if (_type != JsonType::Object) return nullptr;
    // Small objects are scanned directly, which spares them the index.
    if (_keys.size() <= IndexThreshold) {
        for (size_t i = 0; i < _keys.size(); ++i)
            if (_keys[i] == key) return &_array[i];
        return nullptr;
    }
    // Rebuilds the index when it is missing, as after a copy, or when its entry count no longer
    // matches _keys. Since this const method may write _index, threads sharing one object need
    // their own locking.
    if (!_index || _index->size() != _keys.size()) {
        _index = std::make_unique<KeyIndex>();
        _index->reserve(_keys.size());
        for (size_t i = 0; i < _keys.size(); ++i) _index->emplace(_keys[i], i);
    }
    auto found = _index->find(key);
    return found == _index->end() ? nullptr : &_array[found->second];
}

JsonValue *JsonValue::Find(std::string_view key) { return const_cast<JsonValue *>(std::as_const(*this).Find(key)); }

const JsonValue &JsonValue::At(std::string_view key) const {
    Expect(JsonType::Object, "Object");
    if (const JsonValue *found = Find(key)) return *found;
    throw JsonException("The given key was not present in the dictionary: " + std::string(key));
}

JsonValue &JsonValue::At(std::string_view key) { return const_cast<JsonValue &>(std::as_const(*this).At(key)); }

JsonValue &JsonValue::Set(std::string_view key, JsonValue value) {
    Ensure(JsonType::Object, "Object");
    // An existing member is overwritten where it stands: setting a, b and then a again keeps the
    // order a, b.
    if (JsonValue *found = Find(key)) return *found = std::move(value);
    // Name and value must be appended together, since the shared position is what links them.
    _keys.emplace_back(key);
    _array.push_back(std::move(value));
    // Keeps an existing index in step so that Find need not rebuild it; a missing one is left for
    // Find to create.
    if (_index) _index->emplace(_keys.back(), _keys.size() - 1);
    // The reference points into _array, so adding another member may invalidate it.
    return _array.back();
}

std::vector<std::string> JsonValue::Keys() const {
    return _type == JsonType::Object ? _keys : std::vector<std::string>{};
}

const std::string &JsonValue::KeyAt(size_t index) const {
    Expect(JsonType::Object, "Object");
    if (index >= _keys.size()) throw JsonException("JSON member " + std::to_string(index) + " out of range");
    return _keys[index];
}

const JsonValue &JsonValue::ValueAt(size_t index) const {
    // Called for its checks alone: it throws for a non-object or a position past the end.
    KeyAt(index);
    return _array[index];
}

bool JsonValue::operator==(const JsonValue &other) const {
    // Types must match before values are compared, so Int 1 and Double 1.0 differ.
    if (_type != other._type) return false;
    switch (_type) {
    case JsonType::None:
        return true;
    case JsonType::Object:
        // Member order counts: {"a":1,"b":2} is not equal to {"b":2,"a":1}.
        return _keys == other._keys && _array == other._array;
    case JsonType::Array:
        return _array == other._array;
    case JsonType::String:
        return _string == other._string;
    case JsonType::Int:
    case JsonType::Long:
        return _scalar.integer == other._scalar.integer;
    case JsonType::Double:
        // Plain double comparison, so a value holding NaN is not equal even to its own copy.
        return _scalar.real == other._scalar.real;
    case JsonType::Boolean:
        return _scalar.boolean == other._scalar.boolean;
    }
    return false;
}

// ---- writing

namespace {

void WriteString(std::string &out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    // Declared outside the if because text becomes a view into it and is read until the end of the
    // function.
    std::string sanitized;
    if (!Utf8::IsValid(text)) {
        sanitized = Utf8::Sanitize(text);
        text = sanitized;
    }
    out.push_back('"');
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out.push_back(hex[(c >> 4) & 0xF]);
                out.push_back(hex[c & 0xF]);
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
}

} // namespace

void JsonValue::WriteTo(std::string &out) const {
    switch (_type) {
    case JsonType::None:
        out += "null";
        return;
    case JsonType::Boolean:
        out += _scalar.boolean ? "true" : "false";
        return;
    case JsonType::Int:
    case JsonType::Long:
        out += std::to_string(_scalar.integer);
        return;
    case JsonType::Double: {
        // JSON has no NaN or infinity; null is what readers accept.
        if (!std::isfinite(_scalar.real)) {
            out += "null";
            return;
        }
        // 3.0 comes out as "3" and would be read back as an integer, so it is written "3.0"; 1e+20
        // already carries an exponent and stays as it is.
        std::string text = ShortestDouble(_scalar.real);
        out += text;
        // Keep it a double when read back.
        if (text.find_first_of(".eE") == std::string::npos) out += ".0";
        return;
    }
    case JsonType::String:
        WriteString(out, _string);
        return;
    case JsonType::Array:
        out.push_back('[');
        for (size_t i = 0; i < _array.size(); ++i) {
            if (i) out.push_back(',');
            _array[i].WriteTo(out);
        }
        out.push_back(']');
        return;
    case JsonType::Object:
        out.push_back('{');
        // _keys and _array run in parallel, so one index yields both the name and its value.
        for (size_t i = 0; i < _keys.size(); ++i) {
            if (i) out.push_back(',');
            WriteString(out, _keys[i]);
            out.push_back(':');
            _array[i].WriteTo(out);
        }
        out.push_back('}');
        return;
    }
}

std::string JsonValue::ToJson() const {
    std::string out;
    WriteTo(out);
    return out;
}

// ---- parsing

namespace {

// Builds our tree from nlohmann's SAX events, with an explicit stack so that depth costs no
// recursion here; nesting past MaxDepth stops the parse.
class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    // Holds the whole document once parsing succeeds; after a failure it may be a partial tree and
    // is dropped with the builder.
    JsonValue root;
    std::string error;

    bool null() override { return Add(JsonValue()); }
    bool boolean(bool v) override { return Add(JsonValue(v)); }
    bool number_integer(number_integer_t v) override { return Add(JsonValue(static_cast<int64_t>(v))); }
    // nlohmann reports non-negative integers here and negative ones through number_integer, so
    // both handlers are needed.
    bool number_unsigned(number_unsigned_t v) override { return Add(JsonValue(static_cast<uint64_t>(v))); }
    bool number_float(number_float_t v, const string_t &) override { return Add(JsonValue(static_cast<double>(v))); }
    bool string(string_t &v) override { return Add(JsonValue(std::move(v))); }
    bool binary(binary_t &) override { return Fail("binary values are not JSON"); }
    bool start_object(std::size_t) override { return Open(JsonValue::NewObject()); }
    bool key(string_t &v) override {
        // The name waits here until its value arrives. A nested container is stored under it when
        // it opens, before its own keys overwrite the field.
        _key = std::move(v);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(JsonValue::NewArray()); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &ex) override {
        // An earlier message is kept, so the first cause is the one reported.
        if (error.empty()) error = ex.what();
        return false;
    }

private:
    bool Fail(std::string message) {
        error = std::move(message);
        // Returning false from a handler makes the parser stop.
        return false;
    }
    bool Add(JsonValue value) {
        Insert(std::move(value));
        return true;
    }
    // Stores the value in the innermost open container, or as root when none is open, and returns
    // its address there, which Open needs to fill it in place.
    JsonValue *Insert(JsonValue value) {
        if (_stack.empty()) {
            root = std::move(value);
            return &root;
        }
        JsonValue &top = *_stack.back();
        if (top.IsArray()) {
            top.Append(std::move(value));
            return &top.At(top.Count() - 1);
        }
        // Duplicate keys: the last one wins, in the first one's place.
        return &top.Set(_key, std::move(value));
    }
    bool Open(JsonValue container) {
        // Checked before inserting: MaxDepth containers may be open at once, and opening one more
        // fails.
        if (_stack.size() >= static_cast<size_t>(JsonValue::MaxDepth))
            return Fail("JSON nesting deeper than " + std::to_string(JsonValue::MaxDepth));
        // The stored pointers stay valid because only the innermost container grows. Its parents
        // receive nothing until it closes, so the vectors holding the open containers do not
        // reallocate.
        _stack.push_back(Insert(std::move(container)));
        return true;
    }
    bool Close() {
        // The container was built inside its parent, so closing it has nothing to move or attach.
        _stack.pop_back();
        return true;
    }

    // The open containers, outermost first; they are owned by root, not by this list.
    std::vector<JsonValue *> _stack;
    std::string _key;
};

} // namespace

std::optional<JsonValue> JsonValue::TryParse(std::string_view text, std::string *error) {
    // No valid JSON text holds a raw NUL (in strings it must be escaped), and the parser below
    // would take one as the end of the input.
    if (size_t nul = text.find('\0'); nul != std::string_view::npos) {
        if (error) *error = "NUL byte at offset " + std::to_string(nul);
        return std::nullopt;
    }
    TreeBuilder builder;
    // Strict mode also rejects text left over after the value, so "1 2" fails.
    bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json,
                                        /*strict=*/true, /*ignore_comments=*/false);
    if (!ok) {
        if (error) *error = builder.error.empty() ? "malformed JSON" : builder.error;
        return std::nullopt;
    }
    // A member is not moved implicitly on return, so without std::move the whole tree would be
    // copied.
    return std::move(builder.root);
}

// The throwing form of TryParse, for callers that treat malformed text as an error; the parser's
// reason goes into the message.
JsonValue JsonValue::Parse(std::string_view text) {
    std::string error;
    auto value = TryParse(text, &error);
    if (!value) throw JsonException("Invalid JSON: " + error);
    return std::move(*value);
}

} // namespace zemra
