// The vocabulary of the net client's transport: request methods, how a response body is handed
// over (text, parsed JSON or bytes) and the kinds of transport events. Values are fixed (32-bit):
// games store and compare them. ToString gives a member's name, or its number when it is none.
#pragma once

#include "zemra/platform/formats/json_value.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace zemra {

enum class HttpRequestMethod : int32_t { Get = 0, Post = 1, Head = 2 };
enum class HttpResponseType : int32_t { Text = 0, Json = 1, ArrayBuffer = 2 };
enum class NetEventType : int32_t { Error = 0, Complete = 1, Progress = 2 };

std::string ToString(HttpRequestMethod method);
std::string ToString(HttpResponseType type);
std::string ToString(NetEventType type);

// A response body as its response type asks: nothing yet (or a failure), Text as a string, Json as
// a parsed value, ArrayBuffer as bytes.
using HttpData = std::variant<std::monostate, std::string, JsonValue, std::vector<uint8_t>>;

} // namespace zemra
