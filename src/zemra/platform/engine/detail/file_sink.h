// The worker side of a file body: bytes handed over by the web client on the main thread are
// hashed and written to the temporary file on a worker strand, in arrival order, so a frame does
// not wait for a large file's MD5. Shared by the request and the pieces in flight: the descriptor
// closes when the last of them lets go. The main thread blocks only while too much is queued and
// at the end, for the pieces still queued.
#pragma once

#include "zemra/platform/formats/md5.h"
#include "zemra/platform/tasks/worker_strand.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace zemra::detail {

class FileSink : public std::enable_shared_from_this<FileSink> {
public:
    FileSink(int fd, std::string target);
    ~FileSink();
    FileSink(const FileSink &) = delete;
    FileSink &operator=(const FileSink &) = delete;

    // ---- main thread
    // False, with `error` set, once an earlier write has failed.
    bool Append(const char *data, size_t size, std::string &error);
    // The body is complete: its last bytes go to the strand as well, so that they are hashed and
    // written while the main thread goes on (Finish then only waits for them).
    void Seal();
    // Waits for the pieces posted, writes what is left and closes the file; sets `md5` (hex of
    // everything written) and returns "", or returns the write error ("Cannot write file ...").
    std::string Finish(std::string &md5);
    // Pieces not yet run do nothing; nothing is reported.
    void Cancel();

private:
    void Flush();
    void Write(const std::string &bytes); // a strand piece, or Finish once the strand is idle
    std::string ErrorText();

    WorkerStrand _strand;
    const std::string _target;
    std::string _buffer; // main thread
    // Strand pieces only (and Finish, once they are done):
    int _fd;
    Md5 _md5;

    std::atomic<bool> _failed{false};
    std::atomic<bool> _cancelled{false};
    std::mutex _mutex;
    std::condition_variable _room;
    size_t _queued = 0;  // bytes posted and not yet written
    std::string _error; // the first write failure
};

} // namespace zemra::detail
