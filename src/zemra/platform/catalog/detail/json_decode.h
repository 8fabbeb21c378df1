// Shared helper of the JSON-described asset kinds: parses the bytes, runs the kind's reader and
// turns malformed JSON, missing fields and wrong value kinds into one error text
// "Bad <kind> asset <name>: <why>". Never throws.
#pragma once

#include "zemra/platform/catalog/asset.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace zemra::detail {

template <typename Fn> auto DecodeJson(const AssetDecodeContext &ctx, const char *kind, std::string *error, Fn &&read)
    -> decltype(read(std::declval<const nlohmann::json &>())) {
    auto fail = [&](const std::string &why) {
        if (error) *error = std::string("Bad ") + kind + " asset " + ctx.name + ": " + why;
        return nullptr;
    };
    nlohmann::json doc = nlohmann::json::parse(ctx.bytes.begin(), ctx.bytes.end(), nullptr, false);
    if (doc.is_discarded()) return fail("malformed JSON");
    if (!doc.is_object()) return fail("expected a JSON object");
    try {
        auto asset = read(doc);
        if (asset) asset->SetName(ctx.name);
        return asset;
    } catch (const std::exception &e) {
        // Drop the library's "[json.exception.type_error.302] " tag; keep the reason.
        std::string why = e.what();
        if (why.starts_with("[json.exception.")) why.erase(0, why.find("] ") + 2);
        return fail(why);
    }
}

// Fails a reader with a readable reason (caught by DecodeJson).
[[noreturn]] void ThrowDecode(const std::string &why);

} // namespace zemra::detail
