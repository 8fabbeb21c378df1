/*
 * Decides whether two update lists describe the same files with the same hashes, whatever order
 * their entries arrived in.
 */
#include "zemra/boot/hot_update_list.h"

#include <algorithm>

namespace zemra {

bool HotUpdateFileInfo::Equals(const HotUpdateFileInfo *other) const {
    // size takes no part: entries that differ in nothing else are equal.
    return other && fileName == other->fileName && hash == other->hash;
}

bool HotUpdateList::Equals(HotUpdateList *other) {
    if (!other || list.size() != other->list.size()) return false;
    auto byName = [](const HotUpdateFileInfo &a, const HotUpdateFileInfo &b) { return a.fileName < b.fileName; };
    std::sort(list.begin(), list.end(), byName);
    std::sort(other->list.begin(), other->list.end(), byName);
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i].Equals(&other->list[i])) return false;
    return true;
}

} // namespace zemra
