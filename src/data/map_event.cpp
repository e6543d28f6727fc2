#include "data/map_event.h"

#include "data/data_reader.h"

namespace {

// A stored page is far longer than this; it only bounds the count.
constexpr int32_t kMinPageBytes = 64;

}  // namespace

bool MapEvent::Read() {
    DataReader::Skip(1);
    DataReader::Skip(4);
    id = DataReader::ReadInt32();
    name = DataReader::ReadShortText(512);
    x = DataReader::ReadInt32();
    y = DataReader::ReadInt32();
    pageCount = DataReader::ReadInt32();
    int32_t extraCount = DataReader::ReadInt32();
    DataReader::RequireCount(extraCount, 1);
    extraBytes.resize(static_cast<size_t>(extraCount));
    DataReader::ReadBytes(extraBytes.data(), extraCount);
    if (pageCount > 0) DataReader::RequireCount(pageCount, kMinPageBytes);
    for (int32_t p = 0; p < pageCount; ++p) {
        // Page 0 goes into the page a new event already holds.
        if (p > 0) pages.emplace_back();
        pages[static_cast<size_t>(p)].Read();
    }
    DataReader::Skip(1);
    return true;
}
