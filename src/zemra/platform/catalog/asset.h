// The base of every loaded asset (text, texture, audio clip, template, ...) and the context its
// kind's decoder receives. Assets are immutable after decoding and shared (std::shared_ptr) by
// every handle that loaded them; they live as long as the last holder. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zemra {

class Asset {
public:
    virtual ~Asset() = default;
    // The asset's name inside its bundle, e.g. "Main_fui.bytes".
    const std::string &Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

private:
    std::string _name;
};

// A reference from one asset to another by catalog key, resolved by whoever instantiates it.
struct AssetReference {
    std::string key;
    std::string kind; // asset kind name, empty for any
    friend bool operator==(const AssetReference &, const AssetReference &) = default;
};

// What a decoder gets: the asset's bytes and a way to decode another asset of the same bundle
// (a sprite's texture). Decoders return null and set the error text on bad bytes.
struct AssetDecodeContext {
    std::string name;
    std::string_view bytes;
    std::function<std::shared_ptr<Asset>(const std::string &name, std::string *error)> sibling;
    // When set, the bytes' owner: a decoder that keeps the bytes whole may move them out.
    std::string *ownedBytes = nullptr;
};

} // namespace zemra
