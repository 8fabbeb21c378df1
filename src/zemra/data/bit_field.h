// Bit-set value types of four widths (BitField8, BitField16, BitField, BitField64) that enumerate
// as the positions of their set bits, ascending. A position outside the type's width reads as
// unset and is ignored on write; masks wider than the type lose their high bits. Value types.
#pragma once

#include "zemra/data/bit_field_helper.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace zemra {

template <typename U> class BitFieldOf {
    static_assert(std::is_unsigned_v<U>);
    static constexpr int32_t Width = sizeof(U) * 8;

public:
    constexpr BitFieldOf() = default;
    constexpr explicit BitFieldOf(U bits) : _bits(bits) {}

    U Bits() const { return _bits; }
    uint64_t Bits64() const { return _bits; }

    void Add(int32_t i) { (*this)[i] = true; }
    void AddBits(uint64_t valueBits) { _bits = static_cast<U>(_bits | valueBits); }
    void Clear() { _bits = 0; }

    bool operator[](int32_t i) const { return i < Width && BitFieldHelper::GetValue(_bits, i); }

    // The writable bit of `field[i] = value`.
    class BitReference {
    public:
        BitReference &operator=(bool value) {
            if (_i >= Width) return *this;
            uint64_t bits = _field->_bits;
            BitFieldHelper::SetValue(bits, _i, value);
            _field->_bits = static_cast<U>(bits);
            return *this;
        }
        operator bool() const { return std::as_const(*_field)[_i]; }

    private:
        friend class BitFieldOf;
        BitReference(BitFieldOf *field, int32_t i) : _field(field), _i(i) {}
        BitFieldOf *_field;
        int32_t _i;
    };
    BitReference operator[](int32_t i) { return BitReference(this, i); }

    BitFieldEnumerator GetEnumerator() const { return BitFieldHelper::GetEnumerator(Bits64()); }
    BitFieldEnumerator::iterator begin() const { return BitFieldEnumerator::iterator(Bits64()); }
    BitFieldEnumerator::iterator end() const { return {}; }

    friend bool operator==(BitFieldOf a, BitFieldOf b) { return a._bits == b._bits; }

private:
    U _bits = 0;
};

using BitField8 = BitFieldOf<uint8_t>;
using BitField16 = BitFieldOf<uint16_t>;
using BitField = BitFieldOf<uint32_t>;
using BitField64 = BitFieldOf<uint64_t>;

} // namespace zemra
