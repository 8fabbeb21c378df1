// Records of run-time data: IData is what the game's records offer (id, serialize, deserialize,
// reset); Data implements it with empty hooks and links records into singly linked chains. A chain
// does not own its records. Linking a null record, or one that would close a loop, throws
// ZemraException. Main thread only.
#pragma once

#include <any>
#include <cstdint>

namespace zemra {

class IData {
public:
    virtual ~IData() = default;
    virtual int32_t Id() const = 0;
    virtual std::any Serialize() = 0;
    virtual void Deserialize(const std::any &data) = 0;
    virtual void Reset() = 0;
};

class Data : public IData {
public:
    int32_t Id() const override { return _id; }
    void SetId(int32_t id) { _id = id; }
    std::any Serialize() override { return {}; }
    void Deserialize(const std::any &) override {}
    void Reset() override {}

    // Appends `otherData` (with whatever follows it) after the last record of this chain.
    void Link(Data *otherData);
    // Takes `otherData` out of this chain; nothing happens when it is not in it.
    void Unlink(Data *otherData);
    Data *Next() const { return _next; }

protected:
    virtual void OnLink(Data *rootData) { (void)rootData; }
    virtual void OnUnlink(Data *rootData) { (void)rootData; }

private:
    int32_t _id = 0;
    Data *_next = nullptr;
};

} // namespace zemra
