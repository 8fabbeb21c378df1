// The sample game's content as the build assembled it (<build>/sample-game/content), built into
// bundles by the groups of its project file, served from a loopback server, with the catalog paths
// pointed at it: what the sample game's tests and benchmark boot its "Launch" scene from.
#pragma once

#include "support/catalog_content.h"
#include "support/loopback_server.h"

namespace zemra::test {

class SampleGameContent : public CatalogContent {
public:
    SampleGameContent();

    LoopbackServer server;
};

} // namespace zemra::test
