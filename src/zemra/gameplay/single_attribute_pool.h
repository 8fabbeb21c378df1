// The pool of attributes that AttributeContainer takes from and recycles into: one lazily created
// singleton whose factory makes attributes with their default constructor, in blocks, so that
// attributes lie side by side and a pass over many of them reads memory in order (a block is freed
// with its last attribute). Recycling an attribute twice throws ZemraException. Main thread only;
// reset between tests.
#pragma once

#include "zemra/core/singleton.h"
#include "zemra/gameplay/single_attribute.h"
#include "zemra/runtime/object_factory.h"
#include "zemra/runtime/pool_base.h"

namespace zemra {

class SingleAttributePool : public PoolBase<SingleAttribute>, public Singleton<SingleAttributePool> {
public:
    void OnSingletonInit() override { Factory = std::make_unique<BlockFactory>(); }

private:
    class BlockFactory final : public IObjectFactory<SingleAttribute> {
    public:
        std::shared_ptr<SingleAttribute> Create() override {
            if (!_block || _used == kBlockSize) {
                _block = std::make_shared<Block>();
                _used = 0;
            }
            return std::shared_ptr<SingleAttribute>(_block, &_block->items[_used++]);
        }

    private:
        static constexpr size_t kBlockSize = 256;
        struct Block {
            SingleAttribute items[kBlockSize];
        };
        std::shared_ptr<Block> _block;
        size_t _used = 0;
    };
};

} // namespace zemra
