// A camera, as far as the framework reads one: a behaviour on a scene object (so scene descriptions
// place it, type "Camera", and other behaviours refer to it by path) with the culling mask of the
// layers it draws (bit n set = layer n drawn; every layer by default). The UI module removes the
// "UI" layer from the mask of the camera it is given. Main thread only.
#pragma once

#include "zemra/platform/engine/behaviour.h"

namespace zemra {

class Camera : public Behaviour {
public:
    static constexpr int Everything = -1;

    int CullingMask() const { return _cullingMask; }
    void SetCullingMask(int mask) { _cullingMask = mask; }
    // Whether the camera draws objects of this layer (0-31).
    bool Draws(int layer) const {
        return layer >= 0 && layer < 32 && (static_cast<unsigned>(_cullingMask) >> layer & 1u) != 0;
    }

private:
    friend struct CameraFields;
    int _cullingMask = Everything;
};

} // namespace zemra
