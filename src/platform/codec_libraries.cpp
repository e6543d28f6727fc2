/*
 * Fills the function tables of the four codec libraries: each _Library call hands
 * OptionalLibrary_Table the library's kind, its table and a list pairing every symbol name with
 * the table member that receives it. The plain accessors return the same tables without opening
 * anything, so they are read only after the matching _Library call gave non-null.
 */
#include "platform/codec_libraries.h"

#include "platform/optional_library.h"

using platform::LibraryTable;

// Pairs a function's symbol name with the address of the member of t, the enclosing function's
// table, that receives it.
#define ENGINE_CODEC_SYMBOL(name) {ENGINE_LIBRARY_SYMBOL_NAME(name), reinterpret_cast<void**>(&t.name)},

const VorbisFileLibrary* VorbisFile_Library() {
    VorbisFileLibrary& t = LibraryTable<VorbisFileLibrary>();
    // Built once, from the first call's t: every later call relies on LibraryTable handing back
    // that same table.
    static const platform::LibrarySymbol kSymbols[] = {ENGINE_VORBISFILE_FUNCTIONS(ENGINE_CODEC_SYMBOL)};
    return platform::OptionalLibrary_Table(OptionalLibrary::VorbisFile, t, kSymbols);
}

const OpusFileLibrary* OpusFile_Library() {
    OpusFileLibrary& t = LibraryTable<OpusFileLibrary>();
    static const platform::LibrarySymbol kSymbols[] = {ENGINE_OPUSFILE_FUNCTIONS(ENGINE_CODEC_SYMBOL)};
    return platform::OptionalLibrary_Table(OptionalLibrary::OpusFile, t, kSymbols);
}

const Mpg123Library* Mpg123_Library() {
    Mpg123Library& t = LibraryTable<Mpg123Library>();
    static const platform::LibrarySymbol kSymbols[] = {ENGINE_MPG123_FUNCTIONS(ENGINE_CODEC_SYMBOL)};
    return platform::OptionalLibrary_Table(OptionalLibrary::Mpg123, t, kSymbols);
}

const TheoraLibrary* Theora_Library() {
    TheoraLibrary& t = LibraryTable<TheoraLibrary>();
    static const platform::LibrarySymbol kSymbols[] = {ENGINE_THEORA_FUNCTIONS(ENGINE_CODEC_SYMBOL)};
    return platform::OptionalLibrary_Table(OptionalLibrary::Theora, t, kSymbols);
}

#undef ENGINE_CODEC_SYMBOL

const VorbisFileLibrary& VorbisFile() {
    return LibraryTable<VorbisFileLibrary>();
}

const OpusFileLibrary& OpusFile() {
    return LibraryTable<OpusFileLibrary>();
}

const Mpg123Library& Mpg123() {
    return LibraryTable<Mpg123Library>();
}

const TheoraLibrary& Theora() {
    return LibraryTable<TheoraLibrary>();
}
