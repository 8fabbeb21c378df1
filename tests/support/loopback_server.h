// A real HTTP server on 127.0.0.1 for network tests: it binds an ephemeral port when constructed and
// stops when destroyed (or at Stop()), so every server lives inside one test. It serves a folder and
// exact-path routes with chosen codes, headers, delays, bodies cut short, wrong Content-Length,
// dripped bodies and redirects, or answers computed per request, and records every request it
// receives (counts per path, distinct client connections). Runs its own threads; every method here
// may be called from the test thread while it serves. Delays end early when the server stops, and
// stopping closes the web client's idle connections, so stopping waits on neither.
#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace zemra::test {

struct ServedResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/octet-stream";
    std::vector<std::pair<std::string, std::string>> headers;
    // Wait this long before answering.
    double delaySeconds = 0;
    // Declare the whole body's length but close the connection after this many body bytes.
    std::optional<size_t> cutAfter;
    // Declare this Content-Length instead of the body's; a larger one leaves the body short.
    std::optional<size_t> contentLength;
    // Send the body in pieces of this size with a pause between them (0 = all at once).
    size_t chunkSize = 0;
    double chunkDelaySeconds = 0;
    // Answer with the request's own body (and its Content-Type).
    bool echo = false;
    // Send `chunkSize` bytes of 'x' with `chunkDelaySeconds` between them until the client goes
    // away or the server stops: chunked, or under `contentLength` when that is set.
    bool endless = false;

    // Builders, so that tests read as one line per route.
    static ServedResponse Body(std::string body, int status = 200);
    static ServedResponse Status(int status) { return Body("", status); }
    static ServedResponse Echo();
    ServedResponse &Type(std::string type);
    ServedResponse &Header(std::string name, std::string value);
    ServedResponse &Delay(double seconds);
    ServedResponse &CutAfter(size_t bytes);
    ServedResponse &ContentLength(size_t bytes);
    ServedResponse &Drip(size_t bytes, double pauseSeconds);
    static ServedResponse Endless(size_t chunkBytes, double pauseSeconds = 0);
};

struct ReceivedRequest {
    std::string method;
    std::string path;
    std::string body;
    std::multimap<std::string, std::string> headers; // names as the client sent them
    int remotePort = 0;
    std::string Header(const std::string &name) const; // case-insensitive, "" when absent
};

class LoopbackServer {
public:
    LoopbackServer();
    // Serves https with this certificate and key (PEM files) instead of http.
    LoopbackServer(const std::filesystem::path &certificateFile, const std::filesystem::path &keyFile);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    int Port() const { return _port; }
    // "http://127.0.0.1:<port>" + path ("https://" for a TLS server).
    std::string Url(std::string_view path = "/") const;

    // Files under the folder answer GET and HEAD at their relative path; others get 404.
    void ServeFolder(std::filesystem::path root);
    // An exact path (no query) answers with this response for every method; replaces an earlier one.
    void Route(const std::string &path, ServedResponse response);
    void Redirect(const std::string &from, const std::string &to, int status = 302);
    // An exact path whose answer is computed per request (on a server thread, outside the server's
    // lock); replaces an earlier route or handler of that path.
    using Handler = std::function<ServedResponse(const ReceivedRequest &)>;
    void Respond(const std::string &path, Handler handler);

    int RequestCount() const;
    int RequestCount(std::string_view path) const;
    // Distinct client connections seen (a reused keep-alive connection counts once).
    int ConnectionCount() const;
    std::vector<ReceivedRequest> Requests() const;

    void Stop();

private:
    void Start();
    void Handle(const httplib::Request &request, httplib::Response &response);
    void Answer(const ServedResponse &served, const httplib::Request &request, httplib::Response &response);
    // Waits up to `seconds`; false when the server stopped meanwhile.
    bool Pause(double seconds);

    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    int _port = 0;
    bool _tls = false;
    std::atomic<bool> _listenEnded{false};

    mutable std::mutex _mutex;
    std::condition_variable _stopping;
    bool _stopped = false;
    std::filesystem::path _root;
    std::map<std::string, ServedResponse, std::less<>> _routes;
    std::map<std::string, Handler, std::less<>> _handlers;
    std::vector<ReceivedRequest> _received;
};

} // namespace zemra::test
