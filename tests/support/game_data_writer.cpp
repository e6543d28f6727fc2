/*
 * Serialises GameBasicData into the body of a Game.dat file. The body holds the byte block and the
 * text block, each after its count. Two zero words follow, the first of which is patched
 * afterwards with the format byte's offset. Then come the short block, two more zero words and the
 * format byte. MakeDataFile wraps the body according to the file options.
 */
#include "support/game_data_writer.h"

#include "base/text_encoding.h"

namespace {

// A negative wanted stores the whole block, and a larger one is clamped, so each count written
// matches the elements that follow it.
template <class T>
size_t countOf(const std::vector<T>& block, int32_t wanted) {
    return wanted < 0 ? block.size() : std::min(block.size(), static_cast<size_t>(wanted));
}

std::string localeOf(const GameBasicData& data) {
    // Byte 17 is read as signed, so values of 128 and up fall back to index 1, as does a shorter
    // block. A byte of 5 chooses kLocaleNames[5].
    int codePage = data.byteBlock.size() > 17 ? static_cast<int8_t>(data.byteBlock[17]) : 1;
    return kLocaleNames[codePage >= 2 && codePage < 10 ? codePage : 1];
}

}  // namespace

std::vector<uint8_t> MakeGameDataFile(const GameBasicData& data, const GameDataFileOptions& options) {
    ByteWriter w(options.file.utf8 ? "" : localeOf(data));
    const size_t bytes = countOf(data.byteBlock, options.byteCount);
    w.Int32(static_cast<int32_t>(bytes));
    for (size_t i = 0; i < bytes; ++i)
        w.Byte(data.byteBlock[i]);
    const size_t texts = countOf(data.textBlock, options.textCount);
    w.Int32(static_cast<int32_t>(texts));
    for (size_t i = 0; i < texts; ++i)
        w.Text(data.textBlock[i]);
    const size_t formatOffsetAt = w.Size();
    w.Int32(0).Int32(0);
    const size_t shorts = countOf(data.shortBlock, options.shortCount);
    w.Int32(static_cast<int32_t>(shorts));
    for (size_t i = 0; i < shorts; ++i)
        w.Int16(data.shortBlock[i]);
    w.Int32(0).Int32(0);
    // The format byte's offset counts from the start of the file, header included.
    const int32_t formatOffset = static_cast<int32_t>(w.Size()) + 10;
    w.Byte(options.format);
    // Patches the placeholder left at formatOffsetAt, lowest byte first.
    for (int k = 0; k < 4; ++k)
        w.Mutable()[formatOffsetAt + k] = static_cast<uint8_t>(formatOffset >> (8 * k));
    return MakeDataFile(DataFileKind::GameData, w.Data(), options.file);
}
