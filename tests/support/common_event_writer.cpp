/*
 * Serializes common events into the record layout that the common-event data file and the extra
 * files share. WriteCommonEventRecord writes one record as a run of sections with marker bytes
 * around them, and depth decides after which section it stops. MakeCommonEventFile wraps the
 * records in a version byte, a count and an end byte, then passes the body to MakeDataFile for its
 * header. MakeExtraCommonEventFile writes a magic number and a count with no header. Both choose
 * the text encoding by giving the writer a locale or leaving it empty.
 */
#include "support/common_event_writer.h"

#include "support/event_command_writer.h"

void WriteCommonEventRecord(ByteWriter& w, const CommonEvent& e, int depth) {
    w.Byte(1);
    w.Int32(e.id);
    w.Byte(e.condition).Int32(e.conditionVariable).Int32(e.conditionValue).Byte(e.optionA).Byte(e.optionB);
    w.Text(e.name);
    w.Int32(static_cast<int32_t>(e.commands.size()));
    for (const EventCommand& c : e.commands)
        WriteEventCommand(w, c);
    w.Int32(static_cast<int32_t>(e.extraBytes.size())).Bytes(e.extraBytes);
    // The extra text is written only after a non-empty run of extra bytes; an empty run is
    // followed directly by the markers.
    if (!e.extraBytes.empty()) w.Text(e.extraText);
    if (depth <= 1) {
        w.Byte(0x8E);
        return;
    }
    // The marker tells how far the record goes: 0x8E alone ends a depth of 1 or less, 0x8F
    // brackets depth 2, and deeper records open with 0x90; depth 3, for example, writes 0x90 here,
    // again before numberA, and once more after the names.
    w.Byte(depth == 2 ? 0x8F : 0x90);
    w.Int32(static_cast<int32_t>(e.argumentTexts.size()));
    for (const std::string& t : e.argumentTexts)
        w.Text(t);
    w.Int32(static_cast<int32_t>(e.argumentBytes.size())).Bytes(e.argumentBytes);
    w.Int32(static_cast<int32_t>(e.argumentItemTexts.size()));
    for (const auto& items : e.argumentItemTexts) {
        w.Int32(static_cast<int32_t>(items.size()));
        for (const std::string& t : items)
            w.Text(t);
    }
    w.Int32(static_cast<int32_t>(e.argumentItemValues.size()));
    for (const auto& values : e.argumentItemValues) {
        w.Int32(static_cast<int32_t>(values.size()));
        for (int32_t v : values)
            w.Int32(v);
    }
    w.Int32(static_cast<int32_t>(e.argumentDefaults.size()));
    for (int32_t v : e.argumentDefaults)
        w.Int32(v);
    if (depth == 2) {
        w.Byte(0x8F);
        return;
    }
    w.Byte(0x90);
    w.Int32(e.numberA);
    for (const std::string& n : e.selfVariableNames)
        w.Text(n);
    // Every self-variable name is written with no count before it, so the reader must already know
    // how many to expect.
    if (depth == 3) {
        w.Byte(0x90);
        return;
    }
    w.Byte(0x91);
    w.Text(e.textA);
    if (depth == 4) {
        w.Byte(0x91);
        return;
    }
    w.Byte(0x92);
    w.Text(e.returnText);
    w.Int32(e.returnSlot);
    w.Byte(0x92);
}

std::vector<uint8_t> MakeCommonEventFile(const std::vector<CommonEvent>& events,
                                         const CommonEventFileOptions& options) {
    ByteWriter w(options.file.utf8 ? "" : options.codePageLocale);
    w.Byte(options.version);
    w.Int32(static_cast<int32_t>(events.size()));
    for (const CommonEvent& e : events)
        WriteCommonEventRecord(w, e, options.recordDepth);
    w.Byte(options.endByte);
    return MakeDataFile(DataFileKind::CommonEvents, w.Data(), options.file);
}

std::vector<uint8_t> MakeExtraCommonEventFile(const std::vector<CommonEvent>& events, bool utf8,
                                              const std::string& codePageLocale) {
    ByteWriter w(utf8 ? "" : codePageLocale);
    w.Int32(utf8 ? kExtraCommonEventsUtf8 : kExtraCommonEventsCodePage);
    w.Int32(static_cast<int32_t>(events.size()));
    for (const CommonEvent& e : events)
        WriteCommonEventRecord(w, e);
    return w.Data();
}
