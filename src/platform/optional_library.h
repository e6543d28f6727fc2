// Libraries that only some games need, or need only once something plays
// (the MIDI synthesizer, the network client, the TIFF and JPEG image
// readers, the Vorbis, Opus, MP3 and Theora decoders, the sample-rate
// converter, the font renderer and the installed-font lookup) are opened the first time a game uses them, not
// at start: most games never play MIDI or download, and the dynamic loader's work for them was most of the
// engine's start. Each library is opened once by its versioned file name and the functions the engine calls
// are resolved into a table; a missing library or function leaves the table unset, with a text that says what
// was missing.
#pragma once

#include <string>

enum class OptionalLibrary {
    FluidSynth,
    Curl,
    Tiff,
    OpusFile,
    Mpg123,
    Theora,
    Jpeg,
    VorbisFile,
    Soxr,
    FreeType,
    FontConfig
};

// The file name the library is opened by (its versioned name).
std::string OptionalLibrary_FileName(OptionalLibrary library);
// Why the last open failed; empty when it did not.
std::string OptionalLibrary_Failure(OptionalLibrary library);
// Makes the next use open another file name (empty: the library's own), so
// that a test can have a library be missing. Only while nothing uses it.
void OptionalLibrary_SetFileName(OptionalLibrary library, const std::string& fileName);

namespace platform {

// Opens the file and resolves each name into the pointer beside it; false,
// with the failure text, when the file or a name is missing. Internal to
// the tables of the libraries.
struct LibrarySymbol {
    const char* name;
    void** target;
};
bool OptionalLibrary_Open(OptionalLibrary library, const LibrarySymbol* symbols, int count);
// The table once its library is open, else null.
template <class Table, int Count>
const Table* OptionalLibrary_Table(OptionalLibrary library, const Table& table,
                                   const LibrarySymbol (&symbols)[Count]) {
    return OptionalLibrary_Open(library, symbols, Count) ? &table : nullptr;
}
// The one table of each library, never destroyed: the download worker and
// the mixer may still use one at exit.
template <class Table>
Table& LibraryTable() {
    static Table& table = *new Table();
    return table;
}
// The name a function is exported under: the headers of some libraries make
// the names they declare macros for the exported ones.
#define ENGINE_LIBRARY_SYMBOL_NAME(name) ENGINE_LIBRARY_SYMBOL_TEXT(name)
#define ENGINE_LIBRARY_SYMBOL_TEXT(name) #name

}  // namespace platform
