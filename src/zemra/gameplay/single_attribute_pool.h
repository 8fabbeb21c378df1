// The pool of attributes that AttributeContainer takes from and recycles into: one lazily created
// singleton whose factory makes attributes with their default constructor. Recycling an attribute
// twice throws ZemraException. Main thread only; reset between tests.
#pragma once

#include "zemra/core/singleton.h"
#include "zemra/gameplay/single_attribute.h"
#include "zemra/runtime/object_factory.h"
#include "zemra/runtime/pool_base.h"

namespace zemra {

class SingleAttributePool : public PoolBase<SingleAttribute>, public Singleton<SingleAttributePool> {
public:
    void OnSingletonInit() override { Factory = std::make_unique<DefaultObjectFactory<SingleAttribute>>(); }
};

} // namespace zemra
