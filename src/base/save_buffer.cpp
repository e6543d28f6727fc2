/*
 * Implements the save cursor: fields are written little-endian into a byte buffer and read back
 * with bounds checks. The measuring pass (null buffer) only advances Position, which gives the
 * size a writing pass will fill. After BeginRead, every read checks its width against End. A
 * failing read sets OverRead and does not advance, so a section reader can chain reads and test
 * once. Strings are stored as a count that includes the trailing zero; texts read back are
 * converted from the game's code page unless Utf8 is set.
 */
#include "base/save_buffer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/error_report.h"
#include "base/escaped_text.h"
#include "base/text_encoding.h"

void SaveBufferRecord::BeginRead(const uint8_t* data, int32_t size, bool utf8) {
    Data = const_cast<uint8_t*>(data);
    Position = 0;
    SizeOnly = 0;
    ItemWidth = 0;
    // A negative size counts as an empty buffer, so every later read fails with OverRead.
    End = size < 0 ? 0 : size;
    OverRead = 0;
    Utf8 = utf8 ? 1 : 0;
}

void SaveBufferRecord::BeginWrite(uint8_t* data) {
    Data = data;
    Position = 0;
    // A null buffer selects the measuring pass, in which WriteBytes only counts.
    SizeOnly = data ? 0 : 1;
    ItemWidth = 0;
    OverRead = 0;
}

void SaveBufferRecord::WriteBytes(const void* bytes, int32_t count) {
    if (count < 0) count = 0;
    // A state that a position cannot measure stays at the largest position:
    // past every ceiling on a save's size, so its buffer is never made.
    if (count > std::numeric_limits<int32_t>::max() - Position) {
        Position = std::numeric_limits<int32_t>::max();
        ItemWidth = count;
        return;
    }
    // Writes check no End: the buffer given to the writing pass must hold every byte the measuring
    // pass counted.
    if (!SizeOnly && Data && count > 0) std::memcpy(Data + Position, bytes, static_cast<size_t>(count));
    Position += count;
    ItemWidth = count;
}

void SaveBufferRecord::WriteU8(uint8_t v) {
    WriteBytes(&v, 1);
}

void SaveBufferRecord::WriteU16(uint16_t v) {
    // The low byte comes first: 0x1234 is stored as 34 12.
    uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    WriteBytes(b, 2);
}

void SaveBufferRecord::WriteI16(int16_t v) {
    WriteU16(static_cast<uint16_t>(v));
}

void SaveBufferRecord::WriteU32(uint32_t v) {
    uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                    static_cast<uint8_t>(v >> 24)};
    WriteBytes(b, 4);
}

void SaveBufferRecord::WriteI32(int32_t v) {
    WriteU32(static_cast<uint32_t>(v));
}

void SaveBufferRecord::WriteF32(float v) {
    uint32_t bits;
    // The float's bit pattern is stored, so ReadF32 gives back exactly the same value.
    std::memcpy(&bits, &v, 4);
    WriteU32(bits);
}

void SaveBufferRecord::WriteShortString(const std::string& text) {
    // The count is a u16 that includes the zero: longer texts are cut at the
    // last whole UTF-8 character that fits, and the cut is logged once, in
    // the writing pass.
    constexpr size_t kMaxLength = 0xFFFE;
    // strlen stops at the first zero byte, so anything after an embedded zero is not written.
    size_t length = std::strlen(text.c_str());
    if (length > kMaxLength) {
        length = kMaxLength;
        // Steps back over continuation bytes (10xxxxxx), so the cut falls just before a lead byte
        // and no character is split.
        while (length > 0 && (static_cast<uint8_t>(text[length]) & 0xC0) == 0x80)
            --length;
        if (!SizeOnly)
            AppendDebugLog("save data: a text of " + std::to_string(std::strlen(text.c_str())) +
                           " bytes was cut to " + std::to_string(length));
    }
    WriteU16(static_cast<uint16_t>(length + 1));
    WriteBytes(text.c_str(), static_cast<int32_t>(length));
    WriteU8(0);
    // ItemWidth covers the text and its zero, not the two-byte count.
    ItemWidth = static_cast<int32_t>(length + 1);
}

void SaveBufferRecord::WriteLongString(const std::string& text) {
    size_t length = std::strlen(text.c_str());
    WriteI32(static_cast<int32_t>(length + 1));
    WriteBytes(text.c_str(), static_cast<int32_t>(length));
    WriteU8(0);
    ItemWidth = static_cast<int32_t>(length + 1);
}

bool SaveBufferRecord::ReadBytes(void* bytes, int32_t count) {
    // The sum is taken in 64 bits so that it cannot overflow: Position 10, count 4, End 12 gives
    // 14 > 12, which is refused with Position unchanged.
    if (count < 0 || !Data || int64_t{Position} + count > End) {
        OverRead = 1;
        return false;
    }
    if (count > 0) std::memcpy(bytes, Data + Position, static_cast<size_t>(count));
    Position += count;
    ItemWidth = count;
    return true;
}

bool SaveBufferRecord::ReadU8(uint8_t* v) {
    return ReadBytes(v, 1);
}

bool SaveBufferRecord::ReadU16(uint16_t* v) {
    uint8_t b[2];
    if (!ReadBytes(b, 2)) return false;
    *v = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool SaveBufferRecord::ReadI16(int16_t* v) {
    uint16_t u;
    if (!ReadU16(&u)) return false;
    *v = static_cast<int16_t>(u);
    return true;
}

bool SaveBufferRecord::ReadU32(uint32_t* v) {
    uint8_t b[4];
    if (!ReadBytes(b, 4)) return false;
    *v = uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
    return true;
}

bool SaveBufferRecord::ReadI32(int32_t* v) {
    uint32_t u;
    if (!ReadU32(&u)) return false;
    *v = static_cast<int32_t>(u);
    return true;
}

bool SaveBufferRecord::ReadF32(float* v) {
    uint32_t u;
    if (!ReadU32(&u)) return false;
    std::memcpy(v, &u, 4);
    return true;
}

namespace {

bool readStringBody(SaveBufferRecord& b, int32_t count, std::string* text) {
    if (count < 0 || int64_t{b.Position} + count > b.End) {
        b.OverRead = 1;
        return false;
    }
    // The stored text ends at its first zero byte.
    const char* start = reinterpret_cast<const char*>(b.Data + b.Position);
    // strnlen scans at most count bytes, so a body without a zero stays inside the buffer;
    // Position still advances by the full count.
    size_t length = strnlen(start, static_cast<size_t>(count));
    std::string raw(start, length);
    *text = b.Utf8 ? raw : EscapedCodePageToUtf8(raw, GameLocaleName());
    b.Position += count;
    b.ItemWidth = count;
    return true;
}

}  // namespace

bool SaveBufferRecord::ReadShortString(std::string* text) {
    uint16_t count;
    if (!ReadU16(&count)) return false;
    // A u16 count is never negative; a count of 0 reads as an empty text.
    return readStringBody(*this, count, text);
}

bool SaveBufferRecord::ReadLongString(std::string* text) {
    int32_t count;
    if (!ReadI32(&count)) return false;
    return readStringBody(*this, count, text);
}
