// One prepared text with its layout, reveal and style state: held by the
// message window, the choice window and every text picture, and walked by the
// message renderer. Reveal units: every byte walked counts, minus
// HiddenBytes; a character of n bytes hides max(0, n - 2) of them and a token
// hides all of its own, so a one-byte character counts 1 unit, a longer one 2
// and a token none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MessageText {
    std::string WorkText;     // the copy that the renderer walks
    std::string SourceText;   // the prepared text as the owner set it
    std::string LaidOutText;  // the text of the last reset; a change starts a new layout
    float OriginX = 0.0f;     // screen position of the top-left corner, in pixels
    float OriginY = 0.0f;
    int32_t PenX = 0;  // pen relative to the origin, in pixels
    int32_t PenY = 0;
    int32_t LineIndex = 0;
    int32_t BytePos = 0;
    int32_t ColourIndex = 0;
    int32_t FontSize = 24;  // in text units
    int32_t OutlineWidth = 0;
    double RevealSpeed = 240.0;  // reveal units per 30 ticks
    double RevealPos = 0.0;
    double PrevRevealPos = 0.0;
    uint8_t StartRevealed = 0;  // a reset shows everything at once
    // Per line, from the last layout pass.
    std::vector<int32_t> LineWidths;  // widest pen x in text units
    std::vector<int32_t> LineTops;    // pen y in text units at the line's last item
    std::vector<int32_t> LineHeights;
    std::vector<int32_t> LineEndXs;  // pen x in pixels where the widest point was reached
    int32_t FaceSlot = 0;
    uint8_t KeyWaitActive = 0;
    uint8_t AutoClose = 0;
    int32_t WaitPos = 0;  // byte just after the last timed wait
    int32_t WaitTicks = 0;
    int32_t KeyWaitPos = 0;
    int32_t MaxLineWidth = 0;
    int32_t MaxLineEndX = 0;
    int32_t HiddenBytes = 0;
    int32_t TextScale = 1;  // pixels per two text units; set by each walk
    uint8_t ColourTableDirty = 1;
    int32_t OutlineColourIndex = -1;  // -1 black
    int32_t ShadowColourIndex = -1;
    std::vector<uint32_t> ColourTable;  // from system database type 12
    // 1: after a sharp icon or image the filter goes back to nearest
    // neighbour instead of the game's filter.
    int32_t NearestFilter = 0;
    int32_t RubySize;
    // Where the command that made the text stands, for error reports.
    int32_t SourceMapEvent = -1;
    int32_t SourceCommonEvent = -1;
    int32_t SourceLine = -1;
    double BaseSpeed = 240.0;  // reveal speed before any speed token

    // Also sets the platform's default font type (anti-aliased) and thickness.
    MessageText();
};

// Starts a new layout of SourceText.
void ResetMessageText(MessageText& text);
// Records the line just laid out; layout pass only.
void PushMessageLine(MessageText& text, int32_t height);
// The colour of a table entry; black outside the table.
uint32_t GetMessageColor(const MessageText& text, int32_t index);
// Rebuilds ColourTable from system database type 12 when it is marked dirty.
void LoadMessageColourTable(MessageText& text);
