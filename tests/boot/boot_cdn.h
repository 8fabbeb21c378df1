// A CDN tree for the hot-update stages, served by a loopback server, plus the app folders of one
// test. Publish() writes a version's "ver.config", update list and files the way the publisher
// does; Run() drives a stage's request to completion by stepping frames.
#pragma once

#include "support/app_folders.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "zemra/core/request.h"
#include "zemra/platform/engine/log_console.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zemra::test {

struct PublishedFile {
    PublishedFile(std::string name, std::string bytes, std::optional<std::string> hash = std::nullopt)
        : fileName(std::move(name)), content(std::move(bytes)), listedHash(std::move(hash)) {}
    std::string fileName;
    std::string content;
    // The hash written into the list: the content's MD5 unless set; "" leaves the hash out.
    std::optional<std::string> listedHash;
};

class BootCdnTest : public testing::Test {
public:
    void SetUp() override;
    void Configure();

    // Writes <cdn>/1.0/<version>/ with the files and updateList.json, and <cdn>/1.0/ver.config.
    void Publish(const std::string &version, const std::vector<PublishedFile> &files);
    std::filesystem::path VersionDir(const std::string &version) const { return _cdn / "1.0" / version; }
    std::string PersistentFile(const std::string &name) const;
    std::string PackageFile(const std::string &relative) const;
    // Sends a request through the scheduler and steps frames until it is Complete.
    void Run(const std::shared_ptr<Request> &request);
    // Starts the first stage (InitializeAsync) and runs it.
    std::shared_ptr<Request> RunFirstStage();
    // Resets every static as a new process would start, keeping the folders, files and the server.
    void Restart();
    // Files left in the persistent folder, sorted.
    std::vector<std::string> PersistentFiles() const;

    AppFolders _folders;
    TempDir _cdn;
    LoopbackServer _server;
    LogCapture _log;
};

} // namespace zemra::test
