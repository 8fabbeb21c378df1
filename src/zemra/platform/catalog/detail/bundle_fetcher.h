// Downloads bundle versions into the cache for writing: one transfer per (name, hash) however many
// operations ask at once, run through the WebRequestQueue. The body goes to a temporary file in
// the cache, hashed as it arrives, and is committed only when its size and MD5 match the catalog;
// anything else (network error, HTTP error, a cut transfer, a hash mismatch, a folder that cannot
// be written) fails every waiter with a readable error and leaves nothing in the cache, so a
// retry downloads again. Internal to the catalog layer; main thread only.
#pragma once

#include "zemra/platform/catalog/resource_location.h"

#include <functional>
#include <memory>
#include <string>

namespace zemra::detail {

struct BundleFetch;

class BundleFetcher {
public:
    using Done = std::function<void(const std::string &error)>; // empty error: committed
    // Joins or starts the fetch of the bundle location's version.
    static std::shared_ptr<BundleFetch> Fetch(const ResourceLocation &bundle, Done done);
    static int64_t DownloadedBytes(const BundleFetch &fetch);
    static bool IsDone(const BundleFetch &fetch);
    // Fetches in flight or waiting.
    static size_t InFlight();
};

} // namespace zemra::detail
