/*
 * Writes the source files of a sample project to disk and builds the JSON that names them. Listed
 * sources are relative to the project folder, while the code image comes from the build directory.
 */
#include "support/sample_project.h"

#include "support/content_tree.h"
#include "support/temp_dir.h"

namespace zemra::test {

std::filesystem::path TestCodeImage() {
    return std::filesystem::path(ZEMRA_BINARY_DIR) / "test-package" / "hotcode" / "TestGood.so";
}

JsonValue WriteSampleProject(const std::filesystem::path &folder) {
    std::filesystem::create_directories(folder / "files" / "docs");
    JsonValue content = JsonValue::Parse(WriteSampleContent(folder / "content"));
    WriteFile(folder / "files" / "levels.bytes", std::string(4000, 'L'));
    WriteFile(folder / "files" / "docs" / "notes.txt", "release notes\n");
    JsonValue project = JsonValue::Parse(R"({
        "version": "1.0.0",
        "hotVersion": "h1",
        "code": {"images": []},
        "files": [
            {"source": "files/levels.bytes", "name": "config/levels.bytes"},
            {"source": "files/docs/notes.txt", "name": "docs/notes.txt", "shipped": false}
        ],
        "appVersions": [{"channel": 32, "ver": "0.9.0", "Max_ver": "1.2.0", "url": "market://zemra", "msg": "new"}]
    })");
    // Must come before the move below, which leaves content unusable.
    content.Set("folder", "content");
    project.Set("content", std::move(content));
    // The literal above already holds an empty "images" array for this to append to.
    project.At("code").At("images").Append(TestCodeImage().string());
    return project;
}

std::filesystem::path WriteProject(const std::filesystem::path &folder, const JsonValue &project) {
    // Replaces an earlier game.json, so a test can change the project and write it again.
    WriteFile(folder / "game.json", project.ToJson());
    return folder / "game.json";
}

} // namespace zemra::test
