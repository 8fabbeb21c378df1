// One bonus to an attribute: a flat amount and a fraction (0.1 is +10 %), in the base or the final
// layer. Each bonus made with the constructor, or given GenNewId(), takes the next number of a
// process-wide counter (the first is 1), so the same record can be given to several attributes
// and a copy with a new id is a distinct bonus. A value record; main thread only.
#pragma once

#include <cstdint>

namespace zemra {

struct BonusData {
    BonusData() = default;
    BonusData(float value, float multiplier, bool final);

    // Gives this record the next id.
    void GenNewId();

    int32_t Id = 0;
    float Value = 0;
    float Multiplier = 0;
    bool Final = false;
};

} // namespace zemra
