#include "platform/codec_libraries.h"

#include "platform/optional_library.h"

namespace {

VorbisFileLibrary& vorbisTable() {
    static VorbisFileLibrary& t = *new VorbisFileLibrary();
    return t;
}

OpusFileLibrary& opusTable() {
    static OpusFileLibrary& t = *new OpusFileLibrary();
    return t;
}

Mpg123Library& mpg123Table() {
    static Mpg123Library& t = *new Mpg123Library();
    return t;
}

TheoraLibrary& theoraTable() {
    static TheoraLibrary& t = *new TheoraLibrary();
    return t;
}

}  // namespace

#define ENGINE_CODEC_SYMBOL(name) {ENGINE_LIBRARY_SYMBOL_NAME(name), reinterpret_cast<void**>(&t.name)},

const VorbisFileLibrary* VorbisFile_Library() {
    VorbisFileLibrary& t = vorbisTable();
    static const platform::LibrarySymbol kSymbols[] = {ENGINE_VORBISFILE_FUNCTIONS(ENGINE_CODEC_SYMBOL)};
    return platform::OptionalLibrary_Table(OptionalLibrary::VorbisFile, t, kSymbols);
}

const OpusFileLibrary* OpusFile_Library() {
    OpusFileLibrary& t = opusTable();
    static const platform::LibrarySymbol kSymbols[] = {ENGINE_OPUSFILE_FUNCTIONS(ENGINE_CODEC_SYMBOL)};
    return platform::OptionalLibrary_Table(OptionalLibrary::OpusFile, t, kSymbols);
}

const Mpg123Library* Mpg123_Library() {
    Mpg123Library& t = mpg123Table();
    static const platform::LibrarySymbol kSymbols[] = {ENGINE_MPG123_FUNCTIONS(ENGINE_CODEC_SYMBOL)};
    return platform::OptionalLibrary_Table(OptionalLibrary::Mpg123, t, kSymbols);
}

const TheoraLibrary* Theora_Library() {
    TheoraLibrary& t = theoraTable();
    static const platform::LibrarySymbol kSymbols[] = {ENGINE_THEORA_FUNCTIONS(ENGINE_CODEC_SYMBOL)};
    return platform::OptionalLibrary_Table(OptionalLibrary::Theora, t, kSymbols);
}

#undef ENGINE_CODEC_SYMBOL

const VorbisFileLibrary& VorbisFile() {
    return vorbisTable();
}

const OpusFileLibrary& OpusFile() {
    return opusTable();
}

const Mpg123Library& Mpg123() {
    return mpg123Table();
}

const TheoraLibrary& Theora() {
    return theoraTable();
}
