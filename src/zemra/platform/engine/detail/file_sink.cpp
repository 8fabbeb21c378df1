#include "zemra/platform/engine/detail/file_sink.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace zemra::detail {

namespace {
// Pieces large enough that posting costs nothing beside hashing them; a cap on what may wait so
// a fast transfer to a slow disk cannot fill memory.
constexpr size_t PieceBytes = size_t{256} << 10;
constexpr size_t MaxQueuedBytes = size_t{4} << 20;
} // namespace

FileSink::FileSink(int fd, std::string target) : _target(std::move(target)), _fd(fd) {}

FileSink::~FileSink() {
    if (_fd >= 0) ::close(_fd);
}

std::string FileSink::ErrorText() {
    std::lock_guard lock(_mutex);
    return _error;
}

bool FileSink::Append(const char *data, size_t size, std::string &error) {
    if (_failed.load(std::memory_order_acquire)) {
        error = ErrorText();
        return false;
    }
    _buffer.append(data, size);
    if (_buffer.size() >= PieceBytes) Flush();
    return true;
}

void FileSink::Seal() { Flush(); }

void FileSink::Flush() {
    if (_buffer.empty()) return;
    auto piece = std::make_shared<std::string>(std::move(_buffer));
    _buffer = std::string();
    {
        std::unique_lock lock(_mutex);
        _room.wait(lock, [&] { return _queued < MaxQueuedBytes; });
        _queued += piece->size();
    }
    _strand.Post([self = shared_from_this(), piece] {
        self->Write(*piece);
        {
            std::lock_guard lock(self->_mutex);
            self->_queued -= piece->size();
        }
        self->_room.notify_one();
    });
}

void FileSink::Write(const std::string &bytes) {
    if (_cancelled.load(std::memory_order_relaxed) || _failed.load(std::memory_order_relaxed)) return;
    _md5.Update(bytes.data(), bytes.size());
    const char *data = bytes.data();
    size_t size = bytes.size();
    while (size > 0) {
        ssize_t n = ::write(_fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::lock_guard lock(_mutex);
            _error = "Cannot write file " + _target + ": " + std::strerror(n < 0 ? errno : ENOSPC);
            _failed.store(true, std::memory_order_release);
            return;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

std::string FileSink::Finish(std::string &md5) {
    // Once the pieces posted are written the strand is idle, so bytes not sealed (under one
    // piece) are taken here: the request completes in the same frame as its transfer.
    {
        std::unique_lock lock(_mutex);
        _room.wait(lock, [&] { return _queued == 0; });
    }
    Write(_buffer);
    _buffer = std::string();
    ::close(_fd);
    _fd = -1;
    if (_failed.load(std::memory_order_acquire)) return ErrorText();
    md5 = _md5.FinishHex();
    return {};
}

void FileSink::Cancel() {
    _cancelled.store(true, std::memory_order_relaxed);
    _buffer = std::string();
}

} // namespace zemra::detail
