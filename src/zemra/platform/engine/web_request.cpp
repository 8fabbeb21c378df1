/*
 * Holds the state of one request from configuration through transfer to result. The setters store
 * checked values until Send sets _sent and hands a shared reference to WebClient; after that
 * CheckNotSent makes them throw. OpenFile, Receive and Fail then gather the body, the byte count
 * and the first error, with the body going to _data or, when a target is set, through a FileSink
 * into a temporary file. A finished file body waits for CommitFile or DiscardFile, and both
 * Dispose and the destructor clean up through CloseFile.
 */
#include "zemra/platform/engine/web_request.h"

#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/detail/file_sink.h"
#include "zemra/platform/engine/detail/web_transfer.h"
#include "zemra/platform/engine/web_client.h"
#include "zemra/platform/formats/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace zemra {

namespace {

bool IEquals(std::string_view a, std::string_view b) {
    // The size test comes first because std::equal reads as many bytes from b as a has. The casts
    // matter since tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool IsToken(std::string_view name) {
    if (name.empty()) return false;
    for (unsigned char c : name) {
        if (std::isalnum(c)) continue;
        // strchr also finds the terminator of its own list, so the c == 0 test is what rejects an
        // embedded NUL.
        if (!std::strchr("!#$%&'*+-.^_`|~", c) || c == 0) return false;
    }
    return true;
}

} // namespace

std::shared_ptr<WebRequest> WebRequest::Create(std::string method, std::string url) {
    if (!IsToken(method)) throw ZemraException("WebRequest: invalid method \"" + method + "\"");
    // make_shared cannot reach the private constructor, hence the plain new. Shared ownership from
    // the start is what lets Send call shared_from_this.
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(method), std::move(url)));
}

WebRequest::WebRequest(std::string method, std::string url) : _method(std::move(method)), _url(std::move(url)) {}

WebRequest::~WebRequest() { CloseFile(); }

void WebRequest::CheckNotSent() const {
    if (_disposed) throw ZemraException("WebRequest: used after Dispose (" + _url + ")");
    if (_sent) throw ZemraException("WebRequest: cannot change a request after Send (" + _url + ")");
}

void WebRequest::SetMethod(std::string method) {
    CheckNotSent();
    if (!IsToken(method)) throw ZemraException("WebRequest: invalid method \"" + method + "\"");
    _method = std::move(method);
}

void WebRequest::SetUrl(std::string url) {
    CheckNotSent();
    _url = std::move(url);
}

void WebRequest::SetTimeout(int seconds) {
    CheckNotSent();
    _timeout = std::max(0, seconds);
}

void WebRequest::SetRequestHeader(const std::string &name, const std::string &value) {
    CheckNotSent();
    if (!IsToken(name)) throw ZemraException("WebRequest: invalid header name \"" + name + "\"");
    // The explicit length 3 keeps the NUL in the search set; a plain literal would end at it. A CR
    // or LF would end the header line early and turn the rest of the value into another header.
    if (value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        throw ZemraException("WebRequest: invalid value for header " + name);
    for (auto &header : _requestHeaders) {
        if (IEquals(header.first, name)) {
            header.second = value;
            return;
        }
    }
    _requestHeaders.emplace_back(name, value);
}

void WebRequest::SetUploadData(std::string bytes, std::string contentType) {
    CheckNotSent();
    if (contentType.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        throw ZemraException("WebRequest: invalid content type");
    _upload = std::move(bytes);
    _uploadContentType = std::move(contentType);
}

void WebRequest::SetDownloadFile(std::filesystem::path target) {
    CheckNotSent();
    // A path such as "out/" is refused because both the temporary name and the rename target need
    // a file name.
    if (target.empty() || !target.has_filename()) throw ZemraException("WebRequest: download file needs a file name");
    _target = std::move(target);
}

void WebRequest::SetLowSpeedLimit(long bytes, int seconds) {
    CheckNotSent();
    _lowSpeedBytes = std::max(0L, bytes);
    _lowSpeedSeconds = std::max(0, seconds);
}

void WebRequest::SetMaxBodyBytes(int64_t bytes) {
    CheckNotSent();
    _maxBody = std::max<int64_t>(0, bytes);
}

std::string WebRequest::TooLargeText() const {
    return _url + ": body larger than " + std::to_string(_maxBody) + " bytes";
}

void WebRequest::SetCompleted(Callback callback) {
    // Disposal is the one state that blocks this setter, so a callback can still be set or
    // replaced after Send.
    if (_disposed) throw ZemraException("WebRequest: used after Dispose (" + _url + ")");
    _completed = std::move(callback);
}

void WebRequest::Send() {
    CheckNotSent();
    // Set before Enqueue so the request is already locked when the client gets it; a second Send
    // throws in CheckNotSent.
    _sent = true;
    WebClient::Enqueue(shared_from_this());
}

bool WebRequest::OpenFile() {
    // A memory body needs no file, and a sink that is already open is kept, so a repeated call
    // does no harm.
    if (_target.empty() || _sink) return true;
    // The temporary file sits in the target's directory because rename cannot cross file systems.
    // "out/a.zip" gives "out/a.zip.part-XXXXXX".
    std::string pattern = (_target.parent_path() / (_target.filename().string() + ".part-XXXXXX")).string();
    if (_target.parent_path().empty()) pattern = _target.filename().string() + ".part-XXXXXX";
    // mkostemp replaces the X characters inside pattern, so afterwards pattern holds the real name
    // that _tempFile must remember.
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        Fail("Cannot write file " + _target.string() + ": " + std::strerror(errno), true);
        return false;
    }
    _tempFile = pattern;
    _sink = std::make_shared<detail::FileSink>(fd, _target.string());
    return true;
}

void WebRequest::Abort() {
    if (!_sent || _done || _disposed || _aborted) return;
    WebClient::Abort(*this);
}

void WebRequest::Dispose() {
    if (_disposed) return;
    // The client may hold the last reference; keep this object alive until Dispose returns.
    auto keep = weak_from_this().lock();
    // Set before the client is told, so a nested Dispose returns at once and the setters already
    // throw.
    _disposed = true;
    if (_sent && !_done) WebClient::Remove(*this);
    _completed = nullptr;
    CloseFile();
    _filePending = false;
    // Swapping with an empty temporary releases the buffer, where clear() would keep its capacity.
    std::string().swap(_data);
}

void WebRequest::Fail(std::string error, bool networkError) {
    if (!_error.empty() || _httpError || _networkError) return; // the first failure is the one reported
    _error = std::move(error);
    _networkError = networkError;
    _httpError = !networkError;
}

bool WebRequest::Receive(const char *data, size_t size) {
    // With a limit of 100 and 90 bytes received, a piece of 20 is refused whole and _downloaded
    // stays 90; a piece of 10 still fits.
    if (_maxBody > 0 && _downloaded + static_cast<int64_t>(size) > _maxBody) {
        _localError = TooLargeText();
        return false;
    }
    _downloaded += static_cast<int64_t>(size);
    if (_sink) return _sink->Append(data, size, _localError);
    if (_target.empty()) {
        // Reserves once, on the first piece, to avoid repeated growth. The 64 MiB cap stops a huge
        // declared length from claiming memory before the bytes arrive.
        if (_data.empty() && _expected > 0 && _expected <= (int64_t{64} << 20))
            _data.reserve(static_cast<size_t>(_expected));
        _data.append(data, size);
        return true;
    }
    // A target is set but no sink is open, so the bytes have nowhere to go.
    return false;
}

void WebRequest::CloseFile() {
    if (_sink) {
        // Pieces still queued keep the descriptor open; the name goes now, so nothing is left.
        _sink->Cancel();
        _sink.reset();
    }
    if (!_tempFile.empty()) {
        // The error_code overload keeps a failed removal from throwing, which matters because the
        // destructor runs this too.
        std::error_code ec;
        std::filesystem::remove(_tempFile, ec);
        _tempFile.clear();
    }
}

bool WebRequest::HasPendingFile() const { return _filePending && !_tempFile.empty(); }

bool WebRequest::CommitFile(std::string *error) {
    if (!HasPendingFile()) {
        if (error) *error = "No finished download to commit for " + _url;
        return false;
    }
    if (::rename(_tempFile.c_str(), _target.c_str()) != 0) {
        // The message reads errno before DiscardFile runs, since removing the file could change
        // it. After a failed rename the download is gone, so another commit finds nothing pending.
        if (error) *error = "Cannot move download into " + _target.string() + ": " + std::strerror(errno);
        DiscardFile();
        return false;
    }
    // Forgetting the old name keeps a later CloseFile from trying to remove it.
    _tempFile.clear();
    _filePending = false;
    return true;
}

void WebRequest::DiscardFile() {
    CloseFile();
    _filePending = false;
}

float WebRequest::DownloadProgress() const {
    if (_done) return 1.0f;
    if (_expected <= 0) return 0.0f;
    // Dividing as double keeps large byte counts exact, and min caps the result when more bytes
    // arrive than were declared.
    return std::min(1.0f, static_cast<float>(static_cast<double>(_downloaded) / static_cast<double>(_expected)));
}

std::string WebRequest::Text() const { return Utf8::Sanitize(_data); }

std::optional<std::string> WebRequest::GetResponseHeader(const std::string &name) const {
    for (const auto &header : _responseHeaders)
        if (IEquals(header.first, name)) return header.second;
    return std::nullopt;
}

} // namespace zemra
