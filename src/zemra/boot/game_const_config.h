// The build settings shipped in the package as the data asset "GameConstConfig": server and CDN
// addresses (development or production variants chosen by IsDev) and whether the hot update runs.
// GameConstConfigManager is the read-only access point: the first read loads a private copy of
// the asset; without the asset every read throws ZemraException naming it (it is a required part
// of the build). Main thread only.
#pragma once

#include "zemra/platform/engine/data_asset.h"

#include <memory>
#include <string>

namespace zemra {

struct GameConstConfig : DataAsset {
    bool IsDev = false;
    std::string Version = "1.0.0";
    bool ShowLog = true;
    std::string DevHttpServerUrl = "http://127.0.0.1:8080";
    std::string HttpServerUrl = "https://game.zemra.example";
    std::string DevWebSocketUrl = "ws://127.0.0.1:8080/websocket";
    std::string WebSocketUrl = "wss://game.zemra.example/websocket";
    std::string DevCDN = "http://127.0.0.1:8000/";
    std::string OnlineCDN = "https://cdn.zemra.example/";
    bool isHotUpdate = false;
    // Base64 Ed25519 public key that checks signed update lists; empty: lists are not checked.
    std::string UpdateListPublicKey;

    const std::string &Cdn() const { return IsDev ? DevCDN : OnlineCDN; }
};

class GameConstConfigManager {
public:
    static constexpr const char *ResourceName = "GameConstConfig";

    static bool IsDev();
    static const std::string &Version();
    static bool ShowLog();
    static const std::string &HttpServerUrl();
    static const std::string &WebSocketUrl();
    static const std::string &Cdn();
    static bool IsHotUpdate();

    static bool IsStartFromMobile; // false; not read by the boot

    // The loaded copy, loading it on first use; null when the asset is missing or of another class.
    static const GameConstConfig *Config();
    // Uses these settings instead of the package's asset (hosts and tools that run without one).
    static void SetConfig(std::shared_ptr<GameConstConfig> config);
};

} // namespace zemra
