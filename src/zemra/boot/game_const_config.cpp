/*
 * Keeps one settings object in a shared slot and answers the getters from it. Config fills the
 * slot on first use, SetConfig fills or replaces it directly, and the getters go through Required,
 * which turns a null config into an exception. The reset hook empties the slot, so the next read
 * loads again.
 */
#include "zemra/boot/game_const_config.h"

#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/resources.h"

namespace zemra {

bool GameConstConfigManager::IsStartFromMobile = false;

namespace {

// Binds members to field names during static initialisation; a new setting needs its own Field
// line here.
const auto registeredAsset = DataAssets::Register<GameConstConfig>("GameConstConfig")
                                 .Field("IsDev", &GameConstConfig::IsDev)
                                 .Field("Version", &GameConstConfig::Version)
                                 .Field("ShowLog", &GameConstConfig::ShowLog)
                                 .Field("DevHttpServerUrl", &GameConstConfig::DevHttpServerUrl)
                                 .Field("HttpServerUrl", &GameConstConfig::HttpServerUrl)
                                 .Field("DevWebSocketUrl", &GameConstConfig::DevWebSocketUrl)
                                 .Field("WebSocketUrl", &GameConstConfig::WebSocketUrl)
                                 .Field("DevCDN", &GameConstConfig::DevCDN)
                                 .Field("OnlineCDN", &GameConstConfig::OnlineCDN)
                                 .Field("isHotUpdate", &GameConstConfig::isHotUpdate)
                                 .Field("UpdateListPublicKey", &GameConstConfig::UpdateListPublicKey);

// created with a null config means that a load was tried and found nothing, which differs from not
// having tried yet.
struct Slot {
    bool created = false;
    std::shared_ptr<GameConstConfig> config;
};

// Function-local statics are built on the first call, whatever the order in which other files'
// statics start, and the reset hook is registered just once.
Slot &TheSlot() {
    static Slot slot;
    static const bool registered = ResetRegistry::Register("GameConstConfigManager", [] {
        slot = Slot{};
        GameConstConfigManager::IsStartFromMobile = false;
    });
    (void)registered;
    return slot;
}

const GameConstConfig &Required() {
    const auto *config = GameConstConfigManager::Config();
    if (!config)
        throw ZemraException(std::string("GameConstConfig: the data asset \"") + GameConstConfigManager::ResourceName +
                             "\" is missing from the package or is not a GameConstConfig");
    return *config;
}

} // namespace

const GameConstConfig *GameConstConfigManager::Config() {
    auto &slot = TheSlot();
    if (!slot.created) {
        // Set whatever the load returns, so a missing asset is not looked up again on every read,
        // only after a reset.
        slot.created = true;
        slot.config = Resources::LoadData<GameConstConfig>(ResourceName);
    }
    return slot.config.get();
}

// Marking the slot as created keeps Config from loading over these settings. A null config makes
// the getters throw. String references handed out earlier belong to the old object and die with
// its last owner.
void GameConstConfigManager::SetConfig(std::shared_ptr<GameConstConfig> config) {
    auto &slot = TheSlot();
    slot.created = true;
    slot.config = std::move(config);
}

bool GameConstConfigManager::IsDev() { return Required().IsDev; }
const std::string &GameConstConfigManager::Version() { return Required().Version; }
bool GameConstConfigManager::ShowLog() { return Required().ShowLog; }
const std::string &GameConstConfigManager::HttpServerUrl() {
    const auto &c = Required();
    // Both branches are members of the same object, so the returned reference points into the
    // config and not to a temporary.
    return c.IsDev ? c.DevHttpServerUrl : c.HttpServerUrl;
}
const std::string &GameConstConfigManager::WebSocketUrl() {
    const auto &c = Required();
    return c.IsDev ? c.DevWebSocketUrl : c.WebSocketUrl;
}
const std::string &GameConstConfigManager::Cdn() { return Required().Cdn(); }
bool GameConstConfigManager::IsHotUpdate() { return Required().isHotUpdate; }

} // namespace zemra
