/*
 * Records each poll's logical input as run-length entries and plays it back from the global
 * record. Codes 1 to 249 are runs whose one-byte value holds the eight flags as bits; 250 (seed
 * entry) and 251 (seed check) carry 32-bit values. Playback spends run counts in place, so a
 * played record is used up.
 */
#include "shell/replay_record.h"

#include <cstdio>

#include "base/error_report.h"
#include "base/game_random.h"
#include "base/save_buffer.h"
#include "texts/localized_text.h"

ReplayRecord::ReplayRecord() {
    codes.push_back(kReplaySeedEntry);
    // resetReplay later gives values.front() back to the generator when a replay plays.
    values.push_back(static_cast<int32_t>(GameRandom(1, 0)));
}

void ReplayRecord::AddFrame(uint8_t state) {
    if (state == lastState) {
        runLength += 1;
        // A state held 500 frames gives (240, s), (240, s) and a pending run of 20.
        if (runLength >= kReplayRunMax) {
            codes.push_back(kReplayRunMax);
            values.push_back(lastState);
            runLength = 0;
        }
        return;
    }
    // Runs are written only when the state changes: 5, 5, 5, 7 pushes (3, 5) and starts a run of
    // 7.
    if (runLength != 0) {
        codes.push_back(static_cast<uint8_t>(runLength));
        values.push_back(lastState);
    }
    lastState = state;
    runLength = 1;
}

void ReplayRecord::PlaybackStep(bool* up, bool* down, bool* left, bool* right, bool* decide, bool* cancel,
                                bool* sub, bool* fourth) {
    bool* flags[8] = {up, down, left, right, decide, cancel, sub, fourth};
    for (bool* f : flags)
        *f = false;
    ReplayRecord& r = GlobalReplayRecord;
    while (r.readIndex < static_cast<int32_t>(r.codes.size())) {
        uint8_t& code = r.codes[r.readIndex];
        // One frame is spent per poll; at 0 the next call steps past the entry.
        if (code >= 1 && code <= 249) {
            int32_t bits = r.values[r.readIndex];
            for (int k = 0; k < 8; ++k)
                *flags[k] = (bits >> k) & 1;
            code -= 1;
            r.playedFrames += 1;
            return;
        }
        // Seed checks among the first ten entries, the seed entry and any other code are passed
        // over.
        if (code == kReplaySeedCheck && r.readIndex >= 10) {
            uint32_t now = GameRandom(1, 0);
            if (static_cast<uint32_t>(r.values[r.readIndex]) != now) {
                char message[512];
                std::snprintf(message, sizeof message, LocalizedText("乱数シードが違います 保存=%d 現在=%d"),
                              r.values[r.readIndex], static_cast<int32_t>(now));
                ReportError(true, message, "", "");
            }
        }
        r.readIndex += 1;
    }
    // Each call past the last entry reports again, with every flag left false.
    ReportError(true, LocalizedText("リプレイデータが終了しました"), "", "");
    ReplayEnded = true;
    r.playedFrames += 1;
}

bool ReplayRecord::ReadFromSave() {
    uint8_t present;
    if (!SaveBuffer.ReadU8(&present)) return false;
    // Any other flag, such as the 0 written without a record, succeeds and leaves the record
    // unchanged.
    if (present != 1) return true;
    int32_t count;
    if (!SaveBuffer.ReadI32(&count)) return false;
    // Each entry takes at least two bytes: a count beyond that is damage, not a record.
    if (count <= 0 || count > SaveBuffer.BytesLeft() / 2) {
        SaveBuffer.OverRead = 1;
        return false;
    }
    codes.assign(static_cast<size_t>(count), 0);
    values.assign(static_cast<size_t>(count), 0);
    for (int32_t i = 0; i < count; ++i) {
        uint8_t code;
        if (!SaveBuffer.ReadU8(&code)) return false;
        codes[i] = code;
        // Codes from 250 up carry a 32-bit value, the others one byte, as WriteToSave writes them.
        if (code >= kReplaySeedEntry) {
            int32_t v;
            if (!SaveBuffer.ReadI32(&v)) return false;
            values[i] = v;
        } else {
            uint8_t v;
            if (!SaveBuffer.ReadU8(&v)) return false;
            values[i] = v;
        }
    }
    return true;
}

void ReplayRecord::WriteToSave(bool withRecord) const {
    if (!withRecord) {
        SaveBuffer.WriteU8(0);
        return;
    }
    // A run still pending in runLength is not written.
    SaveBuffer.WriteU8(1);
    SaveBuffer.WriteI32(static_cast<int32_t>(codes.size()));
    for (size_t i = 0; i < codes.size(); ++i) {
        SaveBuffer.WriteU8(codes[i]);
        if (codes[i] >= kReplaySeedEntry)
            SaveBuffer.WriteI32(values[i]);
        else
            SaveBuffer.WriteU8(static_cast<uint8_t>(values[i]));
    }
}
