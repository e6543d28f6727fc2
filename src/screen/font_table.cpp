#include "screen/font_table.h"

// No font handles are made yet, so clearing only resets the count.
void ClearFontTable() {
    FontTable.CreatedCount = 0;
}

// Font choice and text icons arrive with the message renderer.
void SelectDefaultFonts() {}
void LoadTextIcons() {
    ClearFontTable();
}
