#include "data/event_command.h"

#include "data/data_reader.h"

namespace {

// A stored text is at least its byte count.
constexpr int32_t kMinTextBytes = 4;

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
