/*
 * Turns one package description and its resource files into a set of output files in three stages.
 * Build first parses the description, then reads and decodes each resource while keeping the bytes
 * in memory, so a bad resource stops it before the output folder is touched. It then writes each
 * file under a .tmp name, and last renames them in list order. BuildFile only loads the
 * description from disk and hands it to Build.
 */
#include "ui-package-builder/ui_package_builder.h"

#include "zemra/core/zemra_exception.h"
#include "zemra/platform/catalog/asset_kinds.h"
#include "zemra/platform/toolkit/ui_package_item.h"

#include <fstream>
#include <sstream>

namespace zemra {
namespace {

namespace fs = std::filesystem;

// An empty file gives an empty string; a file that cannot be opened throws, with `what` leading
// the message.
std::string ReadAll(const fs::path &path, const std::string &what) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ZemraException(what + ": cannot read " + path.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteTemp(const fs::path &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw ZemraException("cannot write " + path.string());
}

} // namespace

UIPackageBuild UIPackageBuilder::Build(const std::string &descriptionBytes, const fs::path &resources, const fs::path &out) {
    UIPackageDescription description = UIPackageDescription::Parse(descriptionBytes);
    const std::string where = "UI package '" + description.name + "'";
    std::vector<std::pair<std::string, std::string>> files{{description.name + "_fui.bytes", descriptionBytes}};
    for (const auto &r : description.resources) {
        if (!AssetKinds::Find(r.type))
            throw ZemraException(where + ": resource '" + r.name + "' has the unknown type '" + r.type + "'");
        fs::path source = resources / (r.name + r.ext);
        std::string bytes = ReadAll(source, where + ": resource '" + r.name + "'");
        // The decoder gets a copy it may change; `bytes` stays as read from disk and is what goes
        // into the package.
        std::string copy = bytes, error;
        AssetDecodeContext ctx{source.filename().string(), copy, nullptr, &copy};
        if (!DecodeAsset(r.type, ctx, &error))
            throw ZemraException(where + ": resource '" + r.name + r.ext + "' is not a valid " + r.type + ": " + error);
        files.emplace_back(description.name + "_" + r.name + r.ext, std::move(bytes));
    }
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) throw ZemraException(where + ": cannot create " + out.string() + ": " + ec.message());
    UIPackageBuild build{description.name, {}};
    std::vector<fs::path> temps;
    try {
        for (const auto &[name, bytes] : files) {
            // The name is recorded before the write, so the handler below also removes a file
            // whose writing failed halfway.
            temps.push_back(out / (name + ".tmp"));
            WriteTemp(temps.back(), bytes);
        }
    } catch (...) {
        for (const auto &t : temps) fs::remove(t, ec);
        throw;
    }
    for (size_t i = 0; i < files.size(); ++i) {
        fs::path target = out / files[i].first;
        fs::rename(temps[i], target);
        build.written.push_back(target);
    }
    return build;
}

UIPackageBuild UIPackageBuilder::BuildFile(const fs::path &description, const fs::path &resources, const fs::path &out) {
    return Build(ReadAll(description, "UI package description"), resources, out);
}

} // namespace zemra
