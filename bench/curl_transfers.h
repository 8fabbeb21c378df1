// The hand-rolled client that web benchmarks measure against: one curl multi handle, a fixed number of
// transfers in flight, each finished handle reused at once for the next transfer, as a tuned client would.
// Handles are made once, so a benchmark's loop times only the transfers.
#pragma once

#include <curl/curl.h>

#include <string>
#include <vector>

namespace zemra::bench {

class CurlTransfers {
public:
    explicit CurlTransfers(int inFlight) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        _multi = curl_multi_init();
        for (int i = 0; i < inFlight; ++i) _handles.push_back(curl_easy_init());
    }
    ~CurlTransfers() {
        curl_multi_cleanup(_multi);
        for (CURL *easy : _handles) curl_easy_cleanup(easy);
    }
    CurlTransfers(const CurlTransfers &) = delete;
    CurlTransfers &operator=(const CurlTransfers &) = delete;

    // Runs transfers 0..count-1; setup(easy, i) sets transfer i's options on a reset handle.
    template <typename Setup> void Run(int count, Setup setup) {
        int next = 0, done = 0;
        auto add = [&](CURL *easy) {
            curl_easy_reset(easy);
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            setup(easy, next++);
            curl_multi_add_handle(_multi, easy);
        };
        for (CURL *easy : _handles)
            if (next < count) add(easy);
        while (done < count) {
            int active = 0;
            curl_multi_perform(_multi, &active);
            int left = 0;
            while (CURLMsg *message = curl_multi_info_read(_multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                curl_multi_remove_handle(_multi, message->easy_handle);
                ++done;
                if (next < count) add(message->easy_handle);
            }
        }
    }

    // A write callback that appends the body to the std::string given as CURLOPT_WRITEDATA.
    static size_t AppendTo(char *data, size_t size, size_t count, void *body) {
        static_cast<std::string *>(body)->append(data, size * count);
        return size * count;
    }

private:
    CURLM *_multi = nullptr;
    std::vector<CURL *> _handles;
};

} // namespace zemra::bench
