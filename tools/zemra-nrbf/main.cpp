// zemra-nrbf: looks inside merged code files (core.bytes) and writes them.
//   zemra-nrbf list FILE                       name<TAB>length<TAB>md5hex per entry, in stored order
//   zemra-nrbf dump FILE                       the record tree
//   zemra-nrbf pack [--library NAME] OUT NAME=PATH...
// A malformed file gives one line on stderr with the byte offset, and exit status 1.
#include "command-line/command_line.h"
#include "zemra/platform/formats/md5.h"
#include "zemra/platform/formats/merge_file_data.h"
#include "zemra/platform/formats/nrbf_reader.h"

#include <fmt/format.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

using namespace zemra;

// Hands back 1, so a command can write "return Fail(...)" and main passes that on as the exit
// status.
int Fail(const std::string &message) {
    std::cerr << "zemra-nrbf: " << message << "\n";
    return 1;
}

// Larger files are refused: a merged code file holds a game's code, not gigabytes.
constexpr uintmax_t MaxFileBytes = uintmax_t{1} << 30;

// Reads a whole regular file; the reason on failure ("/dev/zero" is not a file to read for ever).
std::string ReadWhole(const std::string &path, std::string &out) {
    // The error_code overloads keep a filesystem failure from throwing, so the caller gets it as
    // text like the other reasons.
    std::error_code ec;
    // status follows symbolic links, so a link to a regular file is accepted, while a directory,
    // pipe or device is refused before it is opened.
    auto status = std::filesystem::status(path, ec);
    if (ec) return fmt::format("cannot read {}: {}", path, ec.message());
    if (!std::filesystem::is_regular_file(status)) return fmt::format("cannot read {}: not a regular file", path);
    uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return fmt::format("cannot read {}: {}", path, ec.message());
    if (size > MaxFileBytes) return fmt::format("cannot read {}: larger than {} bytes", path, MaxFileBytes);
    std::ifstream in(path, std::ios::binary);
    // The size check above bounds this allocation to 1 GiB. An empty file gives an empty string
    // and still succeeds, since reading zero bytes is no error.
    out.assign(static_cast<size_t>(size), '\0');
    // Exactly the size measured above must arrive. A file that shrank in between makes the read
    // hit its end and fail, so half an image is never returned as success.
    if (!in || !in.read(out.data(), static_cast<std::streamsize>(size)) ||
        in.gcount() != static_cast<std::streamsize>(size))
        return fmt::format("cannot read {}", path);
    return {};
}

// The whole file is parsed before the first line is printed, so a malformed one leaves stdout
// empty. Length and MD5 are worked out here from the entry's bytes.
int List(const std::string &path) {
    MergeFileReadResult read = MergeFileData::ReadFile(path);
    if (!read.Ok()) return Fail(read.error);
    for (const auto &[name, image] : read.file->data)
        std::cout << name << '\t' << image.size() << '\t' << Md5::Hex(image) << '\n';
    return 0;
}

// Keeps a string on one output line: a"b becomes "a\"b" and a line feed becomes \x0a. Bytes from
// 0x20 up, UTF-8 sequences among them, pass through unchanged.
std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        // Without the cast, a platform with signed char would see UTF-8 bytes as negative, hence
        // below 0x20, and escape them.
        if (static_cast<unsigned char>(c) < 0x20) {
            out += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// Gives the type name, then the value. The graph hands the value over as 64 raw bits, and the case
// picks the width and sign to read them with: as Int16, low bits 0xFFFF print as -1, as an
// unsigned type they would print as 65535.
std::string Primitive(const NrbfGraph &graph, const NrbfValue &value) {
    uint64_t bits = graph.Bits(value);
    std::string text;
    switch (value.primitive) {
    case NrbfPrimitiveType::Boolean:
        text = bits ? "true" : "false";
        break;
    // These two are printed from the graph's text form, not from the bits.
    case NrbfPrimitiveType::Char:
    case NrbfPrimitiveType::Decimal:
        text = Quote(graph.PrimitiveText(value));
        break;
    case NrbfPrimitiveType::Single:
        // A Single occupies only the low 32 bits; 0x3F800000 there reads as the value 1.
        text = fmt::format("{}", std::bit_cast<float>(static_cast<uint32_t>(bits)));
        break;
    case NrbfPrimitiveType::Double:
        text = fmt::format("{}", std::bit_cast<double>(bits));
        break;
    case NrbfPrimitiveType::SByte:
        text = std::to_string(static_cast<int8_t>(bits));
        break;
    case NrbfPrimitiveType::Int16:
        text = std::to_string(static_cast<int16_t>(bits));
        break;
    case NrbfPrimitiveType::Int32:
        text = std::to_string(static_cast<int32_t>(bits));
        break;
    // Time spans and dates come out as their raw signed 64-bit number, not as a calendar date or a
    // duration.
    case NrbfPrimitiveType::Int64:
    case NrbfPrimitiveType::TimeSpan:
    case NrbfPrimitiveType::DateTime:
        text = std::to_string(static_cast<int64_t>(bits));
        break;
    // What is left prints as an unsigned number, so a new signed type needs a case of its own
    // above.
    default:
        text = std::to_string(bits);
        break;
    }
    return fmt::format("{} {}", ToString(value.primitive), text);
}

// Declared ahead because DumpValue and DumpRecord call each other.
void DumpRecord(const NrbfGraph &graph, const NrbfRecord &record, int depth);

// Prints one labelled value, two spaces of indent per depth level. Only the Record kind recurses;
// the others end on their own line.
void DumpValue(const NrbfGraph &graph, const std::string &label, const NrbfValue &value, int depth) {
    std::string indent(static_cast<size_t>(depth) * 2, ' ');
    switch (value.kind) {
    case NrbfValue::Kind::Null:
        std::cout << indent << label << ": null\n";
        break;
    case NrbfValue::Kind::Primitive:
        std::cout << indent << label << ": " << Primitive(graph, value) << '\n';
        break;
    case NrbfValue::Kind::Reference:
        std::cout << indent << label << ": -> #" << value.index << '\n';
        break;
    case NrbfValue::Kind::Record:
        std::cout << indent << label << ":\n";
        DumpRecord(graph, *graph.Resolve(value), depth + 1);
        break;
    }
}

// Prints a record and what it holds in place; references are printed, not followed, so cycles end.
void DumpRecord(const NrbfGraph &graph, const NrbfRecord &record, int depth) {
    std::string indent(static_cast<size_t>(depth) * 2, ' ');
    // The line is left open here; each case below adds its own details and the line break.
    std::cout << indent << fmt::format("#{} {} @0x{:x}", record.id, ToString(record.type), record.offset);
    switch (record.kind) {
    case NrbfRecord::Kind::String:
        std::cout << ' ' << Quote(graph.Text(record)) << '\n';
        return;
    // Only item type, count and byte size are shown, not the contents, so a large code image stays
    // one line.
    case NrbfRecord::Kind::PrimitiveArray:
        std::cout << fmt::format(" {}[{}] ({} bytes)\n", ToString(record.itemPrimitive), record.count,
                                 graph.Raw(record).size());
        return;
    case NrbfRecord::Kind::Array: {
        NrbfArrayShape shape = graph.Shape(record);
        std::cout << fmt::format(" {}", ToString(record.itemType));
        if (!shape.itemClassName.empty()) std::cout << ' ' << shape.itemClassName;
        std::cout << '[';
        // Dimensions are joined by commas: lengths 2 and 3 give [2,3].
        for (size_t i = 0; i < shape.lengths.size(); ++i) std::cout << (i ? "," : "") << shape.lengths[i];
        std::cout << "]\n";
        // Items are labelled by their flat position in this sequence, even when the array has
        // several dimensions.
        auto items = graph.Values(record);
        for (size_t i = 0; i < items.size(); ++i) DumpValue(graph, fmt::format("[{}]", i), items[i], depth + 1);
        return;
    }
    case NrbfRecord::Kind::Class: {
        const NrbfClassLayout &layout = *graph.Layout(record);
        std::cout << ' ' << layout.name;
        // Library id 0 counts as no library and prints nothing.
        if (layout.libraryId) std::cout << " (library " << layout.libraryId << ')';
        std::cout << '\n';
        auto members = graph.Members(layout);
        auto values = graph.Values(record);
        // Names and values are paired by position, so the layout must have at least as many
        // members as the record has values.
        for (size_t i = 0; i < values.size(); ++i) DumpValue(graph, std::string(members[i].name), values[i], depth + 1);
        return;
    }
    }
}

int Dump(const std::string &path) {
    std::string bytes;
    if (std::string why = ReadWhole(path, bytes); !why.empty()) return Fail(why);
    NrbfReadResult read = NrbfReader::Read(bytes);
    if (!read.Ok()) return Fail(fmt::format("{}: {}", path, read.error.Text()));
    const NrbfGraph &graph = *read.graph;
    std::cout << "header root=#" << graph.RootId() << '\n';
    for (const auto &[id, name] : graph.Libraries()) std::cout << "library " << id << ' ' << Quote(name) << '\n';
    // Records with a parent are skipped because DumpValue prints them inside it; without the test
    // they would appear twice.
    for (const auto &record : graph.Records())
        if (record.parent < 0) DumpRecord(graph, record, 0);
    return 0;
}

// Reads the images in the order given, builds the whole file in memory and only then touches the
// disk. Each entry must hold a '=', which the option check in main ensures.
int Pack(const std::string &out, const std::vector<std::string> &entries, MergeFileWriteSettings settings) {
    std::vector<std::string> images;
    // With room for all entries up front, emplace_back never moves the strings, so references to
    // earlier images stay valid until Write has run.
    images.reserve(entries.size());
    MergeFileData file;
    for (const auto &entry : entries) {
        // The first '=' splits the entry: "a=b=c" is name "a" and path "b=c". A path may thus
        // contain '=', a name may not.
        auto eq = entry.find('=');
        std::string name = entry.substr(0, eq), path = entry.substr(eq + 1);
        images.emplace_back();
        if (std::string why = ReadWhole(path, images.back()); !why.empty()) return Fail(why);
        if (!file.data.Add(name, images.back())) return Fail(fmt::format("entry {} is given twice", name));
    }
    std::string bytes;
    try {
        // Serializing comes before the temporary file is opened, so an exception here leaves the
        // disk as it was.
        bytes = file.Write(settings);
    } catch (const std::exception &e) {
        return Fail(e.what());
    }
    // Written beside the target and renamed into place, so a reader never sees half a file.
    std::string temp = out + ".tmp";
    {
        // The stream lives in its own block so that it is closed before the rename. The flush
        // brings out write errors while they can still stop it.
        std::ofstream stream(temp, std::ios::binary | std::ios::trunc);
        stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!stream.flush()) return Fail(fmt::format("cannot write {}", temp));
    }
    std::error_code error;
    std::filesystem::rename(temp, out, error);
    if (error) return Fail(fmt::format("cannot write {}: {}", out, error.message()));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    CommandLine line("zemra-nrbf", "list FILE\ndump FILE\npack [--library NAME] OUT NAME=PATH...",
                     "Looks inside merged code files (core.bytes) and writes them.",
                     "exit status:\n"
                     "  0  done\n"
                     "  1  a file is malformed or cannot be read or written (one line on stderr, with the\n"
                     "     byte offset where there is one)\n"
                     "  2  bad arguments");
    auto &app = line.App();
    // Exactly one subcommand must be given, which is why the last line of main can take pack for
    // granted.
    app.require_subcommand(1, 1);
    // list and dump both bind their FILE to the same variable; only one of them can run.
    std::string file, out;
    std::vector<std::string> entries;
    MergeFileWriteSettings settings;
    auto *list = app.add_subcommand("list", "print name, length and MD5 of each entry, in stored order");
    list->add_option("FILE", file, "the merged code file")->type_name("")->required();
    auto *dump = app.add_subcommand("dump", "print the record tree");
    dump->add_option("FILE", file, "the merged code file")->type_name("")->required();
    auto *pack = app.add_subcommand("pack", "write a merged code file from code images, in the order given");
    pack->add_option("--library", settings.libraryName, "library name recorded for the MergeFileData class")
        ->type_name("NAME");
    pack->add_option("OUT", out, "the file to write")->type_name("")->required();
    pack->add_option("NAME=PATH", entries, "entry name and the file holding its bytes")
        ->type_name("")
        ->required()
        ->check([](const std::string &entry) {
            // An empty result accepts the entry. "=x" is refused for its empty name; "a=" passes
            // here and fails in Pack, when its empty path is read.
            auto eq = entry.find('=');
            return eq == std::string::npos || eq == 0 ? "expected NAME=PATH" : "";
        });
    // A status from Parse ends the program before any command runs.
    if (auto status = line.Parse(argc, argv)) return *status;
    if (list->parsed()) return List(file);
    if (dump->parsed()) return Dump(file);
    return Pack(out, entries, settings);
}
