/*
 * Holds and persists the variable store: per-map event self variables, the integer variable sets,
 * the string variables, and the integer and string self variables of common events. Reset and
 * EnsureCommonEventRows size the store from SystemDb and CommonEventList. Save appends the store
 * to SaveBuffer after a seed value, and Load reads the same section back in the same order,
 * checking each count against the bytes left, so the two must agree on order and on the one-byte
 * row lengths. System variables, system strings and the current map are reached only through the
 * function pointers in VariableSystemLinks and VariableMapLinks.
 */
#include "variables/game_variables.h"

#include "base/game_random.h"
#include "base/save_buffer.h"
#include "base/size_limits.h"
#include "base/token_conversion.h"
#include "data/common_event.h"
#include "variables/database.h"

namespace {

constexpr int32_t kSetCount = 10;
constexpr int32_t kCommonIntSlots = 100;
constexpr int32_t kCommonStringSlots = 5;

// A text of the section: i32 count (i16 before save version 111), the bytes
// and a zero.
bool readText(std::string* text) {
    const bool ok = SaveVersion >= 111 ? SaveBuffer.ReadLongString(text) : SaveBuffer.ReadShortString(text);
    // Texts from saves older than version 125 are passed through UpgradeTextTokens after a
    // successful read.
    if (ok && SaveVersion < 125) *text = UpgradeTextTokens(std::move(*text));
    return ok;
}

// A count must leave room for its items; a count that cannot is an over-read.
bool itemsFit(int64_t count, int64_t bytesEach) {
    // Dividing the bytes left, rather than multiplying count, keeps the check from overflowing.
    // With 40 bytes left and 4 bytes each, up to 10 items pass.
    if (count <= SaveBuffer.BytesLeft() / bytesEach) return true;
    SaveBuffer.OverRead = 1;
    return false;
}

// Row lengths are stored in one byte.
uint8_t byteCount(size_t size) {
    // A row of 255 or more values is recorded as 255, so Save writes only its first 255 values.
    return static_cast<uint8_t>(size < 255 ? size : 255);
}

// The vector must already hold count elements. Reading stops at the first failure, and values read
// before it stay written.
bool readValues(std::vector<int32_t>& values, int32_t count) {
    for (int32_t k = 0; k < count; ++k)
        if (!SaveBuffer.ReadI32(&values[k])) return false;
    return true;
}

}  // namespace

// systemState is copied from VariableSystemLinks when the store is constructed, so it stays null
// if liveSystemState was not yet set at that point.
Game_Variables::Game_Variables() : systemState(VariableSystemLinks.liveSystemState) {
    Reset();
}

Game_Variables::Game_Variables(BeforeStartup) : systemState(VariableSystemLinks.liveSystemState) {
    variableSets.resize(kSetCount);
}

void Game_Variables::Reset() {
    InvalidateIntCells();
    mapOverride = -1;
    mapSelfVariables.clear();
    variableSets.clear();
    stringVariables.clear();
    commonSelfInts.clear();
    commonSelfStrings.clear();
    commonSelfInts.assign(CommonEventList.size(), std::vector<int32_t>(kCommonIntSlots, 0));
    commonSelfStrings.assign(CommonEventList.size(), std::vector<std::string>(kCommonStringSlots));
    variableSets.resize(kSetCount);
    // Set k is sized from the data count of SystemDb type 14 + k, so set 0 comes from type 14.
    // With fewer than 16 types, or a count of 0 or less, a set stays empty.
    if (SystemDb.types.size() >= 16) {
        for (int32_t k = 0; k < kSetCount; ++k) {
            const int32_t count = SystemDb.DataCount(14 + k);
            if (count > 0) variableSets[k].assign(static_cast<size_t>(count), 0);
        }
    }
}

void Game_Variables::EnsureCommonEventRows(size_t count) {
    // Rows are only appended and existing rows keep their values; InvalidateIntCells runs only
    // when the integer rows grow.
    if (commonSelfInts.size() < count) {
        InvalidateIntCells();
        commonSelfInts.resize(count, std::vector<int32_t>(kCommonIntSlots, 0));
    }
    if (commonSelfStrings.size() < count)
        commonSelfStrings.resize(count, std::vector<std::string>(kCommonStringSlots));
}

bool Game_Variables::Save() {
    // This value is what Load reads back as the seed.
    SaveBuffer.WriteI32(static_cast<int32_t>(GameRandom(1, 0)));
    SaveBuffer.WriteI32(static_cast<int32_t>(mapSelfVariables.size()));
    for (const auto& events : mapSelfVariables) {
        SaveBuffer.WriteI32(static_cast<int32_t>(events.size()));
        for (const auto& slots : events) {
            // Slot rows use a one-byte length, unlike the i32 counts used for maps, events, sets
            // and strings.
            const uint8_t count = byteCount(slots.size());
            SaveBuffer.WriteU8(count);
            for (size_t n = 0; n < count; ++n)
                SaveBuffer.WriteI32(slots[n]);
        }
    }
    SaveBuffer.WriteI32(static_cast<int32_t>(variableSets.size()));
    for (const auto& set : variableSets) {
        SaveBuffer.WriteI32(static_cast<int32_t>(set.size()));
        for (int32_t v : set)
            SaveBuffer.WriteI32(v);
    }
    SaveBuffer.WriteI32(static_cast<int32_t>(stringVariables.size()));
    for (const std::string& text : stringVariables)
        SaveBuffer.WriteLongString(text);
    SaveBuffer.WriteI32(static_cast<int32_t>(commonSelfInts.size()));
    for (const auto& row : commonSelfInts) {
        const uint8_t count = byteCount(row.size());
        SaveBuffer.WriteU8(count);
        for (size_t n = 0; n < count; ++n)
            SaveBuffer.WriteI32(row[n]);
    }
    SaveBuffer.WriteI32(static_cast<int32_t>(commonSelfStrings.size()));
    for (const auto& row : commonSelfStrings) {
        const uint8_t count = byteCount(row.size());
        SaveBuffer.WriteU8(count);
        for (size_t n = 0; n < count; ++n)
            SaveBuffer.WriteLongString(row[n]);
    }
    return true;
}

bool Game_Variables::Load(bool restoreSeed) {
    InvalidateIntCells();
    int32_t seed = 0;
    if (!SaveBuffer.ReadI32(&seed)) return false;
    // The seed is always read to keep the position in SaveBuffer correct, but it is handed to
    // GameRandom only when restoreSeed is set.
    if (restoreSeed) GameRandom(2, static_cast<uint32_t>(seed));

    int32_t mapCount = 0;
    if (!SaveBuffer.ReadI32(&mapCount)) return false;
    if (mapCount < 0) return false;
    // Each map needs at least its 4-byte event count, and each event needs its one-byte slot
    // count.
    if (!itemsFit(mapCount, 4)) return false;
    mapSelfVariables.resize(static_cast<size_t>(mapCount));
    for (auto& events : mapSelfVariables) {
        int32_t eventCount = 0;
        if (!SaveBuffer.ReadI32(&eventCount)) return false;
        if (eventCount < 0) return false;
        if (!itemsFit(eventCount, 1)) return false;
        events.resize(static_cast<size_t>(eventCount));
        for (auto& slots : events) {
            uint8_t slotCount = 0;
            if (!SaveBuffer.ReadU8(&slotCount)) return false;
            if (!itemsFit(slotCount, 4)) return false;
            slots.resize(slotCount);
            if (!readValues(slots, slotCount)) return false;
        }
    }

    int32_t setCount = 0;
    if (!SaveBuffer.ReadI32(&setCount)) return false;
    // The number of sets is capped by kMaxSavedVariableSets rather than by the bytes left. An
    // out-of-range count fails without setting OverRead.
    if (setCount < 0 || setCount > kMaxSavedVariableSets) return false;
    variableSets.resize(static_cast<size_t>(setCount));
    for (auto& set : variableSets) {
        int32_t size = 0;
        if (!SaveBuffer.ReadI32(&size)) return false;
        if (size < 0) return false;
        if (!itemsFit(size, 4)) return false;
        // A set is never shrunk. A saved size of 3 read into a set of 5 fills cells 0 to 2 and
        // zeros cells 3 and 4, so the set keeps the size SystemDb gave it.
        if (set.size() < static_cast<size_t>(size)) set.resize(static_cast<size_t>(size));
        if (!readValues(set, size)) return false;
        std::fill(set.begin() + size, set.end(), 0);
    }

    int32_t stringCount = 0;
    if (!SaveBuffer.ReadI32(&stringCount)) return false;
    if (stringCount < 0) return false;
    if (!itemsFit(stringCount, SaveVersion >= 111 ? 4 : 2)) return false;
    // String variables are likewise only grown; entries past the saved count are cleared rather
    // than removed.
    if (stringVariables.size() < static_cast<size_t>(stringCount))
        stringVariables.resize(static_cast<size_t>(stringCount));
    for (int32_t k = 0; k < stringCount; ++k)
        if (!readText(&stringVariables[k])) return false;
    for (size_t k = static_cast<size_t>(stringCount); k < stringVariables.size(); ++k)
        stringVariables[k].clear();

    const size_t commonCount = CommonEventList.size();
    int32_t rows = 0;
    if (!SaveBuffer.ReadI32(&rows)) return false;
    if (rows < 0 || rows > kMaxCommonEvents) return false;
    // Given 3 saved rows and 5 common events, rows 0 to 2 take their saved lengths, and rows 3 and
    // 4 are resized to 100 slots, with any new slots set to zero. With more saved rows than common
    // events, the extra rows are kept.
    if (static_cast<size_t>(rows) < commonCount) {
        commonSelfInts.resize(commonCount);
        for (size_t c = static_cast<size_t>(rows); c < commonCount; ++c)
            commonSelfInts[c].resize(kCommonIntSlots, 0);
    } else {
        commonSelfInts.resize(static_cast<size_t>(rows));
    }
    for (int32_t c = 0; c < rows; ++c) {
        uint8_t count = 0;
        if (!SaveBuffer.ReadU8(&count)) return false;
        if (!itemsFit(count, 4)) return false;
        commonSelfInts[c].resize(count);
        if (!readValues(commonSelfInts[c], count)) return false;
    }

    int32_t stringRows = 0;
    if (!SaveBuffer.ReadI32(&stringRows)) return false;
    if (stringRows < 0 || stringRows > kMaxCommonEvents) return false;
    if (static_cast<size_t>(stringRows) < commonCount) {
        commonSelfStrings.resize(commonCount);
        for (size_t c = static_cast<size_t>(stringRows); c < commonCount; ++c)
            commonSelfStrings[c].resize(kCommonStringSlots);
    } else {
        commonSelfStrings.resize(static_cast<size_t>(stringRows));
    }
    for (int32_t c = 0; c < stringRows; ++c) {
        uint8_t count = 0;
        if (!SaveBuffer.ReadU8(&count)) return false;
        // Each text needs at least its length field: 4 bytes from version 111 on, and 2 bytes
        // before it.
        if (!itemsFit(count, SaveVersion >= 111 ? 4 : 2)) return false;
        commonSelfStrings[c].resize(count);
        for (auto& text : commonSelfStrings[c])
            if (!readText(&text)) return false;
    }
    return true;
}

int32_t CurrentMapId() {
    return VariableMapLinks.currentMapId();
}

int32_t Game_Variables::GetSystemVariable(int32_t index) {
    return VariableSystemLinks.readSystemVariable(*this, index);
}

void Game_Variables::SetSystemVariable(int32_t index, int32_t value) {
    VariableSystemLinks.writeSystemVariable(*this, index, value);
}

std::string Game_Variables::GetSystemString(int32_t index) {
    return VariableSystemLinks.readSystemString(*this, index);
}

void Game_Variables::SetSystemString(int32_t index, std::string text) {
    VariableSystemLinks.writeSystemString(*this, index, std::move(text));
}
