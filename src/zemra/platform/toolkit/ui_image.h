// UIImage: shows a texture of its package (or one set in code) stretched to its size, tinted by a
// colour. Main thread only.
#pragma once

#include "zemra/platform/toolkit/ui_object.h"
#include "zemra/platform/toolkit/ui_texture.h"

#include <memory>

namespace zemra {

class UIImage : public UIObject {
public:
    const char *Kind() const override { return "image"; }

    const std::shared_ptr<UITexture> &Texture() const { return _texture; }
    // Sizes an object that has no size yet to the texture.
    void SetTexture(std::shared_ptr<UITexture> texture);
    Color Tint() const { return _tint; }
    void SetTint(Color tint) { _tint = tint; }

private:
    friend class UIObject;
    UIImage() = default;
    std::shared_ptr<UITexture> _texture;
    Color _tint{1, 1, 1, 1};
};

} // namespace zemra
