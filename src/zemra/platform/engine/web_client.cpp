/*
 * Moves each request through lists kept in one ClientState: http(s) requests go from queued to
 * running to finished, file reads from reading to finished, and a request that had already failed
 * when sent goes straight to finished. Advance drives those moves without running callbacks; Poll
 * calls it and then Deliver, which sorts the finished batch by sequence number and runs the
 * callbacks. ClientState has no lock and belongs to the main thread, while workers reach only
 * Sleeper, whose mutex guards the multi handle published there. A started request must pass
 * through Detach before WebAccess::Finish or Dispose, because those destroy the transfer state
 * that holds its curl handle, header list and file descriptor.
 */
#include "zemra/platform/engine/web_client.h"

#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/detail/file_sink.h"
#include "zemra/platform/engine/detail/web_transfer.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/web_request.h"
#include "zemra/platform/tasks/worker_pool.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Sections:
//   WebAccess        the client's access to a request's private transfer state
//   ClientState      the one curl multi handle, the running, queued and finished requests
//   curl transfers   StartCurl (options, protocols, limits), StartQueued, PerformCurl, CurlError
//   file reads       file:// addresses and plain paths, read off the frame (StartFileRead, ReadFiles)
//   delivery         Deliver (completions on a later frame), Reset
//   waiting          Advance (transfers without delivery), the socket wait a worker can wake
//   WebClient        Poll, Wait, WaitUntil, SetMaxConcurrent, CloseIdleConnections, Enqueue, Abort, Remove

namespace zemra {

namespace detail {

// The client's window into a request's private state.
struct WebAccess {
    // Created on first use, so Detach and Abort can run on a request that never started without
    // checking for it.
    static WebTransfer &Transfer(WebRequest &r) {
        if (!r._transfer) r._transfer = std::make_unique<WebTransfer>();
        return *r._transfer;
    }
    static void Fail(WebRequest &r, std::string error, bool networkError) { r.Fail(std::move(error), networkError); }
    static bool HasFailed(const WebRequest &r) { return r._networkError || r._httpError; }
    static bool Receive(WebRequest &r, const char *data, size_t size) { return r.Receive(data, size); }
    static bool OpenFile(WebRequest &r) { return r.OpenFile(); }

    // curl takes any return value other than the byte count as an order to stop. A refused block
    // therefore ends the transfer, and PerformCurl then prefers the request's own error text over
    // curl's write error.
    static size_t OnWrite(char *data, size_t size, size_t count, void *user) {
        auto &r = *static_cast<WebRequest *>(user);
        return r.Receive(data, size * count) ? size * count : 0;
    }

    // curl calls this once per header line, status line included, with bytes that carry no
    // terminator, hence the sized view. The blank line that closes the headers becomes empty and
    // matches neither branch.
    static size_t OnHeader(char *data, size_t size, size_t count, void *user) {
        auto &r = *static_cast<WebRequest *>(user);
        std::string_view line(data, size * count);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        if (line.substr(0, 5) == "HTTP/") {
            // A new response (after a redirect or an interim 100): only the final one's headers count.
            r._statusLine = std::string(line);
            r._responseHeaders.clear();
            r._expected = -1;
        } else if (auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
            std::string_view name = line.substr(0, colon), value = line.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
            r._responseHeaders.emplace_back(std::string(name), std::string(value));
            // The name is a view into the line with no terminator of its own, so its length is
            // checked before the bounded comparison.
            if (name.size() == 14 && strncasecmp(name.data(), "Content-Length", 14) == 0) {
                int64_t length = 0;
                bool digits = !value.empty();
                for (char c : value) {
                    // The bound is tested before multiplying: the largest length let through is
                    // 922337203685477579, and ten times that plus 9 still fits in int64_t. "120"
                    // builds up as 1, 12, 120; a value with any other character, such as "12x",
                    // leaves the expected size unset.
                    if (c < '0' || c > '9' || length > (INT64_MAX - 9) / 10) digits = false;
                    if (!digits) break;
                    length = length * 10 + (c - '0');
                }
                if (digits) r._expected = length;
                // An announced length over the limit ends the transfer before its body is read; a
                // limit of 0 means none. The text goes into _localError because PerformCurl looks
                // there first.
                if (digits && r._maxBody > 0 && length > r._maxBody) {
                    r._localError = r.TooLargeText();
                    return 0; // curl stops the transfer
                }
            }
        }
        return size * count;
    }

    // The result is known. A file body's last bytes go to its worker strand now, so that the
    // transfers ending together hash and write them in parallel; Settle takes the result.
    static void Finish(WebRequest &r) {
        r._transfer.reset();
        if (!r._target.empty()) {
            // Only a request without a failure seals its sink for Settle to finish; otherwise the
            // file is closed right away. The failure must therefore be recorded before Finish is
            // called.
            if (!HasFailed(r) && r._sink) r._sink->Seal();
            else r.CloseFile();
        }
        r._finished = true;
    }

    // Right before delivery: the file body, once its last pieces are written.
    static void Settle(WebRequest &r) {
        if (r._target.empty() || !r._sink) return;
        std::string error = r._sink->Finish(r._fileMd5);
        if (error.empty()) {
            r._sink.reset();
            r._filePending = true;
        } else {
            // A write error that shows up only now turns a transfer that had succeeded into a
            // failed one, before the callback can see it.
            r.Fail(error, true);
            r.CloseFile();
        }
    }

    // The order matters: the file is settled before _done is set and the callback runs, so the
    // callback sees the final outcome. An exception from a callback is logged and stops here, so
    // the rest of the batch still gets delivered.
    static void Deliver(WebRequest &r) {
        if (r._disposed) return;
        Settle(r);
        r._done = true;
        auto callback = std::move(r._completed);
        r._completed = nullptr; // breaks cycles through captures of the request
        if (!callback) return;
        try {
            callback(r);
        } catch (...) {
            LogConsole::Exception(std::current_exception(), "WebRequest " + r._url);
        }
    }

    // Silences a request for good: the callback is dropped and _disposed makes Deliver skip it.
    // The caller detaches first, since the transfer state is destroyed here.
    static void Dispose(WebRequest &r) {
        r._disposed = true;
        r._completed = nullptr;
        r._transfer.reset();
        r.CloseFile();
        r._filePending = false;
    }

    // Called by curl at least once a second while a transfer runs: the minimum-rate check.
    static int OnProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto &r = *static_cast<WebRequest *>(user);
        auto &t = *r._transfer;
        auto now = std::chrono::steady_clock::now();
        // Windows follow one another and do not slide. With 1000 bytes per 10 s and a window
        // opened at 5000 bytes, a total of 5900 after 10 s is only 900 more and stops the
        // transfer, while 6200 opens the next window at 6200.
        if (now - t.windowStart < std::chrono::seconds(r._lowSpeedSeconds)) return 0;
        if (r._downloaded - t.windowBytes < r._lowSpeedBytes) {
            r._localError = "stalled: under " + std::to_string(r._lowSpeedBytes) + " bytes in " +
                            std::to_string(r._lowSpeedSeconds) + " s";
            return 1; // curl stops the transfer
        }
        t.windowStart = now;
        t.windowBytes = r._downloaded;
        return 0;
    }

    static void MarkAborted(WebRequest &r) { r._aborted = true; }
    static bool IsFinished(const WebRequest &r) { return r._finished; }
    static uint64_t &Sequence(WebRequest &r) { return r._sequence; }
    static void SetResponseCode(WebRequest &r, long code) { r._responseCode = code; }
    static const std::string &StatusLine(const WebRequest &r) { return r._statusLine; }
    static const std::string &LocalError(const WebRequest &r) { return r._localError; }
    static void SetExpected(WebRequest &r, int64_t bytes) { r._expected = bytes; }
    static int64_t Expected(const WebRequest &r) { return r._expected; }
    static const std::optional<std::string> &Upload(const WebRequest &r) { return r._upload; }
    static const std::string &UploadType(const WebRequest &r) { return r._uploadContentType; }
    static int LowSpeedSeconds(const WebRequest &r) { return r._lowSpeedSeconds; }
    static int64_t MaxBody(const WebRequest &r) { return r._maxBody; }
    static std::string TooLargeText(const WebRequest &r) { return r.TooLargeText(); }
};

} // namespace detail

using detail::WebAccess;
using Ptr = std::shared_ptr<WebRequest>;

namespace {

struct ClientState {
    CURLM *multi = nullptr;
    std::deque<Ptr> queued;    // http(s) waiting for a slot
    // These entries keep their requests alive while curl holds bare pointers to them, so a request
    // must be detached before its last Ptr goes.
    std::vector<Ptr> running;  // curl transfers
    std::vector<Ptr> reading;  // file reads
    std::vector<Ptr> finished; // waiting for delivery
    std::vector<Ptr> delivering;
    std::vector<CURL *> idle; // easy handles kept for reuse (and their connections' TLS sessions)
    // One read buffer serves all file reads, because ReadFiles hands each chunk on before it reads
    // the next.
    std::vector<char> chunk;
    int maxConcurrent = WebClient::DefaultMaxConcurrent;
    std::string caFile;
    size_t fileChunk = size_t{1} << 20;
    // Stamped on requests by Enqueue and used by Deliver to restore send order. Reset leaves it
    // alone, so numbers keep rising.
    uint64_t sequence = 0;
    bool polling = false;

    ~ClientState() { Close(); }

    // Cleaning up the multi handle also closes its kept-alive connections. Transfers must be
    // detached beforehand; afterwards Multi creates a new handle on demand.
    void Close() {
        for (CURL *easy : idle) curl_easy_cleanup(easy);
        idle.clear();
        if (multi) curl_multi_cleanup(multi);
        multi = nullptr;
    }
};

ClientState &State() {
    static ClientState state;
    return state;
}

CURLM *Multi() {
    auto &s = State();
    if (!s.multi) {
        // Static, so curl's global setup runs once even though the multi handle may be closed and
        // made again. A failed setup is remembered, and later calls throw too.
        static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (!initialised || !(s.multi = curl_multi_init())) throw ZemraException("WebClient: libcurl unavailable");
        curl_multi_setopt(s.multi, CURLMOPT_MAXCONNECTS, 64L);
    }
    return s.multi;
}

// Does nothing when the request is not in the list, so Abort and Remove can try several lists
// without knowing which one holds it.
void Erase(std::vector<Ptr> &list, const WebRequest &r) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Ptr &p) { return p.get() == &r; }), list.end());
}

// Stops the curl side of a request and keeps its easy handle for the next one.
void Detach(WebRequest &r) {
    // Each field is cleared once released, so a second call finds nothing to do.
    auto &t = WebAccess::Transfer(r);
    auto &s = State();
    if (t.easy) {
        // The handle leaves the multi before it is reset and offered to another request. The reset
        // drops all options, including the pointers to this request, but keeps the handle's
        // caches.
        curl_multi_remove_handle(s.multi, t.easy);
        curl_easy_reset(t.easy);
        s.idle.push_back(t.easy);
        t.easy = nullptr;
    }
    // curl reads this list in place during the transfer, so it is freed only after the handle has
    // been detached.
    if (t.headers) curl_slist_free_all(t.headers);
    t.headers = nullptr;
    if (t.sourceFd >= 0) ::close(t.sourceFd);
    t.sourceFd = -1;
}

// The common end of a request, good or bad. The caller has already taken it off its active list
// and recorded any failure, since Finish decides from that whether the file body is sealed or
// closed.
void Finished(const Ptr &r) {
    Detach(*r);
    WebAccess::Finish(*r);
    State().finished.push_back(r);
}

std::string CurlError(CURLcode code, const char *detail) {
    switch (code) {
    case CURLE_COULDNT_CONNECT:
        return "Cannot connect to destination host";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "Cannot resolve destination host";
    case CURLE_OPERATION_TIMEDOUT:
        return "Request timeout";
    case CURLE_TOO_MANY_REDIRECTS:
        return "Redirect limit exceeded";
    case CURLE_PARTIAL_FILE:
        return "Received an incomplete response body";
    case CURLE_GOT_NOTHING:
        return "Received no data in response";
    case CURLE_RECV_ERROR:
        return "Failed to receive data";
    case CURLE_SEND_ERROR:
        return "Failed to send data";
    case CURLE_URL_MALFORMAT:
        return "Malformed URL";
    case CURLE_UNSUPPORTED_PROTOCOL:
        return "Unsupported protocol";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        return std::string("Unable to complete SSL connection: ") + detail;
    default:
        // The error buffer is empty when curl left no message of its own; the generic text for the
        // code is used then.
        return *detail ? std::string(detail) : std::string(curl_easy_strerror(code));
    }
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// A start that fails still ends in Finished, so the sender hears of it through the normal
// delivery. Only a request that curl accepted enters running and takes up a slot. Options are set
// from scratch each time because Detach resets reused handles.
void StartCurl(const Ptr &request) {
    auto &s = State();
    WebRequest &r = *request;
    if (!WebAccess::OpenFile(r)) return Finished(request);
    auto &t = WebAccess::Transfer(r);
    CURL *easy = nullptr;
    if (!s.idle.empty()) {
        easy = s.idle.back();
        s.idle.pop_back();
    } else {
        easy = curl_easy_init();
    }
    if (!easy) {
        WebAccess::Fail(r, "Cannot create a transfer for " + r.Url(), true);
        return Finished(request);
    }
    // Stored at once, so that a later failure here hands the handle back through Detach.
    t.easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, r.Url().c_str());
    // Addresses are used as given: no squashing of "." and ".." segments.
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
    // PerformCurl gets back from curl's completion message to the request through this pointer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &r);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer);
    // Keeps curl from using signals for its timeouts, which does not suit a process with worker
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects have their own protocol list: one that leads to another scheme, such as ftp, ends
    // the transfer as an unsupported protocol.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(WebClient::MaxRedirects));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebAccess::OnWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &r);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebAccess::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &r);
    // Seconds become milliseconds, so 30 gives 30000, and 0 means no limit to curl. The limit
    // covers the whole transfer, redirects included, but not the time spent in the queue.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(r.Timeout()) * 1000L);
    if (WebAccess::LowSpeedSeconds(r) > 0) {
        t.windowStart = std::chrono::steady_clock::now();
        t.windowBytes = 0;
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &WebAccess::OnProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &r);
        // curl leaves progress callbacks off by default; without this line OnProgress would not be
        // called.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    }
    if (!s.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, s.caFile.c_str());

    const auto &upload = WebAccess::Upload(r);
    const std::string &method = r.Method();
    if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
    } else if (method != "GET" || upload) {
        // POSTFIELDS below would turn the request into a POST, so the method name is forced: a
        // PUT, or a GET with a body, keeps its own name while the body travels the same way. A
        // DELETE without a body gets just the name.
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    if (upload || method == "POST") {
        const char *bytes = upload ? upload->data() : "";
        // curl does not copy these bytes, so the upload must stay unchanged in the request until
        // the transfer ends. A POST without an upload still sets an empty body, as curl would
        // otherwise ask its read callback for one.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, bytes);
        // The explicit size lets a body contain zero bytes; without it curl would measure the data
        // as a C string.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(upload ? upload->size() : 0));
    }

    bool hasContentType = false;
    for (const auto &[name, value] : r.RequestHeaders()) {
        // Header names compare without regard to case, and a Content-Type given by the caller wins
        // over the upload's own.
        hasContentType = hasContentType || strcasecmp(name.c_str(), "Content-Type") == 0;
        t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
    }
    if (upload && !hasContentType && !WebAccess::UploadType(r).empty())
        t.headers = curl_slist_append(t.headers, ("Content-Type: " + WebAccess::UploadType(r)).c_str());
    // No "Expect: 100-continue" round trip before a body.
    t.headers = curl_slist_append(t.headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);

    // Adding the handle opens no connection yet; that begins with the next curl_multi_perform.
    if (curl_multi_add_handle(Multi(), easy) != CURLM_OK) {
        WebAccess::Fail(r, "Cannot start a transfer for " + r.Url(), true);
        return Finished(request);
    }
    s.running.push_back(request);
}

// Only curl transfers count against the limit, not file reads. A request that fails to start takes
// no slot, so the loop goes on to the next one in the queue.
void StartQueued() {
    auto &s = State();
    while (!s.queued.empty() && static_cast<int>(s.running.size()) < s.maxConcurrent) {
        Ptr next = std::move(s.queued.front());
        s.queued.pop_front();
        StartCurl(next);
    }
}

// "file://" + absolute path, with any number of slashes after the scheme collapsed to one.
std::string FilePath(std::string_view url) {
    url.remove_prefix(5);
    if (url.substr(0, 2) != "//") return std::string(url);
    while (url.size() > 1 && url[0] == '/' && url[1] == '/') url.remove_prefix(1);
    return std::string(url);
}

void StartFileRead(const Ptr &request, std::string path) {
    WebRequest &r = *request;
    if (!WebAccess::OpenFile(r)) return Finished(request);
    auto &t = WebAccess::Transfer(r);
    t.sourcePath = path;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0) {
        WebAccess::Fail(
            r, errno == ENOENT ? "File not found: " + path : "Cannot read file " + path + ": " + std::strerror(errno),
            true);
        return Finished(request);
    }
    // Handed to the transfer before any further check, so that the failure paths below close it
    // through Detach.
    t.sourceFd = fd;
    // Opening a directory for reading succeeds, so the file type has to be checked separately.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        WebAccess::Fail(r, "Cannot read file " + path + ": not a regular file", true);
        return Finished(request);
    }
    WebAccess::SetExpected(r, static_cast<int64_t>(info.st_size));
    if (WebAccess::MaxBody(r) > 0 && info.st_size > WebAccess::MaxBody(r)) {
        WebAccess::Fail(r, WebAccess::TooLargeText(r), true);
        return Finished(request);
    }
    State().reading.push_back(request);
}

void ReadFiles() {
    auto &s = State();
    if (s.reading.empty()) return;
    // Resized on each pass because SetFileChunkSize may have changed the size. Each file gets one
    // chunk per pass, so several reads advance side by side.
    s.chunk.resize(s.fileChunk);
    // No user code runs here, so the list only shrinks by what this loop finishes.
    for (size_t i = 0; i < s.reading.size();) {
        WebRequest &r = *s.reading[i];
        auto &t = WebAccess::Transfer(r);
        ssize_t n;
        do n = ::read(t.sourceFd, s.chunk.data(), s.chunk.size());
        while (n < 0 && errno == EINTR);
        bool done = false;
        if (n < 0) {
            WebAccess::Fail(r, "Cannot read file " + t.sourcePath + ": " + std::strerror(errno), true);
            done = true;
        } else if (n > 0 && !WebAccess::Receive(r, s.chunk.data(), static_cast<size_t>(n))) {
            WebAccess::Fail(r, WebAccess::LocalError(r), true);
            done = true;
        } else {
            // Done at end of file, or as soon as the size seen at the start has arrived.
            done = n == 0 || r.DownloadedBytes() >= WebAccess::Expected(r);
        }
        if (!done) {
            ++i;
            continue;
        }
        Ptr request = std::move(s.reading[i]);
        // The next entry moves into position i, so the index stays put after a removal. The
        // request itself lives on in the local Ptr.
        s.reading.erase(s.reading.begin() + static_cast<std::ptrdiff_t>(i));
        Finished(request);
    }
}

// Does whatever curl can do without blocking, then collects the transfers that ended and settles
// the outcome of each.
void PerformCurl() {
    auto &s = State();
    if (!s.multi || s.running.empty()) return;
    int active = 0;
    curl_multi_perform(s.multi, &active);
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(s.multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        WebRequest *raw = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char **>(&raw));
        auto found = std::find_if(s.running.begin(), s.running.end(), [&](const Ptr &p) { return p.get() == raw; });
        if (found == s.running.end()) continue;
        // This copy keeps the request alive once it has left running, until Finished puts it on
        // the next list.
        Ptr request = *found;
        s.running.erase(found);
        WebRequest &r = *request;
        // Status and result are read before Finished, because removing the easy handle from the
        // multi invalidates the message.
        long status = 0;
        curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &status);
        WebAccess::SetResponseCode(r, status);
        CURLcode result = message->data.result;
        // The request's own reason comes first, since curl would report a body over the limit or a
        // stall only as a write error or an aborted callback. Transport errors come next, and a
        // complete response of 400 or above last, as an HTTP error carrying its status line, such
        // as "HTTP/1.1 404 Not Found".
        if (!WebAccess::LocalError(r).empty()) {
            WebAccess::Fail(r, WebAccess::LocalError(r), true);
        } else if (result != CURLE_OK) {
            WebAccess::Fail(r, CurlError(result, WebAccess::Transfer(r).errorBuffer), true);
        } else if (status >= 400) {
            const std::string &line = WebAccess::StatusLine(r);
            WebAccess::Fail(r, line.empty() ? "HTTP/1.1 " + std::to_string(status) : line, false);
        }
        Finished(request);
    }
}

void Deliver() {
    auto &s = State();
    if (s.finished.empty()) return;
    // Swapped with a kept buffer: requests sent from callbacks wait for the next frame.
    s.delivering.swap(s.finished);
    // Requests that finished as 7, 3, 5 are delivered as 3, 5, 7. The sort covers one batch: if 4
    // finishes on a later frame, it is delivered then.
    std::stable_sort(s.delivering.begin(), s.delivering.end(),
                     [](const Ptr &a, const Ptr &b) { return WebAccess::Sequence(*a) < WebAccess::Sequence(*b); });
    for (const Ptr &request : s.delivering) WebAccess::Deliver(*request);
    s.delivering.clear();
}

void Reset() {
    auto &s = State();
    // The copies keep the requests alive while the lists are emptied. Clearing comes before
    // disposal, so anything that runs when a callback's captures are destroyed finds the lists
    // empty.
    std::vector<Ptr> all(s.running.begin(), s.running.end());
    all.insert(all.end(), s.queued.begin(), s.queued.end());
    all.insert(all.end(), s.reading.begin(), s.reading.end());
    all.insert(all.end(), s.finished.begin(), s.finished.end());
    all.insert(all.end(), s.delivering.begin(), s.delivering.end());
    s.delivering.clear();
    s.running.clear();
    s.queued.clear();
    s.reading.clear();
    s.finished.clear();
    for (const Ptr &request : all) {
        Detach(*request);
        WebAccess::Dispose(*request);
    }
    // Comes after the loop, because Detach still needs the multi handle and puts easy handles on
    // the idle list that Close frees.
    s.Close();
    s.maxConcurrent = WebClient::DefaultMaxConcurrent;
    s.caFile.clear();
    s.fileChunk = size_t{1} << 20;
    s.polling = false;
}

// Moves every transfer on as far as it can without waiting; delivers nothing.
void Advance() {
    // Queued requests are started on both sides of the work: here so that they take part in this
    // pass, and at the end to refill the slots that PerformCurl has just freed.
    StartQueued();
    PerformCurl();
    ReadFiles();
    StartQueued();
}

// The multi handle while the main thread sleeps on its sockets in Wait, for the workers' signal.
// Never destroyed: a worker may signal while the process exits.
struct Sleeper {
    std::mutex mutex;
    CURLM *multi = nullptr;
};

Sleeper &TheSleeper() {
    static auto *sleeper = new Sleeper;
    return *sleeper;
}

// On a worker, after a job's completion is queued: an uncapped host's wait returns for it.
void WakeSleeper() {
    auto &sleeper = TheSleeper();
    std::lock_guard lock(sleeper.mutex);
    // The wakeup is the one multi call curl allows from another thread. It is made under the lock,
    // so the main thread cannot withdraw and close the handle meanwhile.
    if (sleeper.multi) curl_multi_wakeup(sleeper.multi);
}

// Sleeps on the sockets up to `milliseconds`, woken early by a worker's completion.
void SleepOnSockets(int milliseconds) {
    auto &sleeper = TheSleeper();
    {
        // Held only while publishing the handle; keeping it through the poll would block
        // WakeSleeper until the timeout. A wakeup sent before the poll begins is not lost, as curl
        // makes the next poll return at once.
        std::lock_guard lock(sleeper.mutex);
        sleeper.multi = State().multi;
    }
    // Checked after the handle is published: a completion queued from here on wakes the poll.
    if (!WorkerPool::HasCompletion()) curl_multi_poll(State().multi, nullptr, 0, milliseconds, nullptr);
    std::lock_guard lock(sleeper.mutex);
    sleeper.multi = nullptr;
}

// These three constants are initialised for their side effects, which hook this client into the
// reset, the frame pump and the workers' signal.
const bool registered = ResetRegistry::Register("WebClient", Reset);
// Every frame delivers what finished (phase 2 of Engine::Step).
const bool pumped = (Engine::RegisterCompletionPump("web", [] { WebClient::Poll(); }), true);
const bool signalled = (WorkerPool::SetCompletionSignal(WakeSleeper), true);

} // namespace

void WebClient::Poll() {
    auto &s = State();
    if (s.polling) return; // a completion callback that pumps again
    s.polling = true;
    // The flag must be cleared on an exception too, for instance when Multi finds curl
    // unavailable; otherwise later calls would return at the check above.
    try {
        Advance();
        Deliver();
    } catch (...) {
        s.polling = false;
        throw;
    }
    s.polling = false;
}

void WebClient::Wait(int milliseconds) {
    auto &s = State();
    milliseconds = std::max(0, milliseconds);
    bool slotFree = !s.queued.empty() && static_cast<int>(s.running.size()) < s.maxConcurrent;
    if (!s.finished.empty() || !s.reading.empty() || slotFree || WorkerPool::HasCompletion()) return;
    // The socket wait is preferred while transfers run, because a worker can interrupt it as well.
    // Waiting on the pool alone would miss socket activity.
    if (s.multi && !s.running.empty()) SleepOnSockets(milliseconds);
    else if (WorkerPool::InFlight() > 0) WorkerPool::WaitForCompletion(milliseconds);
}

void WebClient::WaitUntil(std::chrono::steady_clock::time_point deadline) {
    if (Engine::InFrame()) throw ZemraException("WebClient::WaitUntil waits between frames, not inside one");
    auto &s = State();
    for (;;) {
        Advance();
        auto now = std::chrono::steady_clock::now();
        // Tested after Advance, so even a deadline already past gets one pass of work.
        if (now >= deadline) return;
        if (!s.reading.empty()) continue; // the next file chunks need no waiting
        if (!s.multi || s.running.empty()) {
            std::this_thread::sleep_until(deadline); // nothing can start before the next frame
            return;
        }
        // Rounded down so as not to overshoot: with 16.7 ms left the poll gets 16, and below one
        // millisecond it gets 0 and the loop turns until the deadline.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        long due = -1;
        curl_multi_timeout(s.multi, &due);
        if (due == 0) continue; // curl has work now (a transfer just added)
        curl_multi_poll(s.multi, nullptr, 0, static_cast<int>(left), nullptr);
    }
}

void WebClient::SetMaxConcurrent(int count) {
    if (count < 1) throw ZemraException("WebClient: at least one concurrent transfer is needed");
    State().maxConcurrent = count;
}

int WebClient::MaxConcurrent() { return State().maxConcurrent; }

void WebClient::SetCaFile(std::string path) { State().caFile = std::move(path); }

// A chunk of 0 bytes would make read return 0, which ReadFiles takes for the end of the file.
void WebClient::SetFileChunkSize(size_t bytes) { State().fileChunk = std::max<size_t>(bytes, 1); }

void WebClient::CloseIdleConnections() {
    auto &s = State();
    if (s.running.empty()) s.Close();
}

size_t WebClient::RunningCount() { return State().running.size() + State().reading.size(); }
size_t WebClient::QueuedCount() { return State().queued.size(); }
size_t WebClient::PendingCount() { return State().finished.size(); }

void WebClient::Enqueue(Ptr request) {
    auto &s = State();
    (void)registered;
    (void)pumped;
    (void)signalled;
    WebAccess::Sequence(*request) = ++s.sequence;
    WebRequest &r = *request;
    // A request that failed before being sent is not reported from inside this call; it has its
    // sequence number and waits for delivery like the others.
    if (WebAccess::HasFailed(r)) {
        WebAccess::Finish(r);
        s.finished.push_back(std::move(request));
        return;
    }
    std::string_view url = r.Url();
    if (StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://")) {
        s.queued.push_back(std::move(request));
        // Going through the queue even when a slot is free keeps the start order first in, first
        // out.
        StartQueued();
    } else if (StartsWithNoCase(url, "file:")) {
        StartFileRead(request, FilePath(url));
    } else if (auto scheme = url.find("://");
               scheme != std::string_view::npos && scheme > 0 && url.find('/') > scheme) {
        WebAccess::Fail(r, "Unsupported protocol: " + std::string(url.substr(0, scheme)), true);
        Finished(request);
    } else {
        StartFileRead(request, std::string(url));
    }
}

void WebClient::Abort(WebRequest &r) {
    auto &s = State();
    if (WebAccess::IsFinished(r)) return;
    // Holds the request while the lists drop theirs, which may be the last references.
    Ptr request = r.shared_from_this();
    s.queued.erase(std::remove(s.queued.begin(), s.queued.end(), request), s.queued.end());
    Erase(s.running, r);
    Erase(s.reading, r);
    if (auto &t = WebAccess::Transfer(r); t.easy) {
        long status = 0;
        // Keeps a status that had already arrived; it has to be read before Finished detaches the
        // handle.
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        WebAccess::SetResponseCode(r, status);
    }
    WebAccess::MarkAborted(r);
    WebAccess::Fail(r, "Request aborted", true);
    Finished(request);
}

// Unlike Abort, this records no error and puts nothing on the finished list, so no completion
// follows; it only takes the request off the lists and releases its curl and file handles.
void WebClient::Remove(WebRequest &r) {
    auto &s = State();
    Ptr request = r.shared_from_this();
    s.queued.erase(std::remove(s.queued.begin(), s.queued.end(), request), s.queued.end());
    Erase(s.running, r);
    Erase(s.reading, r);
    Erase(s.finished, r);
    Detach(r);
}

} // namespace zemra
