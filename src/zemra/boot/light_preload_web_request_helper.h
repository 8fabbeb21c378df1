// The small preload cache of web requests that every boot stage shares: a request started early
// (PreLoad) is picked up later by its URL (GetAsync) and released with Dispose. Keys are URLs
// compared verbatim. Every request it makes carries the hot update's minimum rate
// (HotUpdateLimits), and a body limit when one is given. A request with a download path writes its body to a temporary
// file beside it; the caller commits it (WebRequest::CommitFile) once it has checked the result.
// Main thread only; reset between tests.
#pragma once

#include "zemra/platform/engine/web_request.h"

#include <memory>
#include <optional>
#include <string>

namespace zemra {

class LightPreloadWebRequestHelper {
public:
    // `maxBodyBytes` > 0 fails a body larger than that (WebRequest::SetMaxBodyBytes).
    static void PreLoad(const std::string &url, const std::optional<std::string> &downloadDataPath,
                        int64_t maxBodyBytes = 0);
    // The cached request of the URL, preloading it first when it is not cached.
    static std::shared_ptr<WebRequest> GetAsync(const std::string &url);
    static bool IsCached(const std::string &url);
    // Disposes the cached request of the URL (an uncommitted file body is removed) and forgets it.
    static void Dispose(const std::string &url);
    static void Dispose(const std::shared_ptr<WebRequest> &request);
    // Disposes every cached request.
    static void Clear();
};

} // namespace zemra
