// The static settings of the hot update: the CDN base and resource version in force (copied from
// the build settings at start); FixAot, the fixed part of the patched ahead-of-time module list
// (the task layer's catalog extension, the sign-in layer and the store layer, by the file names
// the build ships them under); the key that checks signed update lists; and LocalOpenId, the
// player id remembered on the device (written by the game after sign-in), created by the boot at
// start. Main thread only; reset between tests.
#pragma once

#include "zemra/data/player_pre_save_data.h"

#include <memory>
#include <string>
#include <vector>

namespace zemra {

class HotUpdateConstConfig {
public:
    static std::string CDN;
    static std::string Version;
    static std::vector<std::string> FixAot;
    // The key that checks "updateList.json.sig" (base64 Ed25519 public key); empty: lists are
    // taken unsigned, with a warning on each start.
    static std::string UpdateListPublicKey;

    static constexpr const char *LocalOpenIdKey = "HotUpdateConstConfigLocalOpenId";
    // Null until CreateLocalOpenId().
    static std::shared_ptr<StringPlayerPreSaveData> LocalOpenId;
    // The stored preference under LocalOpenIdKey, default "" (it exists in the store afterwards).
    static StringPlayerPreSaveData &CreateLocalOpenId();
};

} // namespace zemra
