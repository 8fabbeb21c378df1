// Drives every read of BufferReader over arbitrary bytes. The first byte picks the byte order and
// a program of reads (one opcode byte each, taken from the end of the input) runs over the rest.
// Out-of-range reads must throw ZemraException and leave the position as it was; strings must
// come back as well-formed UTF-8.
#include "zemra/core/zemra_exception.h"
#include "zemra/data/buffer_reader.h"
#include "zemra/platform/formats/utf8.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace zemra;

namespace {

// Aborts when a rule is broken, which the fuzzer records as a crash; unlike assert, it still works
// when NDEBUG is defined. The entry point splits the input into data and opcodes, then hands the
// opcodes one by one to RunOne, which makes one call on the shared reader. After each call the
// entry point checks the position, while string contents are checked inside RunOne. A
// ZemraException is an accepted outcome, but any other exception escapes and is reported.
void Check(bool condition) {
    if (!condition) std::abort();
}

template <typename T> void ReadArrays(BufferReader &reader, bool twoLevels) {
    if (twoLevels) {
        std::vector<std::vector<T>> values;
        reader.ReadArray2(values);
    } else {
        std::vector<T> values;
        reader.ReadArray1(values);
    }
}

// The remainder op % 40 picks the read, and the rest of the byte serves as its argument where one
// is needed. For example, 95 selects case 15 with 95 / 40 = 2 as the type.
void RunOne(BufferReader &reader, uint8_t op) {
    switch (op % 40) {
    case 0:
        reader.ReadBool();
        break;
    case 1:
        reader.ReadUByte();
        break;
    case 2:
        reader.ReadSByte();
        break;
    case 3:
        reader.ReadChar();
        break;
    case 4:
        reader.ReadInt16();
        break;
    case 5:
        reader.ReadUInt16();
        break;
    case 6:
        reader.ReadInt32();
        break;
    case 7:
        reader.ReadUInt32();
        break;
    case 8:
        reader.ReadInt64();
        break;
    case 9:
        reader.ReadUInt64();
        break;
    case 10:
        reader.ReadFloat();
        break;
    case 11:
        reader.ReadDouble();
        break;
    case 12:
        reader.ReadType();
        break;
    case 13:
        Check(Utf8::IsValid(reader.ReadString()));
        break;
    case 14:
        reader.ReadBytes();
        break;
    case 15:
        // The quotient runs from 0 to 6 here, and from 0 to 5 in the next case, because 256 would
        // be needed for a seventh value there.
        reader.ReadUIntByType(static_cast<ValueType>(op / 40));
        break;
    case 16:
        reader.ReadIntByType(static_cast<ValueType>(op / 40));
        break;
    case 17:
        // The signed cast gives moves in both directions: opcode 57 skips 57 forward, 217 skips 39
        // back.
        reader.Skip(static_cast<int8_t>(op));
        break;
    case 18:
        reader.SetPos(reader.Pos() + static_cast<int8_t>(op));
        break;
    case 19:
        reader.IsEnd();
        break;
    case 20:
        // Bit 64 chooses the nesting, and both forms are reachable for cases 20 to 31: opcode 20
        // reads one level, opcode 100 two.
        ReadArrays<bool>(reader, op & 64);
        break;
    case 21:
        ReadArrays<uint8_t>(reader, op & 64);
        break;
    case 22:
        ReadArrays<int8_t>(reader, op & 64);
        break;
    case 23:
        ReadArrays<char16_t>(reader, op & 64);
        break;
    case 24:
        ReadArrays<int16_t>(reader, op & 64);
        break;
    case 25:
        ReadArrays<uint16_t>(reader, op & 64);
        break;
    case 26:
        ReadArrays<int32_t>(reader, op & 64);
        break;
    case 27:
        ReadArrays<uint32_t>(reader, op & 64);
        break;
    case 28:
        ReadArrays<int64_t>(reader, op & 64);
        break;
    case 29:
        ReadArrays<uint64_t>(reader, op & 64);
        break;
    case 30:
        ReadArrays<float>(reader, op & 64);
        break;
    case 31:
        ReadArrays<double>(reader, op & 64);
        break;
    case 32: {
        std::vector<std::vector<std::string>> values;
        reader.ReadArray2(values);
        for (const auto &row : values)
            for (const auto &s : row) Check(Utf8::IsValid(s));
        break;
    }
    case 33:
        ReadArrays<std::string>(reader, false);
        break;
    // Remainders 34 to 39 all land here.
    default: {
        std::vector<uint8_t> bytes;
        reader.ReadValue(bytes);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    bool littleEndian = data[0] & 1;
    // Capped so that the program cannot overlap the two header bytes. With size 10 and data[1] =
    // 3, the reader gets bytes 2 to 6 and the program is bytes 7 to 9; with data[1] = 200, all 8
    // bytes are program and the reader is empty.
    size_t programLength = std::min<size_t>(data[1], size - 2);
    const uint8_t *program = data + size - programLength;
    BufferReader reader(std::span(data + 2, size - 2 - programLength), littleEndian);
    for (size_t i = 0; i < programLength; ++i) {
        int32_t before = reader.Pos();
        try {
            RunOne(reader, program[i]);
            uint8_t op = program[i] % 40;
            // SetPos is exempt as its target may lie outside the data: at position 5, opcode 218
            // asks for 5 - 38 = -33. IsEnd is exempt too.
            if (op != 18 && op != 19) Check(reader.Pos() >= 0 && reader.Pos() <= reader.Length());
        } catch (const ZemraException &) {
            // Fixed-size reads fail without moving; strings and bytes may have consumed their length.
            uint8_t op = program[i] % 40;
            // Covers the fixed-size reads and Skip. The loop then continues with the next opcode
            // on the same reader, so reads after a failure are exercised as well.
            if (op <= 12 || op == 17) Check(reader.Pos() == before);
        }
    }
    return 0;
}
