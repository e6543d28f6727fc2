// The message renderer's font handles, made on first use, and the text icons.
#pragma once

#include <cstdint>

struct FontTableRecord {
    int32_t CreatedCount = 0;  // handles made since the last clear
};

extern FontTableRecord FontTable;

// Deletes every font handle of the table; fonts are made again on next use.
void ClearFontTable();
// Chooses the game's fonts.
void SelectDefaultFonts();
// Empties the font table and loads the text icons again from IconFolderName.
void LoadTextIcons();
