// The binary encoding and big numbers on their hot paths.
// - BufferRead / BufferWrite: 1M mixed values (int32, float, double, short UTF-8 string, in turn)
//   through BufferReader / BufferWriter, against hand-written memcpy + bswap loops over the same
//   bytes (the baselines build the same std::string values and grow their buffer the same way).
// - BigNumberAdd / Multiply / Compare / Format: 1M operations each; items/s gives ns per op. The
//   Format baseline prints f × 10^(digit mod 3) with snprintf("%.2f") and appends the suffix; the
//   arithmetic baselines do the same operation on doubles, for scale.
#include "zemra/data/big_number.h"
#include "zemra/data/big_number_helper.h"
#include "zemra/data/buffer_reader.h"
#include "zemra/data/buffer_writer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace zemra {
namespace {

// The loops run Values / 4 = 250,000 rounds of four values, so a multiple of 4 keeps the item
// count exact. The written ints reach 249,999 * 7919 = 1,979,742,081, just inside an int; raising
// this constant past about 1.08 million would overflow that product.
constexpr int Values = 1'000'000; // a quarter of each kind

// Built on the first call and kept for the whole process. The 64 strings run from "item_0" to
// "item_2331", 6 to 9 bytes long; the count is a power of two so that callers can cycle through
// them with i & 63.
const std::vector<std::string> &Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (int i = 0; i < 64; ++i) list.push_back("item_" + std::to_string(i * 37));
        return list;
    }();
    return names;
}

// The input of both read benchmarks. The order int32, float, double, string is a contract with
// their loops, which carry no type tags to check against: changing it here means changing both of
// them.
const std::vector<uint8_t> &Encoded() {
    static const std::vector<uint8_t> bytes = [] {
        BufferWriter writer;
        for (int i = 0; i < Values / 4; ++i) {
            writer.WriteInt32(i * 7919);
            writer.WriteFloat(static_cast<float>(i) * 0.5f);
            writer.WriteDouble(static_cast<double>(i) * 0.25);
            writer.WriteString(Names()[i & 63]);
        }
        return writer.GetBytes();
    }();
    return bytes;
}

void BM_BufferRead(benchmark::State &state) {
    // Fetched before the timed loop, so that the one-time encoding is not measured.
    const auto &bytes = Encoded();
    for (auto _ : state) {
        BufferReader reader(bytes);
        int64_t sum = 0;
        double real = 0;
        for (int i = 0; i < Values / 4; ++i) {
            sum += reader.ReadInt32();
            real += reader.ReadFloat();
            real += reader.ReadDouble();
            std::string text = reader.ReadString();
            sum += static_cast<int64_t>(text.size());
            // Keeps the string's construction in the measured work; otherwise only its length
            // would be needed.
            benchmark::DoNotOptimize(text);
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(real);
    }
    state.SetItemsProcessed(state.iterations() * Values);
}
BENCHMARK(BM_BufferRead)->Unit(benchmark::kMillisecond);

void BM_BufferRead_Baseline(benchmark::State &state) {
    const auto &bytes = Encoded();
    for (auto _ : state) {
        const uint8_t *p = bytes.data();
        size_t pos = 0;
        int64_t sum = 0;
        double real = 0;
        for (int i = 0; i < Values / 4; ++i) {
            // Values are copied out with memcpy because offsets are not aligned: record 0 takes 4
            // + 4 + 8 + 2 + 6 = 24 bytes and record 1, with "item_37", takes 25, so record 2
            // starts at byte 49.
            uint32_t u32;
            std::memcpy(&u32, p + pos, 4);
            pos += 4;
            // The stored bytes are big-endian and the unconditional swap assumes a little-endian
            // host. The cast restores the sign before the value is widened into the 64-bit sum.
            sum += static_cast<int32_t>(__builtin_bswap32(u32));
            std::memcpy(&u32, p + pos, 4);
            pos += 4;
            // The swap is done on the integer bits, and only the finished pattern is copied into a
            // float.
            u32 = __builtin_bswap32(u32);
            float f;
            std::memcpy(&f, &u32, 4);
            real += f;
            uint64_t u64;
            std::memcpy(&u64, p + pos, 8);
            pos += 8;
            u64 = __builtin_bswap64(u64);
            double d;
            std::memcpy(&d, &u64, 8);
            real += d;
            uint16_t u16;
            std::memcpy(&u16, p + pos, 2);
            pos += 2;
            // Strings carry a two-byte length in front, counted in bytes. The position stays
            // inside the buffer because Encoded wrote exactly Values / 4 records in this order.
            size_t length = __builtin_bswap16(u16);
            std::string text(reinterpret_cast<const char *>(p + pos), length);
            pos += length;
            sum += static_cast<int64_t>(text.size());
            benchmark::DoNotOptimize(text);
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(real);
    }
    state.SetItemsProcessed(state.iterations() * Values);
}
BENCHMARK(BM_BufferRead_Baseline)->Unit(benchmark::kMillisecond);

void BM_BufferWrite(benchmark::State &state) {
    const auto &names = Names();
    for (auto _ : state) {
        // A new writer per iteration puts the growth of its buffer into the measured time, as the
        // baseline does with HandBuffer.
        BufferWriter writer;
        for (int i = 0; i < Values / 4; ++i) {
            writer.WriteInt32(i * 7919);
            writer.WriteFloat(static_cast<float>(i) * 0.5f);
            writer.WriteDouble(static_cast<double>(i) * 0.25);
            writer.WriteString(names[i & 63]);
        }
        benchmark::DoNotOptimize(writer.Bytes().data());
    }
    state.SetItemsProcessed(state.iterations() * Values);
}
BENCHMARK(BM_BufferWrite)->Unit(benchmark::kMillisecond);

// A growing byte buffer written by hand: doubling from 64 bytes, as the writer does.
class HandBuffer {
public:
    // Hands out the next n bytes and moves the write position past them. The pointer holds only
    // until the next Reserve, since growing may move the storage, so callers fill it at once.
    uint8_t *Reserve(size_t n) {
        if (_pos + n > _bytes.size()) {
            // The vector's size serves as the capacity and _pos as the length in use. After two
            // records (49 bytes) the third needs 53, 57, then 65 bytes, so its double triggers the
            // step from 64 to 128. Doubling needs a nonzero start, which the initial 64 bytes
            // give.
            size_t capacity = _bytes.size();
            while (capacity < _pos + n) capacity *= 2;
            _bytes.resize(capacity);
        }
        uint8_t *at = _bytes.data() + _pos;
        _pos += n;
        return at;
    }
    const uint8_t *Data() const { return _bytes.data(); }

private:
    std::vector<uint8_t> _bytes = std::vector<uint8_t>(64);
    size_t _pos = 0;
};

void BM_BufferWrite_Baseline(benchmark::State &state) {
    const auto &names = Names();
    for (auto _ : state) {
        HandBuffer out;
        for (int i = 0; i < Values / 4; ++i) {
            uint32_t u32 = __builtin_bswap32(static_cast<uint32_t>(i * 7919));
            std::memcpy(out.Reserve(4), &u32, 4);
            float f = static_cast<float>(i) * 0.5f;
            // The float's bits go through an integer, where they can be swapped without being
            // treated as a number.
            std::memcpy(&u32, &f, 4);
            u32 = __builtin_bswap32(u32);
            std::memcpy(out.Reserve(4), &u32, 4);
            double d = static_cast<double>(i) * 0.25;
            uint64_t u64;
            std::memcpy(&u64, &d, 8);
            u64 = __builtin_bswap64(u64);
            std::memcpy(out.Reserve(8), &u64, 8);
            const std::string &name = names[i & 63];
            // The prefix holds at most 65,535; the names here have 9 bytes or fewer, so the
            // narrowing loses nothing.
            uint16_t u16 = __builtin_bswap16(static_cast<uint16_t>(name.size()));
            std::memcpy(out.Reserve(2), &u16, 2);
            std::memcpy(out.Reserve(name.size()), name.data(), name.size());
        }
        // Exposes the buffer to the optimizer as used, so the writes into it cannot be dropped.
        benchmark::DoNotOptimize(out.Data());
    }
    state.SetItemsProcessed(state.iterations() * Values);
}
BENCHMARK(BM_BufferWrite_Baseline)->Unit(benchmark::kMillisecond);

constexpr int Numbers = 1'000'000;

// The first argument runs from 1.0 to 9.999 and the second from -3 to 66: i = 0 gives (1.0, -3), i
// = 1 gives (1.001, 10). As 13 and 70 share no factor, 70 entries in a row cover every second
// argument once.
const std::vector<BigNumber> &BigNumbers() {
    static const std::vector<BigNumber> numbers = [] {
        std::vector<BigNumber> list;
        list.reserve(Numbers);
        for (int i = 0; i < Numbers; ++i)
            list.emplace_back(1.0f + static_cast<float>(i % 9000) / 1000.0f, (i * 13) % 70 - 3);
        return list;
    }();
    return numbers;
}

// The same numbers as doubles, in the same order, so both variants work on matching pairs. The
// remainder bounds the power below 10^300, within a double's range; digits such as 66 or -3 pass
// unchanged, as % keeps the sign in C++.
const std::vector<double> &Doubles() {
    static const std::vector<double> values = [] {
        std::vector<double> list;
        for (const auto &bn : BigNumbers()) list.push_back(bn.f() * std::pow(10.0, bn.digit() % 300));
        return list;
    }();
    return values;
}

void BM_BigNumberAdd(benchmark::State &state) {
    const auto &numbers = BigNumbers();
    for (auto _ : state) {
        BigNumber sum;
        // Works on neighbours, whose second constructor arguments rise by 13 or, at the wrap, fall
        // by 57; operands of equal magnitude therefore do not occur.
        for (int i = 1; i < Numbers; ++i) sum = numbers[i - 1] + numbers[i];
        benchmark::DoNotOptimize(sum);
    }
    // A million numbers form 999,999 neighbouring pairs, hence the minus one.
    state.SetItemsProcessed(state.iterations() * (Numbers - 1));
}
BENCHMARK(BM_BigNumberAdd)->Unit(benchmark::kMillisecond);

void BM_BigNumberAdd_Baseline(benchmark::State &state) {
    const auto &values = Doubles();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 1; i < Numbers; ++i) {
            sum = values[i - 1] + values[i];
            // Inside the loop on purpose: each sum overwrites the one before, so with a single use
            // at the end the compiler could skip all but the last addition.
            benchmark::DoNotOptimize(sum);
        }
    }
    state.SetItemsProcessed(state.iterations() * (Numbers - 1));
}
BENCHMARK(BM_BigNumberAdd_Baseline)->Unit(benchmark::kMillisecond);

void BM_BigNumberMultiply(benchmark::State &state) {
    const auto &numbers = BigNumbers();
    for (auto _ : state) {
        BigNumber product;
        for (int i = 1; i < Numbers; ++i) product = numbers[i - 1] * numbers[i];
        benchmark::DoNotOptimize(product);
    }
    state.SetItemsProcessed(state.iterations() * (Numbers - 1));
}
BENCHMARK(BM_BigNumberMultiply)->Unit(benchmark::kMillisecond);

void BM_BigNumberMultiply_Baseline(benchmark::State &state) {
    const auto &values = Doubles();
    for (auto _ : state) {
        double product = 0;
        for (int i = 1; i < Numbers; ++i) {
            // Both factors stay below 10^67, so the product stays below 10^134 and does not become
            // infinity.
            product = values[i - 1] * values[i];
            benchmark::DoNotOptimize(product);
        }
    }
    state.SetItemsProcessed(state.iterations() * (Numbers - 1));
}
BENCHMARK(BM_BigNumberMultiply_Baseline)->Unit(benchmark::kMillisecond);

void BM_BigNumberCompare(benchmark::State &state) {
    const auto &numbers = BigNumbers();
    for (auto _ : state) {
        int greater = 0;
        // The comparison counts as 0 or 1. The operands' order flips at the wraps: entries 5 and 6
        // are built with 62 and 5, so that pair counts, while -3 and 10 at the start do not. That
        // is 13 of every 70 pairs.
        for (int i = 1; i < Numbers; ++i) greater += numbers[i - 1] > numbers[i];
        benchmark::DoNotOptimize(greater);
    }
    state.SetItemsProcessed(state.iterations() * (Numbers - 1));
}
BENCHMARK(BM_BigNumberCompare)->Unit(benchmark::kMillisecond);

void BM_BigNumberCompare_Baseline(benchmark::State &state) {
    const auto &values = Doubles();
    for (auto _ : state) {
        int greater = 0;
        // The count depends on every comparison, so one DoNotOptimize after the loop is enough
        // here, unlike in the add and multiply baselines.
        for (int i = 1; i < Numbers; ++i) greater += values[i - 1] > values[i];
        benchmark::DoNotOptimize(greater);
    }
    state.SetItemsProcessed(state.iterations() * (Numbers - 1));
}
BENCHMARK(BM_BigNumberCompare_Baseline)->Unit(benchmark::kMillisecond);

void BM_BigNumberFormat(benchmark::State &state) {
    const auto &numbers = BigNumbers();
    for (auto _ : state) {
        size_t length = 0;
        // Adding up the lengths gives every formatted string a use.
        for (const auto &bn : numbers) length += BigNumberHelper::ToStringD3(bn).size();
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * Numbers);
}
BENCHMARK(BM_BigNumberFormat)->Unit(benchmark::kMillisecond);

void BM_BigNumberFormat_Baseline(benchmark::State &state) {
    const auto &numbers = BigNumbers();
    const auto &suffixes = BigNumberHelper::PrefixArray();
    // Indexed by digit mod 3, leaving one to three digits before the decimal point.
    static const float scale[] = {1, 10, 100};
    for (auto _ : state) {
        size_t length = 0;
        for (const auto &bn : numbers) {
            // Negative digits count as 0, so such a number prints its f unscaled. Without this, -1
            // % 3 would give the index -1 into scale.
            int digit = bn.digit() < 0 ? 0 : bn.digit();
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(bn.f() * scale[digit % 3]));
            std::string text = buffer;
            // For f = 1.001 and digit 10 the text is "10.01" (10 % 3 = 1, so times 10) followed by
            // suffix 10 / 3 = 3. The remainder wraps the index when the table is shorter, which
            // requires a table that is not empty.
            text += suffixes[static_cast<size_t>(digit / 3) % suffixes.size()];
            length += text.size();
        }
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * Numbers);
}
BENCHMARK(BM_BigNumberFormat_Baseline)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zemra
