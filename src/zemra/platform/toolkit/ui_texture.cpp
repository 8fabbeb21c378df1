/*
 * Holds a shared image whose release callback runs from Dispose; the destructor does not call it.
 */
#include "zemra/platform/toolkit/ui_texture.h"

#include "zemra/platform/engine/log_console.h"

namespace zemra {

UITexture::UITexture(std::shared_ptr<const Texture2D> texture, DestroyMethod destroyMethod)
    : _texture(std::move(texture)), _destroyMethod(destroyMethod) {}

UITexture::~UITexture() = default;

void UITexture::Reload(std::shared_ptr<const Texture2D> texture) { _texture = std::move(texture); }

void UITexture::Dispose() {
    if (_disposed) return;
    // Set before the callback, so a Dispose call made inside it returns at once.
    _disposed = true;
    if (auto release = std::move(onRelease)) {
        onRelease = nullptr;
        try {
            release(*this);
        } catch (...) {
            LogConsole::Exception(std::current_exception(), "texture release " + assetKey);
        }
    }
    // Dropped after the callback, which can therefore still read the image.
    _texture.reset();
}

} // namespace zemra
