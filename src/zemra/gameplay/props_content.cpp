/*
 * Hands contents out from a free list and converts them to and from a flat integer list. Create()
 * takes a content from the pool or allocates one, and the Release() that brings the count to 0
 * clears it and pushes it back. Deserialize() looks the owner up through PropsManager, so that
 * prop must be loaded before a non-empty list is read.
 */
#include "zemra/gameplay/props_content.h"

#include "zemra/base/format.h"
#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/gameplay/props_item.h"
#include "zemra/gameplay/props_manager.h"

#include <algorithm>

namespace zemra {
namespace {

std::vector<std::shared_ptr<PropsContent>> &Pool() {
    static std::vector<std::shared_ptr<PropsContent>> pool;
    static const bool registered = ResetRegistry::Register("PropsContent pool", [] { pool.clear(); });
    (void)registered;
    return pool;
}

} // namespace

std::shared_ptr<PropsContent> PropsContent::Create() {
    auto &pool = Pool();
    std::shared_ptr<PropsContent> content;
    if (pool.empty()) {
        content = std::make_shared<PropsContent>();
    } else {
        content = std::move(pool.back());
        pool.pop_back();
    }
    content->_ref = 1;
    return content;
}

// After the last release the caller must drop its pointer too: the same object waits in the pool
// and can be handed out by the next Create().
void PropsContent::Release() {
    // A content at 0 is already in the pool: releasing it again would hand it out twice.
    if (_ref <= 0) throw ZemraException("PropsContent released more often than it was retained");
    if (--_ref > 0) return;
    Owner.reset();
    Contents.clear();
    Count = 0;
    Pool().push_back(shared_from_this());
}

std::optional<std::vector<int32_t>> PropsContent::Serialize(std::span<const int32_t> ignoreIds) {
    if (!Owner) return std::nullopt;
    std::vector<int32_t> data;
    data.reserve(2 + Contents.size() * 2);
    data.push_back(Owner->Id());
    // Count is written as it stands, even when `ignoreIds` drops entries.
    data.push_back(Count);
    for (const PropsInfo &info : Contents) {
        if (std::find(ignoreIds.begin(), ignoreIds.end(), info.Id) != ignoreIds.end()) continue;
        data.push_back(info.Id);
        data.push_back(info.Count);
    }
    // Whatever a subclass appends must keep the length even, because Deserialize() rejects an odd
    // one.
    OnSerialize(data);
    return data;
}

PropsContent &PropsContent::Deserialize(std::span<const int32_t> data) {
    if (data.empty()) return *this;
    if (data.size() % 2 != 0)
        throw ZemraException(format("PropsContent: the serialised list has odd length {0} (owner id, count, then "
                                    "id and count pairs); nothing was read",
                                    data.size()));
    // The lookup throws for an unknown owner, so it has to come before the first change. Owner and
    // Count are replaced, while the entries below are appended to those already present.
    Owner = PropsManager::GetProps(data[0]);
    Count = data[1];
    for (size_t i = 2; i < data.size(); i += 2) AddContent(data[i], data[i + 1]);
    OnDeserialize(data);
    return *this;
}

std::string PropsContent::ToString() const {
    std::string text = format("count: {0}, contents: ", Count);
    for (const PropsInfo &info : Contents) text += format("(id: {0}, count: {1}), ", info.Id, info.Count);
    return text;
}

// For prop 7 and a count of 3 the content serialises to [7, 3, 7, 3]: owner and count, then the
// single entry.
std::shared_ptr<PropsContent> PropsItem::GetContent(int32_t count) {
    auto content = PropsContent::Create();
    content->Owner = shared_from_this();
    content->Count = count;
    content->AddContent(Id(), count);
    return content;
}

} // namespace zemra
