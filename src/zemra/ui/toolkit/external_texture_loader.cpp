/*
 * Shows an asset as the loader's image and holds one asset reference while the toolkit texture
 * uses it. LoadExternal starts the request; its callback gives the reference back on the spot or
 * leaves it with _texture. FreeExternal later returns it under the key stored in assetKey.
 */
#include "zemra/ui/toolkit/external_texture_loader.h"

#include "zemra/assets/asset_manager.h"
#include "zemra/platform/catalog/texture.h"

namespace zemra {

void ExternalTextureLoader::LoadExternal() {
    std::shared_ptr<AssetRequest> request = AssetManager::LoadAsset<Texture2D>(Url(), true);
    // The callback may outlive the loader, so the token has to be checked before any member is
    // read.
    std::weak_ptr<const bool> life = LifeToken();
    request->AddCompleted([this, life](AssetRequest &done) {
        if (life.expired() || !*life.lock() || IsDisposed() || Url().empty() || Url() != done.Key) {
            done.DecRef();
            return;
        }
        auto texture = done.ResultAs<Texture2D>();
        if (_texture && texture && _texture->NativeTexture() == texture && Texture() == _texture) {
            done.DecRef(); // already shown: the texture holds its reference
            return;
        }
        if (!texture) {
            done.DecRef(); // nothing to hold it for
            OnExternalLoadFailed();
            return;
        }
        if (_texture && !_texture->IsDisposed()) {
            _texture->Reload(texture);
        } else {
            _texture = std::make_shared<UITexture>(texture, DestroyMethod::None);
            _texture->onRelease = [this, life](UITexture &released) {
                if (!life.expired() && *life.lock()) FreeExternal(released);
            };
        }
        _texture->assetKey = Url();
        OnExternalLoadSuccess(_texture);
    });
}

void ExternalTextureLoader::FreeExternal(UITexture &texture) {
    // The key also marks that a reference is held: clearing it below makes a second call do
    // nothing.
    if (texture.assetKey.empty()) return;
    AssetManager::Release<Texture2D>(texture.assetKey, false);
    texture.assetKey.clear();
}

void ExternalTextureLoader::Dispose() {
    UILoader::Dispose();
    if (_texture) {
        // Moved out first, so _texture is already null while the texture's Dispose runs.
        auto texture = std::move(_texture);
        texture->Dispose();
    }
}

} // namespace zemra
