// Content for the UI package loading tests: the Shop package written by the toolkit's package
// builder (with a texture), a broken package whose description refers to an unknown item, the
// binding table written with BufferWriter, an icon texture and a font, built by the content builder
// into remote bundles served by a loopback server. AssetManager is initialized over it.
#pragma once

#include "support/catalog_content.h"
#include "support/loopback_server.h"

namespace zemra::test {

class UIContent : public CatalogContent {
public:
    UIContent();

    LoopbackServer server;
};

} // namespace zemra::test
