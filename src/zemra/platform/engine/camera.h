// A camera, as far as the framework reads one: a name and the culling mask of the layers it draws
// (bit n set = layer n drawn; every layer by default). The UI module removes the "UI" layer from
// the mask of the camera it is given. Owned by whoever creates it (the scene builder or a test);
// holders keep a plain pointer. Main thread only.
#pragma once

#include <string>

namespace zemra {

class Camera {
public:
    static constexpr int Everything = -1;

    Camera() = default;
    explicit Camera(std::string name, int cullingMask = Everything)
        : _name(std::move(name)), _cullingMask(cullingMask) {}

    const std::string &Name() const { return _name; }
    int CullingMask() const { return _cullingMask; }
    void SetCullingMask(int mask) { _cullingMask = mask; }
    // Whether the camera draws objects of this layer (0-31).
    bool Draws(int layer) const {
        return layer >= 0 && layer < 32 && (static_cast<unsigned>(_cullingMask) >> layer & 1u) != 0;
    }

private:
    std::string _name;
    int _cullingMask = Everything;
};

} // namespace zemra
