// UITexture: an engine texture as the toolkit holds it, with how the toolkit may destroy it
// (DestroyMethod::None: never; the owner frees it), an asset key its owner may set, and a release
// notification called once when the toolkit lets go of it (Dispose, or a loader changing address).
// Shared by the loaders and images that show it. Main thread only.
#pragma once

#include "zemra/platform/catalog/texture.h"

#include <functional>
#include <memory>
#include <string>

namespace zemra {

enum class DestroyMethod { Destroy, Unload, None };

class UITexture {
public:
    explicit UITexture(std::shared_ptr<const Texture2D> texture, DestroyMethod destroyMethod = DestroyMethod::Destroy);
    ~UITexture();
    UITexture(const UITexture &) = delete;
    UITexture &operator=(const UITexture &) = delete;

    const std::shared_ptr<const Texture2D> &NativeTexture() const { return _texture; }
    int Width() const { return _texture ? _texture->Width() : 0; }
    int Height() const { return _texture ? _texture->Height() : 0; }
    DestroyMethod GetDestroyMethod() const { return _destroyMethod; }
    // Shows a new image in place of the old one (null leaves it empty).
    void Reload(std::shared_ptr<const Texture2D> texture);

    // Free for the owner's use (the catalog key the texture was loaded by).
    std::string assetKey;
    // Called once, when the toolkit releases the texture.
    std::function<void(UITexture &)> onRelease;

    // Runs the release notification (once) and drops the image.
    void Dispose();
    bool IsDisposed() const { return _disposed; }

private:
    std::shared_ptr<const Texture2D> _texture;
    DestroyMethod _destroyMethod;
    bool _disposed = false;
};

} // namespace zemra
