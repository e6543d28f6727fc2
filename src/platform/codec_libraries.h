// The decoders of the sound and movie formats (Ogg Vorbis, Ogg Opus, MP3,
// Theora), opened by the first sound or movie of their kind: the functions
// the engine calls, as tables. The headers give only the types and constants.
// Without its library a file of that kind is not read.
#pragma once

// The header's ready-made callback sets call the C library's file functions:
// the engine reads through its own.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <mpg123.h>
#include <opus/opusfile.h>
#include <theora/theoradec.h>
#include <vorbis/vorbisfile.h>

#define ENGINE_VORBISFILE_FUNCTIONS(X) \
    X(ov_open_callbacks)               \
    X(ov_clear)                        \
    X(ov_info)                         \
    X(ov_streams)                      \
    X(ov_pcm_total)                    \
    X(ov_comment)                      \
    X(ov_read_float)                   \
    X(ov_pcm_seek)

#define ENGINE_OPUSFILE_FUNCTIONS(X) \
    X(op_open_memory)                \
    X(op_free)                       \
    X(op_pcm_total)                  \
    X(op_tags)                       \
    X(op_read_float_stereo)          \
    X(op_pcm_seek)

#define ENGINE_MPG123_FUNCTIONS(X)  \
    X(mpg123_new)                   \
    X(mpg123_delete)                \
    X(mpg123_param)                 \
    X(mpg123_format_none)           \
    X(mpg123_format)                \
    X(mpg123_rates)                 \
    X(mpg123_replace_reader_handle) \
    X(mpg123_open_handle)           \
    X(mpg123_close)                 \
    X(mpg123_getformat)             \
    X(mpg123_scan)                  \
    X(mpg123_length)                \
    X(mpg123_seek)                  \
    X(mpg123_read)

#define ENGINE_THEORA_FUNCTIONS(X) \
    X(th_info_init)                \
    X(th_info_clear)               \
    X(th_comment_init)             \
    X(th_comment_clear)            \
    X(th_decode_headerin)          \
    X(th_decode_alloc)             \
    X(th_decode_free)              \
    X(th_setup_free)               \
    X(th_decode_packetin)          \
    X(th_decode_ycbcr_out)

#define ENGINE_CODEC_MEMBER(name) decltype(&::name) name = nullptr;
struct VorbisFileLibrary {
    ENGINE_VORBISFILE_FUNCTIONS(ENGINE_CODEC_MEMBER)
};
struct OpusFileLibrary {
    ENGINE_OPUSFILE_FUNCTIONS(ENGINE_CODEC_MEMBER)
};
struct Mpg123Library {
    ENGINE_MPG123_FUNCTIONS(ENGINE_CODEC_MEMBER)
};
struct TheoraLibrary {
    ENGINE_THEORA_FUNCTIONS(ENGINE_CODEC_MEMBER)
};
#undef ENGINE_CODEC_MEMBER

// Each opens its library at the first call; null when it is missing
// (OptionalLibrary_Failure says why).
const VorbisFileLibrary* VorbisFile_Library();
const OpusFileLibrary* OpusFile_Library();
const Mpg123Library* Mpg123_Library();
const TheoraLibrary* Theora_Library();
// The tables of opened libraries: only after the call above gave one.
const VorbisFileLibrary& VorbisFile();
const OpusFileLibrary& OpusFile();
const Mpg123Library& Mpg123();
const TheoraLibrary& Theora();
