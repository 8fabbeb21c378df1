/*
 * Stores the texture and adopts its size only while both width and height are still 0.
 */
#include "zemra/platform/toolkit/ui_image.h"

namespace zemra {

void UIImage::SetTexture(std::shared_ptr<UITexture> texture) {
    _texture = std::move(texture);
    if (_texture && Width() == 0 && Height() == 0)
        SetSize(static_cast<float>(_texture->Width()), static_cast<float>(_texture->Height()), true);
}

} // namespace zemra
