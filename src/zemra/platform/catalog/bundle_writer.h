// Writes bundle files (see bundle_format.h): the content builder adds named assets of a kind and
// gets the finished bytes or a file. Names must be unique and non-empty; a violation throws
// ZemraException, since the builder controls every name. Files are written to a temporary name
// and renamed into place, so a reader never sees half a bundle.
#pragma once

#include "zemra/platform/catalog/bundle_format.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace zemra {

class BundleWriter {
public:
    void Add(std::string name, std::string kind, std::string bytes);
    size_t Count() const { return _assets.size(); }

    // The whole bundle as bytes.
    std::string Bytes() const;
    // Writes the bundle to `path`; returns an error text, empty on success.
    std::string WriteFile(const std::string &path) const;

private:
    struct Asset {
        std::string name, kind, bytes;
    };
    std::vector<Asset> _assets;
    std::unordered_set<std::string> _names;
};

} // namespace zemra
