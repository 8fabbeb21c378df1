// Fonts (".ttf", ".otf"): the TrueType/OpenType bytes, kept whole for the toolkit's text layer, and
// the family name read from the font's "name" table at load (Windows Unicode records first, then
// Macintosh Roman). A file that is not an sfnt font or has no family name is a decode error.
#pragma once

#include "zemra/platform/catalog/asset.h"

namespace zemra {

class Font : public Asset {
public:
    Font(std::string familyName, std::string bytes) : _family(std::move(familyName)), _bytes(std::move(bytes)) {}
    const std::string &FamilyName() const { return _family; }
    const std::string &Bytes() const { return _bytes; }

    static std::shared_ptr<Asset> Decode(const AssetDecodeContext &ctx, std::string *error);

private:
    std::string _family, _bytes;
};

} // namespace zemra
