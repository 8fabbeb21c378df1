// sample-game-tables CSV_FOLDER OUT_FOLDER: writes the sample game's binary config tables from its
// CSV files (upgrades.csv -> Upgrades.bytes, props.csv -> Props.bytes), in the layout the game's
// code/tables.h reads. Run by the build; a bad line stops it with the file and line number.
#include "zemra/data/big_number_helper.h"
#include "zemra/data/buffer_writer.h"
#include "zemra/platform/engine/files.h"

#include <cstdio>
#include <exception>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zemra;

namespace {

using Row = std::vector<std::string>;

// The rows of a CSV file without comments and blank lines, each with `columns` fields.
std::vector<Row> ReadRows(const std::string &path, size_t columns) {
    std::istringstream lines(Files::ReadAllText(path));
    std::vector<Row> rows;
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        Row row;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');) row.push_back(field);
        if (row.size() != columns)
            throw std::runtime_error(path + ":" + std::to_string(number) + ": expected " + std::to_string(columns) +
                                     " fields, found " + std::to_string(row.size()));
        rows.push_back(row);
    }
    return rows;
}

// A table: Int8 version 1, Int32 item count, then `body`.
std::vector<uint8_t> Table(int32_t count, const BufferWriter &body) {
    BufferWriter table;
    table.WriteSByte(1);
    table.WriteInt32(count);
    table.Append(body.GetBytes());
    return table.GetBytes();
}

std::vector<uint8_t> Upgrades(const std::string &csv) {
    auto rows = ReadRows(csv, 3);
    BufferWriter body;
    for (const Row &row : rows) {
        const BigNumber cost = BigNumberHelper::ToBigNumber(row[1]);
        body.WriteInt32(std::stoi(row[0]));
        body.WriteFloat(cost.f());
        body.WriteInt32(cost.digit());
        body.WriteFloat(std::stof(row[2]));
    }
    return Table(static_cast<int32_t>(rows.size()), body);
}

// Props files group their props in blocks by props type.
std::vector<uint8_t> Props(const std::string &csv) {
    auto rows = ReadRows(csv, 5);
    std::map<int, std::vector<Row>> byType;
    for (const Row &row : rows) byType[std::stoi(row[1])].push_back(row);
    BufferWriter body;
    for (const auto &[type, props] : byType) {
        body.WriteUInt16(static_cast<uint16_t>(type));
        body.WriteUInt16(static_cast<uint16_t>(props.size()));
        for (const Row &row : props) {
            body.WriteInt32(std::stoi(row[0]));
            body.WriteString(row[2]);
            body.WriteFloat(std::stof(row[3]));
            body.WriteFloat(std::stof(row[4]));
        }
    }
    return Table(static_cast<int32_t>(rows.size()), body);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sample-game-tables CSV_FOLDER OUT_FOLDER\n");
        return 2;
    }
    const std::string in = argv[1], out = argv[2];
    try {
        Files::CreateDirectory(out);
        Files::WriteAllBytes(out + "/Upgrades.bytes", Upgrades(in + "/upgrades.csv"));
        Files::WriteAllBytes(out + "/Props.bytes", Props(in + "/props.csv"));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "sample-game-tables: %s\n", e.what());
        return 1;
    }
    return 0;
}
