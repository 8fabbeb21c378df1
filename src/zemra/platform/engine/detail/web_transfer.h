// Transport state of one web request while it is in flight; only the web client and the request
// itself look inside.
#pragma once

#include <curl/curl.h>

#include <string>

namespace zemra::detail {

struct WebTransfer {
    CURL *easy = nullptr;
    curl_slist *headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    int sourceFd = -1; // file reads
    std::string sourcePath;
};

} // namespace zemra::detail
