/*
 * Fills curl's function table by symbol, each listed name given back its curl_ prefix; Curl()
 * reads the same table without opening the library.
 */
#include "platform/curl_library.h"

#include "platform/optional_library.h"

namespace {

CurlLibrary& table() {
    // Never destroyed.
    static CurlLibrary& functions = *new CurlLibrary();
    return functions;
}

}  // namespace

const CurlLibrary* Curl_Library() {
    CurlLibrary& t = table();
    static const platform::LibrarySymbol kSymbols[] = {
#define ENGINE_CURL_SYMBOL(name) {"curl_" #name, reinterpret_cast<void**>(&t.name)},
        ENGINE_CURL_FUNCTIONS(ENGINE_CURL_SYMBOL)
#undef ENGINE_CURL_SYMBOL
    };
    return platform::OptionalLibrary_Table(OptionalLibrary::Curl, t, kSymbols);
}

const CurlLibrary& Curl() {
    return table();
}
