#include "data/move_route.h"

#include <algorithm>
#include <cstring>

#include "base/save_buffer.h"
#include "base/size_limits.h"
#include "data/data_reader.h"

namespace {

// The six bytes are stored in the order 1, 2, 3, 0, 4, 5.
constexpr int kStoredOrder[6] = {1, 2, 3, 0, 4, 5};

// Smallest stored move command: code, args count and text count.
constexpr int32_t kMinCommandBytes = 3;

// The longest move-command text the save form can carry with its zero.
constexpr size_t kMaxSavedTextLength = 254;

bool readFileCommand(MoveCommand& c) {
    c.code = DataReader::ReadByte();
    int32_t argCount = DataReader::ReadByte();
    DataReader::RequireCount(argCount, 4);
    c.args.resize(static_cast<size_t>(argCount));
    for (int32_t& a : c.args)
        a = DataReader::ReadInt32();
    int32_t textBytes = DataReader::ReadByte();
    DataReader::RequireCount(textBytes, 1);
    const char* start = reinterpret_cast<const char*>(DataReader::buffer.data() + DataReader::position);
    c.text.assign(start, strnlen(start, static_cast<size_t>(textBytes)));
    DataReader::position += textBytes;
    return true;
}

bool readSavedCommand(MoveCommand& c) {
    SaveBufferRecord& b = SaveBuffer;
    uint8_t argCount = 0;
    if (!b.ReadU8(&c.code) || !b.ReadU8(&argCount)) return false;
    c.args.assign(argCount, 0);
    for (int32_t& a : c.args)
        if (!b.ReadI32(&a)) return false;
    uint8_t textBytes = 0;
    if (!b.ReadU8(&textBytes)) return false;
    char text[256];
    if (!b.ReadBytes(text, textBytes)) return false;
    c.text.assign(text, strnlen(text, textBytes));
    return true;
}

}  // namespace

bool MoveCommand::Read(int mode) {
    return mode == 1 ? readSavedCommand(*this) : readFileCommand(*this);
}

bool MoveRoute::Read(int mode) {
    int32_t count = 0;
    if (mode == 1) {
        for (int k : kStoredOrder)
            if (!SaveBuffer.ReadU8(&bytes[k])) return false;
        if (!SaveBuffer.ReadI32(&count)) return false;
    } else {
        for (int k : kStoredOrder)
            bytes[k] = DataReader::ReadByte();
        count = DataReader::ReadInt32();
    }
    // A negative count is as far outside the format as one above the limit.
    if (count < 0 || count > kMaxMoveCommands) return false;
    commands.clear();
    if (mode == 1) {
        // Commands are kept as they are read, so a save cut short keeps the
        // ones before the cut; the reservation stays within the bytes left.
        commands.reserve(
            static_cast<size_t>(std::min(count, std::max(SaveBuffer.BytesLeft(), 0) / kMinCommandBytes)));
        for (int32_t i = 0; i < count; ++i) {
            commands.emplace_back();
            if (!commands.back().Read(1)) return false;
        }
        return true;
    }
    DataReader::RequireCount(count, kMinCommandBytes);
    commands.resize(static_cast<size_t>(count));
    for (MoveCommand& c : commands)
        c.Read(0);
    return true;
}

void MoveRoute::Save() const {
    SaveBufferRecord& b = SaveBuffer;
    for (int k : kStoredOrder)
        b.WriteU8(bytes[k]);
    b.WriteI32(static_cast<int32_t>(commands.size()));
    for (const MoveCommand& c : commands) {
        b.WriteU8(c.code);
        // The args count is one byte: only as many args as it can tell are kept.
        size_t argCount = std::min<size_t>(c.args.size(), 255);
        b.WriteU8(static_cast<uint8_t>(argCount));
        for (size_t i = 0; i < argCount; ++i)
            b.WriteI32(c.args[i]);
        // The count byte holds the text with its zero, so longer texts are cut.
        size_t length = std::min(strnlen(c.text.c_str(), c.text.size()), kMaxSavedTextLength);
        b.WriteU8(static_cast<uint8_t>(length + 1));
        b.WriteBytes(c.text.c_str(), static_cast<int32_t>(length));
        b.WriteU8(0);
    }
}
