// The update list of a hot-update version ("updateList.json"): every file of the version with its
// path relative to the version folder and the lowercase hex MD5 it must have (which may be absent).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zemra {

struct HotUpdateFileInfo {
    std::string fileName;
    std::optional<std::string> hash;
    // The file's size in bytes when the list gives it (an extra key that other readers ignore).
    std::optional<int64_t> size = std::nullopt;

    // Both fields equal, compared ordinally (an absent hash equals only an absent hash).
    bool Equals(const HotUpdateFileInfo *other) const;
};

struct HotUpdateList {
    std::vector<HotUpdateFileInfo> list;

    // False for a missing other or different counts; otherwise sorts both lists in place by
    // fileName (ordinal) and compares them pairwise.
    bool Equals(HotUpdateList *other);
};

} // namespace zemra
