// A real nginx serving a folder on 127.0.0.1, for the end-to-end tests and benchmarks: it writes its
// own configuration into its own folder (pid, lock, temporary paths and logs there too, nothing
// under /var) and runs `nginx -p -c -e` in the foreground as a child of the test, on a free
// loopback port, taking another one when the bind fails. Stop() ends it by its pid; Start() after
// Stop() serves again on the same port. Paths given as throttled are sent at a limited rate. The
// access log tells which paths were requested since a mark. Test thread only.
#pragma once

#include "support/child_process.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zemra::test {

struct NginxAccess {
    std::string path; // the request's path as sent
    int status = 0;
    uint64_t bytes = 0; // body bytes sent
};

class NginxServer {
public:
    // Serves `root` (created when missing); keeps its own files in `folder`.
    NginxServer(std::filesystem::path root, std::filesystem::path folder);
    ~NginxServer();
    NginxServer(const NginxServer &) = delete;
    NginxServer &operator=(const NginxServer &) = delete;

    // Sends `path` (an exact request path) at `bytesPerSecond`; takes effect at the next Start.
    void Throttle(const std::string &path, uint64_t bytesPerSecond);
    // Starts nginx and waits until it accepts connections; false (with `error`: nginx's log)
    // when it cannot. The first start picks the port; later ones reuse it.
    bool Start(std::string *error);
    // Stops nginx at once (SIGTERM, open transfers are cut) and waits for it to exit.
    void Stop();
    bool Running() const { return _child != nullptr; }

    int Port() const { return _port; }
    // "http://127.0.0.1:<port>" + path.
    std::string Url(const std::string &path = "/") const;
    // A mark in the access log: AccessesSince(mark) lists the requests logged after it.
    size_t AccessLogMark() const;
    std::vector<NginxAccess> AccessesSince(size_t mark) const;
    const std::filesystem::path &Folder() const { return _folder; }

private:
    bool StartOn(int port, std::string *error, bool *portTaken);
    void WriteConfig(int port) const;

    std::filesystem::path _root, _folder;
    std::vector<std::pair<std::string, uint64_t>> _throttled;
    std::unique_ptr<ChildProcess> _child;
    int _port = 0;
};

} // namespace zemra::test
