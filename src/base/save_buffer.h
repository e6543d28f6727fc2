// The one cursor over save data in memory. Every owner of saved state writes
// and reads its own section through it.
#pragma once

#include <cstdint>
#include <string>

struct SaveBufferRecord {
    uint8_t* Data = nullptr;
    int32_t Position = 0;
    int32_t SizeOnly = 0;   // 1 while measuring: writers advance and store nothing
    int32_t ItemWidth = 0;  // width of the item last read or written
    int32_t End = 0;        // one past the last valid byte when reading
    uint8_t OverRead = 0;   // a read would have passed End
    int32_t Utf8 = 1;       // texts being read are UTF-8 (else the game's code page)

    // Sets up a read over bytes that the caller keeps.
    void BeginRead(const uint8_t* data, int32_t size, bool utf8);
    // Sets up the measuring pass (data null) or the writing pass.
    void BeginWrite(uint8_t* data);

    void WriteU8(uint8_t v);
    void WriteI16(int16_t v);
    void WriteU16(uint16_t v);
    void WriteI32(int32_t v);
    void WriteU32(uint32_t v);
    void WriteF32(float v);
    void WriteBytes(const void* bytes, int32_t count);
    // u16 count (length + 1), the bytes and a zero.
    void WriteShortString(const std::string& text);
    // i32 count (length + 1), the bytes and a zero.
    void WriteLongString(const std::string& text);

    // Each read returns false, sets OverRead and leaves the value as it was
    // when it would pass End.
    bool ReadU8(uint8_t* v);
    bool ReadI16(int16_t* v);
    bool ReadU16(uint16_t* v);
    bool ReadI32(int32_t* v);
    bool ReadU32(uint32_t* v);
    bool ReadF32(float* v);
    bool ReadBytes(void* bytes, int32_t count);
    bool ReadShortString(std::string* text);
    bool ReadLongString(std::string* text);

    int32_t BytesLeft() const { return End - Position; }
};

extern SaveBufferRecord SaveBuffer;
// 146 while writing; the stored value while reading.
extern uint16_t SaveVersion;
constexpr uint16_t kSaveVersionWritten = 146;
