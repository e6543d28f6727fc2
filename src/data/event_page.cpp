#include "data/event_page.h"

#include "data/data_reader.h"

bool EventPage::Read() {
    DataReader::Skip(1);
    graphicTile = DataReader::ReadInt32();
    graphicName = DataReader::ReadShortText(512);
    direction = DataReader::ReadByte();
    pattern = DataReader::ReadByte();
    opacity = DataReader::ReadByte();
    blend = DataReader::ReadByte();
    trigger = DataReader::ReadByte();
    for (uint8_t& f : conditionFlags)
        f = DataReader::ReadByte();
    for (int32_t& v : conditionLeft)
        v = DataReader::ReadInt32();
    for (int32_t& v : conditionRight)
        v = DataReader::ReadInt32();
    route.Read(0);
    commandCount = DataReader::ReadInt32();
    // Every list ends with the command that the load turns into the end
    // code, so a page without commands is damaged.
    ReadEventCommandList(commands, commandCount);
    int32_t extraCount = DataReader::ReadInt32();
    DataReader::RequireCount(extraCount, 1);
    if (extraBytes.size() < static_cast<size_t>(extraCount))
        extraBytes.resize(static_cast<size_t>(extraCount));
    DataReader::ReadBytes(extraBytes.data(), extraCount);
    DataReader::Skip(1);
    return true;
}
