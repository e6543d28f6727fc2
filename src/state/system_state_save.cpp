// The save block of SystemState. Readers branch on SaveVersion: a field added
// at version v is read only from saves of version v on.
#include <algorithm>

#include "base/save_buffer.h"
#include "base/save_reads.h"
#include "base/token_conversion.h"
#include "state/system_state.h"
#include "variables/database.h"

namespace {

// Every write in Save and every read in Load goes through this one buffer, so Load must read
// fields in exactly the order Save writes them; a field added to one side alone shifts every later
// field.
SaveBufferRecord& B = SaveBuffer;

// A sound played by file name sits in one of the last 10 rows of its type:
// those rows are rebuilt at every start, so the save holds -3 for them.
int32_t savedSoundNumber(int32_t number, int32_t type) {
    // A type index past the end of SystemDb.types saves as -1 and does not index the table.
    if (static_cast<int32_t>(SystemDb.types.size()) <= type) return -1;
    const int32_t n = static_cast<int32_t>(SystemDb.types[static_cast<size_t>(type)].entries.size());
    // Only the last 10 entries map to -3. With 50 entries, 0 to 39 are kept and 40 to 49 save as
    // -3. With fewer than 10 entries, n - 10 is negative, so every non-negative number saves as
    // -3.
    return number < n - 10 ? number : -3;
}

// Writes the count as an int32, then each string; rdStringList and the inner loop of Load read
// this layout back.
void writeStringList(const std::vector<std::string>& list) {
    B.WriteI32(static_cast<int32_t>(list.size()));
    for (const std::string& s : list)
        B.WriteLongString(s);
}

// Returns false when the string cannot be read. Only callers that pass upgrade get token
// conversion, and only for saves older than version 125.
bool rdShort(std::string& s, bool upgrade = false) {
    if (!B.ReadShortString(&s)) return false;
    if (upgrade && SaveVersion < 125) s = UpgradeTextTokens(s);
    return true;
}

// A count of the list's own entries: each takes at least its count's bytes,
// so a count beyond the bytes left is damage.
bool rdCount(int32_t& count, int32_t entryBytes) {
    // True only when the count was read and SaveCountFits accepts it for entries of at least
    // entryBytes bytes each.
    return SaveRead(count) && SaveCountFits(count, entryBytes);
}

// Stored lists only grow: a shorter stored list overwrites the first entries.
bool rdStringList(std::vector<std::string>& list) {
    int32_t count;
    if (!rdCount(count, 4)) return false;
    // Suppose the list holds 5 entries. A stored count of 3 overwrites entries 0 to 2 and keeps 3
    // and 4. A stored count of 7 grows the list to 7 first.
    if (static_cast<size_t>(count) > list.size()) list.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        if (!B.ReadLongString(&list[static_cast<size_t>(i)])) return false;
    return true;
}

}  // namespace

// Writes every field at the newest layout. Load reads the same sequence, skipping whatever a
// save's version predates.
void SystemStateRecord::Save() const {
    B.WriteU8(SpareByte1);
    B.WriteU8(SpareByte2);
    B.WriteI32(PlayTimeSeconds);
    B.WriteI32(SpareInt);
    // BGM and BGS numbers go through savedSoundNumber, so rows rebuilt at start save as -3 rather
    // than as an index that may point elsewhere next run.
    B.WriteI32(savedSoundNumber(BgmNumber, 1));
    B.WriteI32(savedSoundNumber(BgsNumber, 2));
    // The draw ratio and frame-skip setting are written so the layout stays fixed, but Load reads
    // them into locals and drops them.
    B.WriteF32(DrawRatio);
    B.WriteI32(FrameSkipSetting);
    for (int32_t v : {SystemVar0, MessageWindowX, MessageWindowY, ChoiceX, ChoiceY, ChoiceDecideSe,
                      ChoiceCursorSe, ChoiceCancelSe, ChoiceStartCursor})
        B.WriteI32(v);
    // Each tone is three int16 channels: current, then target, then start. Load reads the same
    // three arrays in the same order.
    for (const int16_t* tone : {ToneCurrent, ToneTarget, ToneFrom})
        for (int c = 0; c < 3; ++c)
            B.WriteI16(tone[c]);
    B.WriteI16(ToneFramesLeft);
    B.WriteI16(ToneFramesTotal);
    for (int c = 0; c < 3; ++c)
        B.WriteI16(FlashColor[c]);
    B.WriteI16(FlashFramesLeft);
    B.WriteI16(FlashFramesTotal);
    for (int32_t v : {DefaultFontSize, ParallaxNumber, ParallaxSpeedX, ParallaxSpeedY, FogNumber, FogSpeedX,
                      FogSpeedY, FogBlendMode, FogOpacity})
        B.WriteI32(v);
    B.WriteU8(MoveDuringEvents);
    B.WriteI16(PlayerShadowNumber);
    B.WriteI32(KeyRepeatDelay);
    B.WriteI32(KeyRepeatInterval);
    for (int16_t v : {KeyCursorX, KeyCursorYOffset, TextInputBoxX, TextInputBoxY})
        B.WriteI16(v);
    B.WriteI32(MessageSpeed);
    B.WriteI32(DefaultRevealSpeed);
    B.WriteI32(MessageStartDelay);
    B.WriteU8(ChoiceFadeMode);
    for (int32_t v : {ScrollLock, TextShadowDistance, MessageMouseInput, TransitionImage, TransitionFrames})
        B.WriteI32(v);
    B.WriteU8(TransitionFlag);
    writeStringList(StoredPartyImages);
    // The follower shadow numbers are a count followed by int32 values; Load applies the same
    // grow-only rule as rdStringList.
    B.WriteI32(static_cast<int32_t>(FollowerShadowNumbers.size()));
    for (int32_t v : FollowerShadowNumbers)
        B.WriteI32(v);
    for (int32_t v : {ChoiceCursorBlend, ParallaxFollow, FogFollow, KeyInputSetting59, KeyInputSetting60,
                      DecideKey, DecidePad, CancelKey, CancelPad, SubKey, SubPad})
        B.WriteI32(v);
    B.WriteI16(FollowerSpacing);
    B.WriteShortString(SystemString26);
    B.WriteShortString(SystemString27);
    for (int32_t v : {FrameCounter, MasterVolumeBgm, MasterVolumeBgs, MasterVolumeSe})
        B.WriteI32(v);
    B.WriteShortString(BgmFileName);
    for (int32_t v : {BgmEntryVolume, BgmEntryTempo, BgmEntryLoopStart})
        B.WriteI32(v);
    B.WriteShortString(BgsFileName);
    for (int32_t v : {BgsEntryVolume, BgsEntryTempo, BgsEntryLoopStart})
        B.WriteI32(v);
    B.WriteShortString(ParallaxFileName);
    B.WriteShortString(FogFileName);
    B.WriteU8(CursorShown);
    B.WriteU8(FollowersActive);
    // The order here is SpareString1, SpareString3, SpareString2; Load reads them in that same
    // order.
    B.WriteShortString(SpareString1);
    B.WriteShortString(SpareString3);
    B.WriteShortString(SpareString2);
    for (int32_t v : {CharacterYOffset, TextInputBoxStyle, InstantMoveRoutes, RubyFontSize, TileImageListMode,
                      PictureNearestFilter, FontThickness, SmoothMapDrawing, LayerOmission, MoveRatioX,
                      MoveRatioY, CameraOffsetX, CameraOffsetY})
        B.WriteI32(v);
    B.WriteU8(InputSetting134);
    B.WriteU8(InputSetting135);
    for (int32_t v : {MapRowMode, ScreenFilterOn, ScreenFilterValue1, ScreenFilterValue2})
        B.WriteI32(v);
    // The filter stages are written in two passes, first targets and counters, then starts and
    // totals. Both of Load's loops follow this split.
    for (const ScreenFilterStage& s : ScreenFilterStages) {
        for (int32_t v : s.hsbTarget)
            B.WriteI32(v);
        B.WriteI32(s.blurTarget);
        B.WriteI32(s.hsbCounter);
        B.WriteI32(s.blurCounter);
    }
    for (const ScreenFilterStage& s : ScreenFilterStages) {
        for (int32_t v : s.hsbStart)
            B.WriteI32(v);
        B.WriteI32(s.blurStart);
        B.WriteI32(s.hsbTotal);
        B.WriteI32(s.blurTotal);
    }
    for (int32_t v : {MapMaskSetting, ChoicePaddingX, ChoicePaddingY, Language})
        B.WriteI32(v);
    B.WriteLongString(SpareLongString);
    writeStringList(RequestedFaces);
    // These arrays are raw bytes with no count, so their sizes are part of the format; Load reads
    // exactly ButtonEnable.size() and KeyEnable.size() bytes.
    B.WriteBytes(ButtonEnable.data(), static_cast<int32_t>(ButtonEnable.size()));
    B.WriteBytes(KeyEnable.data(), static_cast<int32_t>(KeyEnable.size()));
    B.WriteU8(MouseEnable1);
    B.WriteU8(MouseEnable2);
    B.WriteI32(InputSetting146);
    // This is a list of lists: an outer count, then each inner list in writeStringList's layout.
    B.WriteI32(static_cast<int32_t>(StoredPartyImageLists.size()));
    for (const auto& list : StoredPartyImageLists)
        writeStringList(list);
}

bool SystemStateRecord::Load() {
    // Each field that a save's version predates is not read and keeps the value it held before
    // Load. On a false return, the fields read so far already hold their new values.
    const uint16_t v = SaveVersion;
    // BgmNumber and BgsNumber come back as saved, so they may be -1 or -3 from savedSoundNumber.
    if (!SaveReadAll(SpareByte1, SpareByte2, PlayTimeSeconds, SpareInt, BgmNumber, BgsNumber)) return false;
    // The stored draw ratio and frame-skip mode belong to the player's machine.
    float ratio;
    int32_t skip;
    // These are read only to step past them; DrawRatio and FrameSkipSetting keep the values of
    // this machine.
    if (!SaveReadAll(ratio, skip)) return false;
    if (!SaveReadAll(SystemVar0, MessageWindowX, MessageWindowY, ChoiceX, ChoiceY, ChoiceDecideSe,
                     ChoiceCursorSe, ChoiceCancelSe, ChoiceStartCursor))
        return false;
    for (int16_t* tone : {ToneCurrent, ToneTarget, ToneFrom})
        if (!SaveReadAll(tone[0], tone[1], tone[2])) return false;
    if (!SaveReadAll(ToneFramesLeft, ToneFramesTotal, FlashColor[0], FlashColor[1], FlashColor[2],
                     FlashFramesLeft, FlashFramesTotal))
        return false;
    if (!SaveReadAll(DefaultFontSize, ParallaxNumber, ParallaxSpeedX, ParallaxSpeedY, FogNumber, FogSpeedX,
                     FogSpeedY, FogBlendMode, FogOpacity))
        return false;
    if (!SaveReadAll(MoveDuringEvents, PlayerShadowNumber, KeyRepeatDelay, KeyRepeatInterval, KeyCursorX,
                     KeyCursorYOffset, TextInputBoxX, TextInputBoxY, MessageSpeed, DefaultRevealSpeed,
                     MessageStartDelay, ChoiceFadeMode))
        return false;
    // Saves of version 96 or older have one extra int32 before ScrollLock. It is read and
    // discarded so that ScrollLock lines up.
    if (v <= 96) {
        int32_t dropped;
        if (!SaveRead(dropped)) return false;
    }
    if (!SaveRead(ScrollLock)) return false;
    if (v >= 98 && !SaveReadAll(TextShadowDistance, MessageMouseInput)) return false;
    if (v >= 100) {
        if (!SaveReadAll(TransitionImage, TransitionFrames, TransitionFlag)) return false;
        if (!rdStringList(StoredPartyImages)) return false;
        int32_t count;
        if (!rdCount(count, 4)) return false;
        // The follower list only grows; a shorter stored list overwrites the first entries and
        // leaves the rest.
        if (static_cast<size_t>(count) > FollowerShadowNumbers.size())
            FollowerShadowNumbers.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            if (!SaveRead(FollowerShadowNumbers[static_cast<size_t>(i)])) return false;
        if (!SaveReadAll(ChoiceCursorBlend, ParallaxFollow, FogFollow, KeyInputSetting59, KeyInputSetting60))
            return false;
    }
    if (v >= 101 && !SaveReadAll(DecideKey, DecidePad, CancelKey, CancelPad, SubKey, SubPad)) return false;
    if (v >= 102 && !SaveRead(FollowerSpacing)) return false;
    // Unlike the file names read below, these two strings are read without token upgrade.
    if (v >= 103 && !(rdShort(SystemString26) && rdShort(SystemString27))) return false;
    if (v >= 104 && !SaveRead(FrameCounter)) return false;
    if (v >= 106 && !SaveReadAll(MasterVolumeBgm, MasterVolumeBgs, MasterVolumeSe)) return false;
    if (v >= 108) {
        if (!(rdShort(BgmFileName) && SaveReadAll(BgmEntryVolume, BgmEntryTempo, BgmEntryLoopStart)))
            return false;
        if (!(rdShort(BgsFileName) && SaveReadAll(BgsEntryVolume, BgsEntryTempo, BgsEntryLoopStart)))
            return false;
    }
    if (v >= 109) {
        // Parallax and fog file names from saves older than version 125 have their text tokens
        // upgraded as they are read.
        if (!(rdShort(ParallaxFileName, true) && rdShort(FogFileName, true) && SaveRead(CursorShown)))
            return false;
    }
    if (v >= 110 && !SaveRead(FollowersActive)) return false;
    if (v >= 119 &&
        !(rdShort(SpareString1, true) && rdShort(SpareString3, true) && rdShort(SpareString2, true)))
        return false;
    // This table lists the first version that holds each field, in the order Save writes them.
    // Versions only ascend, so once one entry is skipped, every later one is skipped too. A
    // version 129 save reads CharacterYOffset through FontThickness, six fields, and leaves the
    // other seven unchanged.
    const std::pair<uint16_t, int32_t*> laterInts[] = {
        {121, &CharacterYOffset}, {122, &TextInputBoxStyle}, {124, &InstantMoveRoutes},
        {126, &RubyFontSize},     {128, &TileImageListMode}, {129, &PictureNearestFilter},
        {129, &FontThickness},    {130, &SmoothMapDrawing},  {131, &LayerOmission},
        {132, &MoveRatioX},       {132, &MoveRatioY},        {132, &CameraOffsetX},
        {132, &CameraOffsetY},
    };
    for (const auto& [from, field] : laterInts)
        if (v >= from && !SaveRead(*field)) return false;
    if (v >= 134 && !SaveRead(InputSetting134)) return false;
    if (v >= 136 && !SaveRead(InputSetting135)) return false;
    // Both stage passes sit behind the one version check, because Save writes them back to back.
    if (v >= 137) {
        if (!SaveReadAll(MapRowMode, ScreenFilterOn, ScreenFilterValue1, ScreenFilterValue2)) return false;
        for (ScreenFilterStage& s : ScreenFilterStages)
            if (!SaveReadAll(s.hsbTarget[0], s.hsbTarget[1], s.hsbTarget[2], s.blurTarget, s.hsbCounter,
                             s.blurCounter))
                return false;
        for (ScreenFilterStage& s : ScreenFilterStages)
            if (!SaveReadAll(s.hsbStart[0], s.hsbStart[1], s.hsbStart[2], s.blurStart, s.hsbTotal,
                             s.blurTotal))
                return false;
    }
    if (v >= 138) {
        if (!SaveReadAll(MapMaskSetting, ChoicePaddingX, ChoicePaddingY, Language)) return false;
        if (!B.ReadLongString(&SpareLongString)) return false;
        if (!rdStringList(RequestedFaces)) return false;
    }
    if (v >= 141) {
        // The whole of each array is filled from the save, however large the array is in this
        // build.
        if (!B.ReadBytes(ButtonEnable.data(), static_cast<int32_t>(ButtonEnable.size()))) return false;
        if (!B.ReadBytes(KeyEnable.data(), static_cast<int32_t>(KeyEnable.size()))) return false;
        if (!SaveReadAll(MouseEnable1, MouseEnable2)) return false;
    }
    if (v >= 142 && !SaveRead(InputSetting146)) return false;
    if (v >= 146) {
        int32_t lists;
        if (!rdCount(lists, 4)) return false;
        // The outer list only grows, like rdStringList.
        if (static_cast<size_t>(lists) > StoredPartyImageLists.size())
            StoredPartyImageLists.resize(static_cast<size_t>(lists));
        for (int32_t i = 0; i < lists; ++i) {
            std::vector<std::string>& list = StoredPartyImageLists[static_cast<size_t>(i)];
            int32_t count;
            if (!rdCount(count, 4)) return false;
            // Unlike rdStringList, each inner list is resized to exactly the stored count, so it
            // can shrink. An inner list of 5 with a stored count of 2 ends with 2 entries.
            list.resize(static_cast<size_t>(count));
            for (std::string& s : list)
                if (!B.ReadLongString(&s)) return false;
        }
    }
    return true;
}
