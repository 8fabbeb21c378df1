/*
 * Converts between the binary mesh layout and vertex and index arrays, and computes the bounds.
 * Decode checks the header, then the sizes, then every value before it builds a Mesh; Encode
 * writes the same layout without checks, so a bad index surfaces only when the result is decoded.
 */
#include "zemra/platform/catalog/mesh.h"

#include <algorithm>
#include <cstring>

namespace zemra {
namespace {

// Goes through memcpy because a position in the file bytes need not be aligned for uint32_t.
uint32_t Le32(const char *p) {
    uint32_t v;
    std::memcpy(&v, p, 4); // the build targets little-endian machines only
    return v;
}

void Put32(std::string &out, uint32_t v) { out.append(reinterpret_cast<const char *>(&v), 4); }

} // namespace

Mesh::Mesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices)
    : _vertices(std::move(vertices)), _indices(std::move(indices)) {
    if (_vertices.empty()) return;
    Vec3 lo = _vertices[0], hi = _vertices[0];
    for (const auto &v : _vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    // The size is the full extent, not half of it: corners (0,0,0) and (2,4,6) give center (1,2,3)
    // and size (2,4,6).
    _bounds = {(lo + hi) * 0.5f, hi - lo};
}

std::shared_ptr<Asset> Mesh::Decode(const AssetDecodeContext &ctx, std::string *error) {
    auto fail = [&](const std::string &why) {
        if (error) *error = "Bad Mesh asset " + ctx.name + ": " + why;
        return nullptr;
    };
    std::string_view b = ctx.bytes;
    if (b.size() < 16 || std::memcmp(b.data(), "ZMSH", 4) != 0) return fail("not a mesh file");
    if (Le32(b.data() + 4) != 1) return fail("unsupported version");
    uint64_t vertexCount = Le32(b.data() + 8), indexCount = Le32(b.data() + 12);
    // The match is exact: 3 vertices and 3 indices need 36 + 12 = 48 bytes after the 16-byte
    // header. The 64-bit counts keep the products from wrapping, and passing this check limits
    // both allocations below to what the file really holds.
    if (b.size() - 16 != vertexCount * 12 + indexCount * 4) return fail("counts do not match the data");
    if (indexCount % 3 != 0) return fail("index count is not a multiple of 3");
    std::vector<Vec3> vertices(vertexCount);
    const char *p = b.data() + 16;
    for (auto &v : vertices) {
        std::memcpy(&v.x, p, 4);
        std::memcpy(&v.y, p + 4, 4);
        std::memcpy(&v.z, p + 8, 4);
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return fail("vertex is not finite");
        p += 12;
    }
    std::vector<uint32_t> indices(indexCount);
    for (auto &i : indices) {
        i = Le32(p);
        // An index equal to the vertex count is already past the end.
        if (i >= vertexCount) return fail("index " + std::to_string(i) + " past the vertices");
        p += 4;
    }
    auto mesh = std::make_shared<Mesh>(std::move(vertices), std::move(indices));
    mesh->SetName(ctx.name);
    return mesh;
}

std::string Mesh::Encode(const std::vector<Vec3> &vertices, const std::vector<uint32_t> &indices) {
    std::string out = "ZMSH";
    Put32(out, 1);
    Put32(out, uint32_t(vertices.size()));
    Put32(out, uint32_t(indices.size()));
    for (const auto &v : vertices)
        out.append(reinterpret_cast<const char *>(&v.x), 4)
            .append(reinterpret_cast<const char *>(&v.y), 4)
            .append(reinterpret_cast<const char *>(&v.z), 4);
    for (uint32_t i : indices) Put32(out, i);
    return out;
}

} // namespace zemra
