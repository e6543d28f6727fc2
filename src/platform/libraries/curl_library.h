// libcurl, opened at the first download (platform/libraries/optional_library.h).
#pragma once

#include <curl/curl.h>

#include "platform/libraries/optional_library.h"

// X-macro naming each libcurl function the engine calls; every name is passed to X, and
// ENGINE_LIBRARY_TABLE below expands the list for the Curl table, so a function missing from this
// list has no entry there.
#define ENGINE_CURL_FUNCTIONS(X) \
    X(curl_global_init)          \
    X(curl_easy_init)            \
    X(curl_easy_cleanup)         \
    X(curl_easy_setopt)          \
    X(curl_easy_getinfo)         \
    X(curl_slist_append)         \
    X(curl_slist_free_all)       \
    X(curl_multi_init)           \
    X(curl_multi_cleanup)        \
    X(curl_multi_add_handle)     \
    X(curl_multi_remove_handle)  \
    X(curl_multi_perform)        \
    X(curl_multi_poll)           \
    X(curl_multi_wakeup)         \
    X(curl_multi_info_read)      \
    X(curl_url)                  \
    X(curl_url_set)              \
    X(curl_url_get)              \
    X(curl_url_cleanup)          \
    X(curl_free)

// Expands the list above into the Curl library's table; the include that follows comes after it.
ENGINE_LIBRARY_TABLE(Curl, ENGINE_CURL_FUNCTIONS)
#include "platform/libraries/curl_library_other_functions.h"
