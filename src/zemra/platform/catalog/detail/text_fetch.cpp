/*
 * Wraps one web request as a callback taking a body or an error, and resolves the ids of files
 * that have no catalog entry.
 */
#include "zemra/platform/catalog/detail/text_fetch.h"

#include "zemra/platform/catalog/catalog_paths.h"
#include "zemra/platform/catalog/catalog_system.h"
#include "zemra/platform/catalog/text_asset.h"
#include "zemra/platform/engine/web_request.h"

namespace zemra::detail {

void FetchText(const std::string &url, std::function<void(const std::string &, const std::string &)> done) {
    auto request = WebRequest::Get(url);
    request->SetCompleted([done = std::move(done)](WebRequest &r) {
        if (!r.Error().empty())
            done({}, r.Error() + "(" + r.Url() + ")");
        else
            done(r.Data(), {});
        // Comes last, because the callback above is still handed the request's data.
        r.Dispose();
    });
    request->Send();
}

std::string ResolveFileId(const std::string &id) {
    std::string expanded = CatalogPaths::Expand(id);
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole id becomes
    // the file name.
    std::string file = expanded.substr(expanded.find_last_of('/') + 1);
    ResourceLocation location(expanded, "TextData", file, typeid(TextAsset), {}, nullptr);
    return CatalogSystem::TransformInternalId(location);
}

} // namespace zemra::detail
