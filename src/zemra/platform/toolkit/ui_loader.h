// UILoader: shows the image at an address; the base class of the game's texture loaders, which
// override the external load and free. The rules are above the class. Main thread only.
#pragma once

#include "zemra/platform/toolkit/ui_object.h"
#include "zemra/platform/toolkit/ui_texture.h"

#include <memory>
#include <string>

namespace zemra {

// "ui://<package>/<resource>" takes a texture resource of an added package; any other non-empty
// address is loaded by LoadExternal, which subclasses override (the base reports a failure) and
// which answers, now or on a later frame, with OnExternalLoadSuccess(texture) or
// OnExternalLoadFailed(). A texture that came from LoadExternal goes back through FreeExternal when
// the address changes or the loader is disposed; one that arrives when no load is pending (the
// loader was disposed or cleared meanwhile) is freed at once.
class UILoader : public UIObject {
public:
    const char *Kind() const override { return "loader"; }

    const std::string &Url() const { return _url; }
    // Frees what the old address showed and loads the new one ("" shows nothing).
    void SetUrl(std::string url);
    const std::shared_ptr<UITexture> &Texture() const { return _texture; }
    // True after a failed load of the current address.
    bool LoadFailed() const { return _failed; }

    void Dispose() override;

protected:
    UILoader() = default;
    friend class UIObject;

    virtual void LoadExternal();
    virtual void FreeExternal(UITexture &texture);
    void OnExternalLoadSuccess(std::shared_ptr<UITexture> texture);
    void OnExternalLoadFailed();

private:
    void Clear();

    std::string _url;
    std::shared_ptr<UITexture> _texture;
    bool _external = false, _failed = false, _loading = false;
};

} // namespace zemra
