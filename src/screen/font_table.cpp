#include "screen/font_table.h"

FontTableRecord FontTable;

// No font handles are made yet, so clearing only resets the count.
void ClearFontTable() {
    FontTable.CreatedCount = 0;
}
