// The engine's web transport: one libcurl multi handle for http/https and our own chunked reader for
// file:// URLs and plain paths, driven by Engine::Step through Poll() once a frame. Completions come
// in send order on the main thread. Main thread only; ResetForTests disposes every request silently
// and closes all connections.
#pragma once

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
    // Blocks up to `milliseconds` until a socket has activity; returns at once when Poll has work
    // that needs no waiting (a finished request, a file chunk, a free slot for a queued request).
    // For launchers and tests that step frames as fast as the network allows.
    static void Wait(int milliseconds);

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
