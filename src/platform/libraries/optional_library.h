// The libraries that a real start does not need and that pull in many
// libraries of their own (the MIDI synthesizer, the network client, the TIFF
// reader, the Theora decoder) are opened the first time a game uses them: most
// games never play MIDI or download, and the dynamic loader's work for them
// was a large part of the executable's start. Which libraries these are, and
// the soname each is opened by, comes from the build (the file CMake found),
// so a distribution with other versions opens its own.
//
// Each library has one header, `platform/libraries/<library>_library.h`: the
// library's own header for the types and constants, the list of the functions
// the engine calls, and ENGINE_LIBRARY_TABLE below, which makes the table, its
// loader and its accessors. The header the build makes beside it turns every
// other function of the library into a name that fails to build, and a table
// function called directly fails to build too: a new call needs its function
// added to the list. With ENGINE_LINK_ALL_LIBRARIES the build links them
// instead and the tables hold the linked functions; call sites stay the same.
//
// A missing library or function leaves its table unset, with a text that says
// what was missing; the first use reports it and the game goes on. While the
// loader's search path could lead into the game folder
// (platform/libraries/search_paths.h), nothing is opened.
#pragma once

#include <array>
#include <string>

#include "platform/libraries/opened_library_list.h"

enum class OptionalLibrary {
#define ENGINE_OPTIONAL_LIBRARY_ENUM(name, soname, file) name,
    ENGINE_OPENED_LIBRARIES(ENGINE_OPTIONAL_LIBRARY_ENUM)
#undef ENGINE_OPTIONAL_LIBRARY_ENUM
};

#ifdef ENGINE_LINK_ALL_LIBRARIES
constexpr bool kLibrariesOpenedOnFirstUse = false;
#else
constexpr bool kLibrariesOpenedOnFirstUse = true;
#endif

// The file name the library is opened by: its soname.
std::string OptionalLibrary_FileName(OptionalLibrary library);
// Why the last open failed; empty when it did not.
std::string OptionalLibrary_Failure(OptionalLibrary library);
// Makes the next use open another file name (empty: the library's own), so
// that a test can have a library be missing. Only while nothing uses it.
void OptionalLibrary_SetFileName(OptionalLibrary library, const std::string& fileName);

namespace platform {

// Opens the file and resolves each name into the pointer beside it; false,
// with the failure text, when the file or a name is missing. Internal to
// ENGINE_LIBRARY_TABLE.
struct LibrarySymbol {
    const char* name;
    void** target;
};
bool OptionalLibrary_Open(OptionalLibrary library, const LibrarySymbol* symbols, int count);

// The one table of each library, never destroyed: the download worker and
// the mixer may still use one at exit.
template <class Table>
Table& LibraryTable() {
    static Table& table = *new Table();
    return table;
}

template <class Table>
const Table* OpenLibraryTable() {
    Table& table = LibraryTable<Table>();
    if constexpr (kLibrariesOpenedOnFirstUse) {
        static const auto symbols = table.Symbols();
        if (!OptionalLibrary_Open(Table::kLibrary, symbols.data(), static_cast<int>(symbols.size())))
            return nullptr;
    }
    return &table;
}

// A function's type without the default arguments that GCC would carry into
// a redeclaration through decltype.
template <class F>
struct PlainFunction;
template <class R, class... A>
struct PlainFunction<R(A...)> {
    using type = R(A...);
};
template <class R, class... A>
struct PlainFunction<R(A..., ...)> {
    using type = R(A..., ...);
};
template <class F>
using PlainFunctionOf = typename PlainFunction<F>::type;

}  // namespace platform

#ifdef ENGINE_LINK_ALL_LIBRARIES
#define ENGINE_LIBRARY_FUNCTION(name) &::name
#else
#define ENGINE_LIBRARY_FUNCTION(name) nullptr
#endif
#define ENGINE_LIBRARY_TABLE_MEMBER(name) decltype(&::name) name = ENGINE_LIBRARY_FUNCTION(name);
#define ENGINE_LIBRARY_TABLE_SYMBOL(name) platform::LibrarySymbol{#name, reinterpret_cast<void**>(&name)},
// A direct call of a listed function fails to build too: it would not link
// where the library is opened on first use.
#define ENGINE_LIBRARY_DIRECT_CALL_ERROR(name) \
    gnu::error("call " #name " through its library table (platform/libraries/optional_library.h)")
#define ENGINE_LIBRARY_TABLE_DIRECT_CALL(name) \
    extern "C" [[ENGINE_LIBRARY_DIRECT_CALL_ERROR(name)]] platform::PlainFunctionOf<decltype(::name)> name;

// The table `<Name>Library` of the functions FUNCTIONS lists, and:
//   `<Name>_Library()` opens the library at the first call; null when it is
//     missing (OptionalLibrary_Failure says why);
//   `<Name>()` is the table of an opened library, only after the call above
//     gave one.
#define ENGINE_LIBRARY_TABLE(Name, FUNCTIONS)                                         \
    struct Name##Library {                                                            \
        static constexpr OptionalLibrary kLibrary = OptionalLibrary::Name;            \
        FUNCTIONS(ENGINE_LIBRARY_TABLE_MEMBER)                                        \
        auto Symbols() { return std::array{FUNCTIONS(ENGINE_LIBRARY_TABLE_SYMBOL)}; } \
    };                                                                                \
    FUNCTIONS(ENGINE_LIBRARY_TABLE_DIRECT_CALL)                                       \
    inline const Name##Library* Name##_Library() {                                    \
        return platform::OpenLibraryTable<Name##Library>();                           \
    }                                                                                 \
    inline const Name##Library& Name() {                                              \
        return platform::LibraryTable<Name##Library>();                               \
    }
