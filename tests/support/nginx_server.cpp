/*
 * Runs nginx as a child process, polls it until it answers, and turns its access log into records.
 * Start chooses a port and hands it to StartOn, which rewrites the configuration, launches the
 * child and tells whether a failure was due to the port. _port becomes nonzero only once a start
 * has succeeded, and from then on it decides where later starts listen. The logs outlive each run,
 * so both logs are read from a byte offset taken earlier.
 */
#include "support/nginx_server.h"

#include "support/temp_dir.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace zemra::test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int PortTries = 8;

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port the kernel had free a moment ago; someone may take it before nginx binds it.
int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    int port = 0;
    // Binding port 0 lets the kernel choose, and getsockname reads the choice back. On failure the
    // result stays 0, which Start counts as a used-up attempt.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

bool Accepts(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(port);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// A missing file reads as empty, so a log has size 0 before nginx has first written it.
std::string ReadOrEmpty(const fs::path &path) {
    std::error_code ec;
    return fs::exists(path, ec) ? ReadFile(path) : std::string();
}

} // namespace

NginxServer::NginxServer(fs::path root, fs::path folder) : _root(std::move(root)), _folder(std::move(folder)) {
    fs::create_directories(_root);
    // The five temporary paths in the configuration lie under temp/; nginx creates the last folder
    // of each but not their parent.
    fs::create_directories(_folder / "temp");
}

NginxServer::~NginxServer() { Stop(); }

void NginxServer::Throttle(const std::string &path, uint64_t bytesPerSecond) {
    _throttled.emplace_back(path, bytesPerSecond);
}

void NginxServer::WriteConfig(int port) const {
    std::ostringstream c;
    // One process in the foreground, as whoever runs the test: nothing to switch users for, and
    // the pid the test holds is the server.
    c << "daemon off;\nmaster_process off;\npid nginx.pid;\nlock_file nginx.lock;\nerror_log error.log notice;\n"
      << "events { worker_connections 1024; }\n"
      << "http {\n"
      << "  default_type application/octet-stream;\n"
      << "  log_format zemra '$status $body_bytes_sent $request_uri';\n"
      << "  access_log access.log zemra;\n";
    // nginx prepares these folders at start even for modules the server block does not use, so
    // each one needs a path inside the test's folder.
    for (const char *kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
        c << "  " << kind << "_temp_path temp/" << kind << ";\n";
    c << "  sendfile on;\n  tcp_nopush on;\n  tcp_nodelay on;\n  keepalive_requests 100000;\n"
      << "  server {\n    listen 127.0.0.1:" << port << ";\n    root \"" << _root.string() << "\";\n";
    // "location =" matches the whole path only, so throttling /a leaves /a/b at full speed. A rate
    // of 0 means no limit to nginx.
    for (const auto &[path, rate] : _throttled) c << "    location = " << path << " { limit_rate " << rate << "; }\n";
    c << "  }\n}\n";
    WriteFile(_folder / "nginx.conf", c.str());
}

bool NginxServer::StartOn(int port, std::string *error, bool *portTaken) {
    *portTaken = false;
    WriteConfig(port);
    const fs::path errorLog = _folder / "error.log";
    // nginx appends to its error log. Reading from this offset keeps an "Address already in use"
    // left by an earlier try from being taken for this one's.
    const size_t logged = ReadOrEmpty(errorLog).size();
    std::string failure;
    // -p makes the configuration's relative names resolve inside the folder, and -e catches errors
    // raised before the configuration is read.
    _child = ChildProcess::Start({"nginx", "-p", _folder.string() + "/", "-c", "nginx.conf", "-e", errorLog.string()},
                                 &failure, (_folder / "nginx.out").string());
    if (!_child) {
        if (error) *error = failure;
        return false;
    }
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < end) {
        // A child that has ended settles the result at once instead of using up the 20 seconds,
        // and its new log text tells Start whether another port could help.
        if (!_child->Running()) {
            const std::string log = ReadOrEmpty(errorLog).substr(logged);
            *portTaken = log.find("Address already in use") != std::string::npos;
            if (error) *error = "nginx ended at start: " + log + ReadOrEmpty(_folder / "nginx.out");
            _child.reset();
            return false;
        }
        if (Accepts(port)) {
            _port = port;
            return true;
        }
        ::poll(nullptr, 0, 5);
    }
    if (error) *error = "nginx did not accept connections within 20 s";
    _child.reset();
    return false;
}

bool NginxServer::Start(std::string *error) {
    if (_child) return true;
    bool taken = false;
    // A known port is tried once with no fallback, because URLs already handed out contain it.
    if (_port) return StartOn(_port, error, &taken);
    for (int attempt = 0; attempt < PortTries; ++attempt) {
        const int port = FreePort();
        if (port && StartOn(port, error, &taken)) return true;
        // Only a taken port, or none obtained, is worth another round; a bad configuration or a
        // missing program would fail the same way on each port.
        if (!taken && port) return false;
    }
    return false;
}

// _port is kept for the next Start. A second call, such as the destructor's after an explicit
// Stop, returns at once.
void NginxServer::Stop() {
    if (!_child) return;
    _child->Signal(SIGTERM);
    if (!_child->Wait(std::chrono::seconds(10))) _child->Signal(SIGKILL);
    _child.reset();
}

std::string NginxServer::Url(const std::string &path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + path;
}

size_t NginxServer::AccessLogMark() const { return ReadOrEmpty(_folder / "access.log").size(); }

std::vector<NginxAccess> NginxServer::AccessesSince(size_t mark) const {
    std::vector<NginxAccess> accesses;
    const std::string log = ReadOrEmpty(_folder / "access.log");
    // The mark is a byte offset into the log; the comparison matters because substr throws when
    // the offset lies past the end.
    std::istringstream lines(mark < log.size() ? log.substr(mark) : std::string());
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        NginxAccess access;
        // The order follows the log_format in WriteConfig: "200 512 /a.bin" gives status 200, 512
        // bytes and path /a.bin. Lines that do not parse are skipped.
        if (fields >> access.status >> access.bytes >> access.path) accesses.push_back(access);
    }
    return accesses;
}

} // namespace zemra::test
