// One web request of the engine: method, URL, headers, optional raw upload, and a body kept in
// memory or written to a file. Completion arrives on the main thread in a later WebClient::Poll,
// never inside Send; failures never throw, misuse (change after Send, bad header) throws
// ZemraException. Main thread only; shared ownership (the client keeps it alive while in flight).
#pragma once

#include "zemra/platform/formats/md5.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zemra {

namespace detail {
class FileSink;
struct WebAccess;
struct WebTransfer;
} // namespace detail

// Send() hands it to WebClient, which runs http/https over libcurl and reads file:// URLs and plain
// paths itself in chunks. Failures set Error() (empty on success), IsNetworkError() (no response, a
// local file problem, abort) or IsHttpError() (status 400 or above); ResponseCode() is 0 without an
// HTTP response (files too). A file body goes to a temporary file beside the target, hashed and
// written on the worker pool as it arrives (in order; done once the last piece is on disk); the caller reads FileMd5() and then CommitFile() renames it into place, or DiscardFile();
// dropping or disposing the request without a commit leaves nothing.
class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    using Header = std::pair<std::string, std::string>;
    using Callback = std::function<void(WebRequest &)>;

    static std::shared_ptr<WebRequest> Create(std::string method, std::string url);
    static std::shared_ptr<WebRequest> Get(std::string url) { return Create("GET", std::move(url)); }

    WebRequest(const WebRequest &) = delete;
    WebRequest &operator=(const WebRequest &) = delete;
    ~WebRequest();

    // ---- before Send
    // For a request created before its method and address are known.
    void SetMethod(std::string method);
    void SetUrl(std::string url);
    // Whole seconds for the whole transfer; 0 (the default) means none.
    void SetTimeout(int seconds);
    // Replaces an earlier value of the same name (case-insensitive). Names must be HTTP tokens and
    // values free of CR, LF and NUL.
    void SetRequestHeader(const std::string &name, const std::string &value);
    void SetUploadData(std::string bytes, std::string contentType);
    // Body to this file instead of memory (committed by CommitFile).
    void SetDownloadFile(std::filesystem::path target);
    // Fails the transfer ("stalled: under N bytes in S s") when fewer than `bytes` body bytes
    // arrive within any `seconds` seconds of real time, waiting for the response included.
    void SetLowSpeedLimit(long bytes, int seconds);
    // Fails the transfer ("<url>: body larger than N bytes") once the body would exceed `bytes`,
    // at once when the declared length does; 0 (the default) means no limit.
    void SetMaxBodyBytes(int64_t bytes);
    // Called once, on completion (also after Abort); never after Dispose.
    void SetCompleted(Callback callback);
    void Send();

    // ---- any time
    // Only while sent and not done: stops the transfer; it then completes with "Request aborted".
    void Abort();
    // Stops whatever runs, frees the body, removes an uncommitted file; no callback after it.
    void Dispose();

    const std::string &Method() const { return _method; }
    const std::string &Url() const { return _url; }
    int Timeout() const { return _timeout; }
    int64_t MaxBodyBytes() const { return _maxBody; }
    const std::vector<Header> &RequestHeaders() const { return _requestHeaders; }
    bool IsSent() const { return _sent; }
    bool IsDone() const { return _done; }
    bool IsDisposed() const { return _disposed; }

    // ---- results (valid once done)
    long ResponseCode() const { return _responseCode; }
    const std::string &Error() const { return _error; }
    // The final response's status line ("HTTP/1.1 201 Created"); empty without a response.
    const std::string &StatusLine() const { return _statusLine; }
    bool IsHttpError() const { return _httpError; }
    bool IsNetworkError() const { return _networkError; }
    // 0..1 from Content-Length (or the file's size) while running; 0 when the length is unknown; 1 when done.
    float DownloadProgress() const;
    int64_t DownloadedBytes() const { return _downloaded; }
    // Body bytes kept in memory (empty for a file body).
    const std::string &Data() const { return _data; }
    // The body as UTF-8 text, ill-formed sequences replaced by U+FFFD.
    std::string Text() const;
    // Headers of the final response, in arrival order.
    const std::vector<Header> &ResponseHeaders() const { return _responseHeaders; }
    // First header of that name (case-insensitive), nullopt when absent.
    std::optional<std::string> GetResponseHeader(const std::string &name) const;

    // ---- file body
    const std::filesystem::path &DownloadFile() const { return _target; }
    // Hex MD5 of the file body, set when the transfer ends ("" before, and for a memory body).
    const std::string &FileMd5() const { return _fileMd5; }
    // True while a finished body waits for CommitFile or DiscardFile.
    bool HasPendingFile() const;
    // Renames the finished body into place (replacing the target). False, with `error` set when
    // given, when there is none (not done, failed, discarded) or the rename fails.
    bool CommitFile(std::string *error = nullptr);
    void DiscardFile();

private:
    WebRequest(std::string method, std::string url);
    void CheckNotSent() const;
    // Takes body bytes from the transport; false (with the error recorded) when the body is too
    // large or the file write fails.
    bool Receive(const char *data, size_t size);
    void Fail(std::string error, bool networkError);
    std::string TooLargeText() const;
    // Creates the temporary file of a file body when its transfer starts (not at Send, so requests
    // queued for a slot hold no descriptor); false, with the request failed, when it cannot.
    bool OpenFile();
    // Drops the temporary file and stops what is still to be written into it.
    void CloseFile();

    friend struct detail::WebAccess;

    std::string _method;
    std::string _url;
    int _timeout = 0;
    std::vector<Header> _requestHeaders;
    std::optional<std::string> _upload;
    std::string _uploadContentType;
    long _lowSpeedBytes = 0;
    int _lowSpeedSeconds = 0;
    int64_t _maxBody = 0;
    Callback _completed;

    bool _sent = false;
    bool _done = false;
    bool _disposed = false;
    bool _aborted = false;
    bool _finished = false; // result known, waiting for delivery
    uint64_t _sequence = 0;

    long _responseCode = 0;
    std::string _error;
    bool _httpError = false;
    bool _networkError = false;
    int64_t _downloaded = 0;
    int64_t _expected = -1; // Content-Length or file size; -1 when unknown
    std::string _data;
    std::string _statusLine;
    std::vector<Header> _responseHeaders;

    std::filesystem::path _target;
    std::filesystem::path _tempFile;
    std::shared_ptr<detail::FileSink> _sink; // the open temporary file
    bool _filePending = false;
    std::string _fileMd5;
    std::string _localError; // a file write that failed mid-transfer

    std::unique_ptr<detail::WebTransfer> _transfer; // transport state while in flight
};

} // namespace zemra
