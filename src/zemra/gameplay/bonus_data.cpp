/*
 * Ids come from one counter that is incremented before use; after its registered reset function
 * has run, numbering repeats, so a record kept across a reset can share its id with a new one.
 */
#include "zemra/gameplay/bonus_data.h"

#include "zemra/base/reset_registry.h"

namespace zemra {

namespace {

int32_t &NextBonusId() {
    static int32_t nextId = 0;
    static const bool registered = ResetRegistry::Register("BonusData._nextId", [] { nextId = 0; });
    (void)registered;
    return nextId;
}

} // namespace

BonusData::BonusData(float value, float multiplier, bool final)
    : Id(++NextBonusId()), Value(value), Multiplier(multiplier), Final(final) {}

void BonusData::GenNewId() { Id = ++NextBonusId(); }

} // namespace zemra
