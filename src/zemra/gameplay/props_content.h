// A pooled, reference-counted bundle of (id, count) entries describing a quantity of props (a
// reward, a price), about one owner prop, with a compact integer form:
//   [owner id, count, id, count, id, count, ...]
// Create() hands out an empty content holding one reference; the last Release() empties it and
// returns it to the pool. Misuse (a release without a reference, a damaged integer form) throws
// ZemraException and changes nothing. Main thread only; the pool is reset between tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zemra {

class PropsItem;

struct PropsInfo {
    int32_t Id = 0;
    int32_t Count = 0;

    bool operator==(const PropsInfo &) const = default;
};

class PropsContent : public std::enable_shared_from_this<PropsContent> {
public:
    virtual ~PropsContent() = default;

    static std::shared_ptr<PropsContent> Create();

    int32_t Count = 0;
    std::shared_ptr<PropsItem> Owner;
    std::vector<PropsInfo> Contents;

    void AddContent(int32_t id, int32_t count) { Contents.push_back({id, count}); }
    void Retain() { ++_ref; }
    void Release();
    // None without an owner; entries whose id is in `ignoreIds` are left out.
    std::optional<std::vector<int32_t>> Serialize(std::span<const int32_t> ignoreIds = {});
    // Adds to what is there. An empty list changes nothing; a list of odd length, or one naming an
    // unknown owner, throws before anything is changed.
    PropsContent &Deserialize(std::span<const int32_t> data);
    std::string ToString() const;

    int32_t RefCount() const { return _ref; }

protected:
    // Subclasses extend the integer form here.
    virtual void OnSerialize(std::vector<int32_t> &data) { (void)data; }
    virtual void OnDeserialize(std::span<const int32_t> data) { (void)data; }

private:
    int32_t _ref = 0;
};

} // namespace zemra
