/*
 * Resolves an address to a texture and remembers where the texture came from. SetUrl clears the
 * old state, then either looks up a package resource at once or marks a load as pending and calls
 * LoadExternal. Clear hands only external textures to FreeExternal; package textures are shared,
 * so it just drops the reference.
 */
#include "zemra/platform/toolkit/ui_loader.h"

#include "zemra/platform/toolkit/ui_package.h"

namespace zemra {

void UILoader::SetUrl(std::string url) {
    // After a failure the same address passes this check, so setting it again retries.
    if (url == _url && (_texture || _loading)) return;
    Clear();
    _url = std::move(url);
    if (_url.empty() || IsDisposed()) return;
    static constexpr std::string_view scheme = "ui://";
    if (_url.compare(0, scheme.size(), scheme) == 0) {
        std::string rest = _url.substr(scheme.size());
        size_t slash = rest.find('/');
        UIPackage *package = slash == std::string::npos ? nullptr : UIPackage::GetByName(rest.substr(0, slash));
        _texture = package ? package->GetTexture(rest.substr(slash + 1)) : nullptr;
        _failed = !_texture;
        return;
    }
    // Set before the call, because an answer given inside LoadExternal is dropped when no load is
    // pending.
    _loading = true;
    LoadExternal();
}

void UILoader::LoadExternal() { OnExternalLoadFailed(); }

void UILoader::FreeExternal(UITexture &texture) { texture.Dispose(); }

void UILoader::OnExternalLoadSuccess(std::shared_ptr<UITexture> texture) {
    if (!texture) {
        OnExternalLoadFailed();
        return;
    }
    if (!_loading || IsDisposed()) {
        FreeExternal(*texture);
        return;
    }
    _loading = false;
    _failed = false;
    _external = true;
    _texture = std::move(texture);
    if (Width() == 0 && Height() == 0)
        SetSize(static_cast<float>(_texture->Width()), static_cast<float>(_texture->Height()), true);
}

void UILoader::OnExternalLoadFailed() {
    if (!_loading) return;
    _loading = false;
    _failed = true;
}

void UILoader::Clear() {
    // The state is emptied before FreeExternal runs, so an override finds the loader already
    // cleared.
    auto texture = std::move(_texture);
    _texture.reset();
    bool external = _external;
    _external = _loading = _failed = false;
    if (texture && external) FreeExternal(*texture);
}

void UILoader::Dispose() {
    if (IsDisposed()) return;
    Clear();
    UIObject::Dispose();
}

} // namespace zemra
