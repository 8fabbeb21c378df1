// Shared logic of the bit-field value types on a 64-bit value: test and set one bit, and enumerate
// the positions of the set bits in ascending order. Positions outside 0..63 read as unset and are
// ignored on write. No state; any thread.
#pragma once

#include <cstdint>
#include <iterator>

namespace zemra {

// Enumerates set-bit positions once, lowest first; it cannot be reset (Reset throws ZemraException).
// Also a range for range-for loops.
class BitFieldEnumerator {
public:
    explicit BitFieldEnumerator(uint64_t bits) : _remaining(bits) {}

    bool MoveNext() {
        if (_remaining == 0) return false;
        _current = __builtin_ctzll(_remaining);
        _remaining &= _remaining - 1;
        return true;
    }
    int32_t Current() const { return _current; }
    [[noreturn]] void Reset();

    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = int32_t;
        using difference_type = std::ptrdiff_t;
        using pointer = const int32_t *;
        using reference = int32_t;

        iterator() = default;
        explicit iterator(uint64_t bits) : _bits(bits) {}
        int32_t operator*() const { return __builtin_ctzll(_bits); }
        iterator &operator++() {
            _bits &= _bits - 1;
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(iterator a, iterator b) { return a._bits == b._bits; }

    private:
        uint64_t _bits = 0;
    };
    iterator begin() const { return iterator(_remaining); }
    iterator end() const { return iterator(); }

private:
    uint64_t _remaining;
    int32_t _current = -1;
};

struct BitFieldHelper {
    static bool GetValue(uint64_t bits, int32_t i) { return i >= 0 && i < 64 && ((bits >> i) & 1u) != 0; }
    static void SetValue(uint64_t &bits, int32_t i, bool value) {
        if (i < 0 || i >= 64) return;
        bits &= ~(uint64_t{1} << i);
        if (value) bits |= uint64_t{1} << i;
    }
    static BitFieldEnumerator GetEnumerator(uint64_t bits) { return BitFieldEnumerator(bits); }
};

} // namespace zemra
