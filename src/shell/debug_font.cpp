/*
 * Sets the platform's default font for debug text, sizing and thickening it by scale.
 */
#include "shell/debug_font.h"

#include "platform/graphics/fnt.h"
#include "texts/localized_text.h"

void CreateDebugFont(double scale) {
    Fnt_SetDefaultFace(LocalizedText("Meiryo"), -1);
    // The size is truncated, so scale 1.5 gives 16.
    Fnt_SetDefaultSize(static_cast<int>(scale * 11));
    Fnt_SetDefaultType(2);
    Fnt_SetDefaultThickness(scale == 1.0 ? 5 : 8);
}
