// The engine's web transport: one libcurl multi handle for http/https and our own chunked reader for
// file:// URLs and plain paths, driven by Engine::Step through Poll() once a frame and, between
// frames, by the host's idle wait (WaitUntil). Completions come in send order on the main thread,
// only from Poll. Main thread only; ResetForTests disposes every request silently and closes all
// connections.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace zemra {

class WebRequest;

// Poll() (the "web" completion pump, registered when the library loads) starts queued transfers (at
// most MaxConcurrent at once, FIFO beyond), drives curl without blocking, reads the next file chunks,
// and delivers what finished. Connections to the same host are kept alive and reused; redirects are
// followed up to MaxRedirects (http/https only); TLS peers are always verified (SetCaFile adds a CA
// bundle).
class WebClient {
public:
    static constexpr int DefaultMaxConcurrent = 8;
    static constexpr int MaxRedirects = 8;

    static void Poll();
    // Blocks up to `milliseconds` until a socket has activity or a worker-pool completion is ready
    // (the workers wake it); returns at once when Poll or the pool has work that needs no waiting
    // (a finished request, a file chunk, a free slot for a queued request, a completion) or when
    // nothing is in flight. For launchers and tests that step frames as fast as the work allows.
    static void Wait(int milliseconds);
    // A capped frame loop's idle time until its next frame: waits on the sockets, runs the
    // transfers, refills free slots from the queue in queue order and reads file chunks until
    // `deadline`, on the calling (main) thread. Delivers nothing: what finished is handed to its
    // callers by the next frame's Poll, in send order, as if the frame had done all the work.
    // Not from inside a frame (throws ZemraException).
    static void WaitUntil(std::chrono::steady_clock::time_point deadline);

    // At least 1; applies to transfers started after the call.
    static void SetMaxConcurrent(int count);
    static int MaxConcurrent();
    // The CA bundle that verifies TLS peers instead of the system's (empty: the system's store).
    // Verification itself is never turned off.
    static void SetCaFile(std::string path);
    // Bytes read from files per request per Poll.
    static void SetFileChunkSize(size_t bytes);

    // Closes the kept-alive connections when no transfer runs (a server that is going away);
    // otherwise does nothing.
    static void CloseIdleConnections();

    static size_t RunningCount(); // curl transfers and file reads in progress
    static size_t QueuedCount();  // waiting for a transfer slot
    static size_t PendingCount(); // finished, waiting to be delivered

private:
    friend class WebRequest;
    static void Enqueue(std::shared_ptr<WebRequest> request);
    static void Abort(WebRequest &request);
    static void Remove(WebRequest &request);
};

} // namespace zemra
