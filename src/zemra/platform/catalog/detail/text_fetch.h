// Reads a small file (settings, catalog, ".hash") through the web layer: plain paths and file://
// URLs from disk, http and https over the network. The callback runs on a later frame with the
// body or a non-empty error naming the address. Internal to the catalog layer.
#pragma once

#include <functional>
#include <string>

namespace zemra::detail {

void FetchText(const std::string &url, std::function<void(const std::string &body, const std::string &error)> done);
// The id after placeholder expansion and the internal-id transform (ids of files that are not in
// a catalog are given to the transform as a location of their own).
std::string ResolveFileId(const std::string &id);

} // namespace zemra::detail
