// Meshes (".mesh", our binary: "ZMSH", version, vertex and index counts, float xyz vertices and
// uint32 triangle indices, see docs/formats.md): vertices, indices and their bounds. Counts are
// checked against the bytes before anything is allocated; an index past the vertices is an error.
#pragma once

#include "zemra/platform/catalog/asset.h"
#include "zemra/platform/engine/math.h"

#include <vector>

namespace zemra {

struct Bounds {
    Vec3 center, size;
    Vec3 Min() const { return center - size * 0.5f; }
    Vec3 Max() const { return center + size * 0.5f; }
};

class Mesh : public Asset {
public:
    Mesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
    const std::vector<Vec3> &Vertices() const { return _vertices; }
    const std::vector<uint32_t> &Indices() const { return _indices; }
    const Bounds &GetBounds() const { return _bounds; }

    static std::shared_ptr<Asset> Decode(const AssetDecodeContext &ctx, std::string *error);
    static std::string Encode(const std::vector<Vec3> &vertices, const std::vector<uint32_t> &indices);

private:
    std::vector<Vec3> _vertices;
    std::vector<uint32_t> _indices;
    Bounds _bounds;
};

} // namespace zemra
