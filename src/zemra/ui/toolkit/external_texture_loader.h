// A toolkit image loader whose address is an asset key: the texture is loaded as a releasable
// Texture2D through AssetManager, and its reference is given back when the toolkit releases the
// texture (the address changes or the loader is disposed). Main thread only.
#pragma once

#include "zemra/platform/toolkit/ui_loader.h"

#include <memory>

namespace zemra {

class ExternalTextureLoader : public UILoader {
public:
    void Dispose() override;

protected:
    friend class UIObject;
    ExternalTextureLoader() = default;

    void LoadExternal() override;
    void FreeExternal(UITexture &texture) override;

    std::shared_ptr<UITexture> _texture;
};

} // namespace zemra
