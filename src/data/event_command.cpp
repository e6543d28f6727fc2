#include "data/event_command.h"

#include <algorithm>

#include "data/data_reader.h"

namespace {

// A stored text is at least its byte count.
constexpr int32_t kMinTextBytes = 4;
// A stored command is at least its three count bytes and its indent.
constexpr int32_t kMinCommandBytes = 4;
// Reserved ahead of the reads; longer lists grow as they are read.
constexpr size_t kCommandReserve = 1024;

}  // namespace

bool EventCommand::Read() {
    // Counts are signed bytes: a negative one is outside the format.
    int32_t intCount = static_cast<int8_t>(DataReader::ReadByte());
    DataReader::RequireCount(intCount, 4);
    ints.resize(static_cast<size_t>(intCount));
    for (int32_t& v : ints)
        v = DataReader::ReadInt32();
    // Every reader of a command takes element 0 as its code: a command stored
    // without one does nothing.
    if (ints.empty()) ints.push_back(0);
    indent = DataReader::ReadByte();
    int32_t textCount = static_cast<int8_t>(DataReader::ReadByte());
    DataReader::RequireCount(textCount, kMinTextBytes);
    texts.resize(static_cast<size_t>(textCount));
    for (std::string& t : texts)
        t = DataReader::ReadText();
    int32_t routeFlag = static_cast<int8_t>(DataReader::ReadByte());
    if (routeFlag < 1) return true;
    routes.resize(1);
    routes[0].Read(0);
    return true;
}

void ReadEventCommandList(std::vector<EventCommand>& commands, int32_t count) {
    if (count < 1) DataReader::Damaged();
    DataReader::RequireCount(count, kMinCommandBytes);
    commands.clear();
    commands.reserve(std::min(static_cast<size_t>(count), kCommandReserve));
    for (int32_t i = 0; i < count; ++i)
        commands.emplace_back().Read();
    commands.back().ints[0] = -1;
}
