// Transport state of one web request while it is in flight; only the web client and the request
// itself look inside.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace zemra::detail {

struct WebTransfer {
    CURL *easy = nullptr;
    curl_slist *headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    int sourceFd = -1; // file reads
    std::string sourcePath;
    // The minimum-rate window: when it began and the body bytes seen by then.
    std::chrono::steady_clock::time_point windowStart;
    int64_t windowBytes = 0;
};

} // namespace zemra::detail
