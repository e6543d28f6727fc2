// libcurl, opened at the first download: the functions the engine calls, as
// a table. The header gives only the types and constants.
#pragma once

#include <curl/curl.h>

// The curl_ prefix is left off: the header makes some of these names macros.
#define ENGINE_CURL_FUNCTIONS(X) \
    X(global_init)               \
    X(easy_init)                 \
    X(easy_cleanup)              \
    X(easy_setopt)               \
    X(easy_getinfo)              \
    X(slist_append)              \
    X(slist_free_all)            \
    X(multi_init)                \
    X(multi_cleanup)             \
    X(multi_add_handle)          \
    X(multi_remove_handle)       \
    X(multi_perform)             \
    X(multi_poll)                \
    X(multi_wakeup)              \
    X(multi_info_read)           \
    X(url)                       \
    X(url_set)                   \
    X(url_get)                   \
    X(url_cleanup)               \
    X(free)

struct CurlLibrary {
#define ENGINE_CURL_MEMBER(name) decltype(&::curl_##name) name = nullptr;
    ENGINE_CURL_FUNCTIONS(ENGINE_CURL_MEMBER)
#undef ENGINE_CURL_MEMBER
};

// Opens the library at the first call; null when it is missing
// (OptionalLibrary_Failure says why).
const CurlLibrary* Curl_Library();
// The table of an opened library: only after Curl_Library gave one.
const CurlLibrary& Curl();
