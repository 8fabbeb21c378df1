/*
 * Runs an HTTP or HTTPS server on a background thread and shapes its answers. One catch-all
 * handler receives the requests, records them, and takes the answer from a handler, a route or the
 * served folder, or else answers 404. Answer then turns the description into a plain body or a
 * provider that the library calls for one piece after another. The tables, the log and the stop
 * flag share one mutex, which is released before an answer is computed or sent. Pauses wait on the
 * stop flag, so Stop can end them early and join the thread.
 */
#include "support/loopback_server.h"

#include "zemra/platform/engine/web_client.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace zemra::test {

namespace {

bool IEquals(std::string_view a, std::string_view b) {
    // Sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// A relative path without "..", "." or empty segments, or nullopt.
std::optional<std::filesystem::path> SafeRelative(std::string_view path) {
    std::filesystem::path out;
    size_t start = 0;
    // Empty segments are skipped, which also drops the leading slash: "/a//b.txt" yields the parts
    // "", "a", "" and "b.txt" and becomes a/b.txt. The last part sets start past the end, which
    // ends the loop.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (!part.empty()) {
            // A backslash is refused because it separates folders on Windows, where "a\..\b" would
            // otherwise pass as one segment.
            if (part == ".." || part == "." || part.find('\\') != std::string_view::npos) return std::nullopt;
            out /= std::string(part);
        }
        start = end + 1;
    }
    // A path of slashes alone names no file.
    if (out.empty()) return std::nullopt;
    return out;
}

} // namespace

ServedResponse ServedResponse::Body(std::string body, int status) {
    ServedResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

ServedResponse ServedResponse::Echo() {
    ServedResponse r;
    r.echo = true;
    return r;
}

ServedResponse &ServedResponse::Type(std::string type) {
    contentType = std::move(type);
    return *this;
}

ServedResponse &ServedResponse::Header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

ServedResponse &ServedResponse::Delay(double seconds) {
    delaySeconds = seconds;
    return *this;
}

ServedResponse &ServedResponse::CutAfter(size_t bytes) {
    cutAfter = bytes;
    return *this;
}

ServedResponse &ServedResponse::ContentLength(size_t bytes) {
    contentLength = bytes;
    return *this;
}

ServedResponse ServedResponse::Endless(size_t chunkBytes, double pauseSeconds) {
    ServedResponse served;
    served.endless = true;
    // At least one byte, so that each round sends something.
    served.chunkSize = std::max<size_t>(chunkBytes, 1);
    served.chunkDelaySeconds = pauseSeconds;
    return served;
}

ServedResponse &ServedResponse::Drip(size_t bytes, double pauseSeconds) {
    chunkSize = bytes;
    chunkDelaySeconds = pauseSeconds;
    return *this;
}

std::string ReceivedRequest::Header(const std::string &name) const {
    // The map is ordered by the names as sent, so a lookup that ignores case has to scan it.
    for (const auto &[key, value] : headers)
        if (IEquals(key, name)) return value;
    return "";
}

LoopbackServer::LoopbackServer() : _server(std::make_unique<httplib::Server>()) { Start(); }

LoopbackServer::LoopbackServer(const std::filesystem::path &certificateFile, const std::filesystem::path &keyFile)
    : _server(std::make_unique<httplib::SSLServer>(certificateFile.c_str(), keyFile.c_str())), _tls(true) {
    // Checked before Start, since a server without a usable certificate cannot listen.
    if (!_server->is_valid()) throw std::runtime_error("LoopbackServer: cannot load the TLS certificate");
    Start();
}

void LoopbackServer::Start() {
    // Enough workers for the concurrent transfers of the benchmarks plus a few delayed answers.
    _server->new_task_queue = [] { return new httplib::ThreadPool(32); };
    // The library closes a connection after this many requests; a high limit lets one connection
    // carry a long run of them. The timeout below frees a worker from an idle connection after a
    // second.
    _server->set_keep_alive_max_count(100000);
    _server->set_keep_alive_timeout(1);
    // Small answers go out at once: with Nagle's rule a response written in two pieces waits for
    // the client's delayed acknowledgement (about 40 ms a request).
    _server->set_tcp_nodelay(true);
    auto handler = [this](const httplib::Request &request, httplib::Response &response) { Handle(request, response); };
    // The library sends HEAD through the Get handlers too. The pattern accepts any path because
    // Handle does the exact lookup itself.
    _server->Get(".*", handler);
    _server->Post(".*", handler);
    _server->Put(".*", handler);
    _server->Patch(".*", handler);
    _server->Delete(".*", handler);
    _server->Options(".*", handler);
    // The system picks a free port, and it is known before the constructor returns, so Url() works
    // at once.
    _port = _server->bind_to_any_port("127.0.0.1");
    if (_port <= 0) throw std::runtime_error("LoopbackServer: cannot bind 127.0.0.1");
    // The socket listens from here on; connections wait in its backlog until the loop accepts them.
    _thread = std::thread([this] {
        _server->listen_after_bind();
        // Lets the wait below end if listening fails and the server never reports that it runs.
        _listenEnded = true;
    });
    // stop() only takes effect once the accept loop runs; until then a Stop() would be lost.
    while (!_server->is_running() && !_listenEnded) std::this_thread::yield();
}

LoopbackServer::~LoopbackServer() { Stop(); }

void LoopbackServer::Stop() {
    {
        // The flag changes under the mutex so that a Pause cannot miss the wake-up between testing
        // it and going to sleep. A second call, such as the destructor's after an explicit Stop,
        // returns here.
        std::lock_guard lock(_mutex);
        if (_stopped) return;
        _stopped = true;
    }
    _stopping.notify_all();
    // The server's workers wait on idle keep-alive connections until they close: close ours now.
    WebClient::CloseIdleConnections();
    _server->stop();
    // The library finishes its workers before the listening call returns, so after the join no
    // handler uses this object.
    if (_thread.joinable()) _thread.join();
}

std::string LoopbackServer::Url(std::string_view path) const {
    return (_tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(_port) + std::string(path);
}

void LoopbackServer::ServeFolder(std::filesystem::path root) {
    std::lock_guard lock(_mutex);
    _root = std::move(root);
}

void LoopbackServer::Route(const std::string &path, ServedResponse response) {
    std::lock_guard lock(_mutex);
    // A path is kept in one of the two maps at most; a handler left here would win over the new
    // route in Handle.
    _handlers.erase(path);
    _routes[path] = std::move(response);
}

void LoopbackServer::Respond(const std::string &path, Handler handler) {
    std::lock_guard lock(_mutex);
    _routes.erase(path);
    _handlers[path] = std::move(handler);
}

void LoopbackServer::Redirect(const std::string &from, const std::string &to, int status) {
    ServedResponse response;
    response.status = status;
    response.headers.emplace_back("Location", to);
    // Going through Route means a redirect also replaces an earlier answer for its path.
    Route(from, std::move(response));
}

int LoopbackServer::RequestCount() const {
    std::lock_guard lock(_mutex);
    return static_cast<int>(_received.size());
}

int LoopbackServer::RequestCount(std::string_view path) const {
    std::lock_guard lock(_mutex);
    return static_cast<int>(
        std::count_if(_received.begin(), _received.end(), [&](const ReceivedRequest &r) { return r.path == path; }));
}

int LoopbackServer::ConnectionCount() const {
    std::lock_guard lock(_mutex);
    // Each connection has its own client port, so requests from ports 5001, 5001 and 5002 make two
    // connections.
    std::set<int> ports;
    for (const auto &r : _received) ports.insert(r.remotePort);
    return static_cast<int>(ports.size());
}

std::vector<ReceivedRequest> LoopbackServer::Requests() const {
    std::lock_guard lock(_mutex);
    return _received;
}

bool LoopbackServer::Pause(double seconds) {
    std::unique_lock lock(_mutex);
    // wait_for gives the flag's value when it ends: a timeout gives false and so true here, a stop
    // gives true and so false. The mutex is free during the wait, so other requests go on.
    return !_stopping.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return _stopped; });
}

void LoopbackServer::Handle(const httplib::Request &request, httplib::Response &response) {
    ReceivedRequest received{request.method, request.path, request.body, {}, request.remote_port};
    for (const auto &[key, value] : request.headers) received.headers.emplace(key, value);

    std::optional<ServedResponse> route;
    Handler handler;
    std::filesystem::path root;
    {
        std::lock_guard lock(_mutex);
        // Logged before the answer is made, so a client that has its reply can already find the
        // request here.
        _received.push_back(received);
        auto found = _routes.find(request.path);
        if (found != _routes.end()) route = found->second;
        auto handled = _handlers.find(request.path);
        if (handled != _handlers.end()) handler = handled->second;
        // Copies leave the lock with the answer still to be made. Handlers may then call this
        // server's methods, and Pause can lock the same mutex, which would deadlock if it were
        // still held.
        root = _root;
    }
    if (handler) route = handler(received);
    if (route) return Answer(*route, request, response);

    ServedResponse served;
    auto relative = SafeRelative(request.path);
    std::error_code ec;
    // The order matters: relative is dereferenced only after it is known to hold a path. With the
    // error code a missing file gives false instead of throwing.
    if (root.empty() || !relative || !std::filesystem::is_regular_file(root / *relative, ec)) {
        served.status = 404;
        served.body = "Not Found";
        served.contentType = "text/plain";
    } else {
        // Binary mode keeps the file's bytes unchanged on platforms that translate line ends.
        std::ifstream in(root / *relative, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        served.body = bytes.str();
    }
    Answer(served, request, response);
}

void LoopbackServer::Answer(const ServedResponse &served, const httplib::Request &request,
                            httplib::Response &response) {
    // A stop during the delay returns before any part of the answer is filled in.
    if (served.delaySeconds > 0 && !Pause(served.delaySeconds)) return;
    response.status = served.status;
    for (const auto &[name, value] : served.headers) response.set_header(name, value);

    std::string body = served.body;
    std::string contentType = served.contentType;
    if (served.echo) {
        body = request.body;
        contentType = request.get_header_value("Content-Type");
    }
    if (served.endless) {
        // The library calls this after Answer has returned, when the description may be gone, so
        // the piece and the pause are captured by value. A failed write means the client left, and
        // false ends the transfer.
        auto provide = [this, chunk = std::string(served.chunkSize, 'x'), pause = served.chunkDelaySeconds](
                           size_t, httplib::DataSink &sink) {
            if (!sink.write(chunk.data(), chunk.size())) return false;
            return pause <= 0 || Pause(pause);
        };
        // With a set length the client expects that many bytes; without one the answer is chunked
        // and has no announced end.
        if (served.contentLength)
            response.set_content_provider(*served.contentLength, contentType,
                                          [provide](size_t offset, size_t, httplib::DataSink &sink) mutable {
                                              return provide(offset, sink);
                                          });
        else
            response.set_chunked_content_provider(contentType, provide);
        return;
    }
    bool shaped = served.cutAfter || served.contentLength || served.chunkSize > 0;
    if (!shaped) {
        // A 204 answer has no body, so an empty one sets no content. Other codes get it even when
        // empty, which keeps the content type.
        if (!body.empty() || served.status != 204) response.set_content(body, contentType);
        return;
    }
    size_t declared = served.contentLength.value_or(body.size());
    // The bytes really sent: no more than the body has, the length announces or the cut allows. A
    // 10-byte body cut after 4 announces 10 and sends 4; announced as 20, it sends all 10 and
    // stays short.
    size_t limit = std::min({body.size(), declared, served.cutAfter.value_or(body.size())});
    // One more than the body size sends everything in one write, and is never zero for an empty
    // body.
    size_t chunk = served.chunkSize > 0 ? served.chunkSize : body.size() + 1;
    double pause = served.chunkDelaySeconds;
    // The sizes are taken above because the body is moved into the lambda here.
    response.set_content_provider(
        declared, contentType,
        [this, body = std::move(body), declared, limit, chunk, pause](size_t offset, size_t, httplib::DataSink &sink) {
            if (offset >= limit) return false; // the rest is never sent: the connection closes
            // Dripping 10 bytes by 4 sends 4, 4 and 2 at offsets 0, 4 and 8, with no pause after
            // the last piece.
            size_t n = std::min(chunk, limit - offset);
            if (!sink.write(body.data() + offset, n)) return false;
            if (pause > 0 && offset + n < limit && !Pause(pause)) return false;
            // Short of the declared length the answer can only end with a closed connection.
            return offset + n < limit || limit >= declared;
        });
}

} // namespace zemra::test
