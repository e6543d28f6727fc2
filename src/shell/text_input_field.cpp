#include "shell/text_input_field.h"

#include <algorithm>

#include "base/string_utils.h"
#include "base/token_conversion.h"
#include "data/game_basic_data.h"
#include "interpreter/game_event_interpreter.h"
#include "platform/graphics/fnt.h"
#include "platform/graphics/gfx.h"
#include "platform/input/inp.h"
#include "screen/font_table.h"
#include "shell/engine_globals.h"
#include "shell/input_state.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "variables/database.h"
#include "variables/game_variables.h"

namespace {

const std::string kBackslashToken("\x01\x02\x01", 3);

// The field's font: the game's default size, face and thickness. The face
// is the one set for the default slot while it is installed, else the one
// chosen at start-up.
void setFieldFont() {
    const SystemStateRecord& ss = SystemState;
    constexpr size_t kDefaultFaceSlot = 4;
    Fnt_SetDefaultSize(PixelScale * ss.DefaultFontSize);
    const bool slotFace = ss.FaceStatus.size() > kDefaultFaceSlot && ss.FaceStatus[kDefaultFaceSlot] == 1 &&
                          ss.RequestedFaces.size() > kDefaultFaceSlot &&
                          !ss.RequestedFaces[kDefaultFaceSlot].empty();
    Fnt_SetDefaultFace(slotFace ? ss.RequestedFaces[kDefaultFaceSlot].c_str() : FontTable.DefaultFace.c_str(),
                       -1);
    Fnt_SetDefaultThickness(SystemState.FontThickness);
    Fnt_SetDefaultType(LoadedBasicData.FontModeSetting == 0 ? 2 : 0);
}

struct Rgb {
    int32_t r = 0, g = 0, b = 0;
};

// A colour entry of system database type 12; cells below 0 count as 0. The
// box is drawn every frame, so an entry the game lacks reads as black
// without a report.
Rgb systemColour(int32_t data) {
    constexpr int32_t kColourType = 12;
    Rgb c;
    if (SystemDb.DataCount(kColourType) <= data || SystemDb.FieldCount(kColourType) < 3) return c;
    c.r = std::max(0, SystemDb.GetNumber(kColourType, data, 0));
    c.g = std::max(0, SystemDb.GetNumber(kColourType, data, 1));
    c.b = std::max(0, SystemDb.GetNumber(kColourType, data, 2));
    return c;
}

uint32_t colourOf(const Rgb& c) {
    return Gfx_GetColor(c.r, c.g, c.b);
}

}  // namespace

void OpenTextInputField(Game_EventInterpreter& in, int32_t maxLength, bool cancelAllowed,
                        bool startWithTarget, int32_t target, const std::string& headText) {
    setFieldFont();
    Inp_EnableIme(true);
    Game_RuntimeState.TextInputOpen = 1;
    SystemState.TextInputState = 1;
    // Older data counted the length in bytes of the code page.
    double length = maxLength;
    if (LoadedBasicData.DataVersion < 230 || LoadedBasicData.utf8Flag == 0)
        length = static_cast<int32_t>(length * 1.5);
    const int32_t clamped = static_cast<int32_t>(std::clamp(length, 4.0, 5000.0));
    const KitHandle field = Inp_MakeTextInput(clamped, cancelAllowed);
    Inp_ActivateTextInput(field);
    in.textInputHandle = field;
    in.textInputMaxLength = clamped;
    in.textInputNoEscape = cancelAllowed ? 0 : 1;
    if (startWithTarget)
        Inp_SetTextInputText(field, BackslashTokensToText(in.ReadVariableString(target)).c_str());
    in.textInputTarget = target;
    in.textInputText = headText;
}

bool UpdateTextInputField(Game_EventInterpreter& in) {
    if (in.textInputHandle == 0) return false;
    const int32_t state = Inp_CheckTextInput(in.textInputHandle);
    const bool escape =
        InputState.escNew && (LoadedBasicData.DataVersion <= 202 || in.textInputNoEscape == 0);
    // A simulated Enter finishes the field as the player's would.
    if (!escape && !InputState.simEnter && state == 0) return true;
    Game_RuntimeState.TextInputOpen = 0;
    if (InputState.escNew || state == 2) {
        Inp_DeleteTextInput(in.textInputHandle);
        SystemState.TextInputState = -1;
        in.WriteVariableString(in.textInputTarget, in.textInputText);
        in.textInputHandle = 0;
        in.textInputNoEscape = 0;
        return false;
    }
    SystemState.TextInputState = 0;
    std::string typed = Inp_GetTextInputText(in.textInputHandle);
    Inp_DeleteTextInput(in.textInputHandle);
    typed.erase(std::remove(typed.begin(), typed.end(), '\x01'), typed.end());
    // A typed backslash is text, never the start of a code.
    in.textInputText += ReplaceAll(std::move(typed), "\\", kBackslashToken);
    in.WriteVariableString(in.textInputTarget, in.textInputText);
    in.textInputHandle = 0;
    return false;
}

void ReleaseTextInputField(Game_EventInterpreter& in) {
    if (in.textInputHandle == 0) return;
    // A copy of an interpreter carries the handle of the field its original
    // still types into; only the last holder closes it. The interpreter then
    // hands the text to its target while it still holds the handle.
    bool shared = false;
    Game_EventInterpreter::ForEachInterpreter([&](Game_EventInterpreter& other) {
        if (&other != &in && other.textInputHandle == in.textInputHandle) shared = true;
    });
    if (shared) {
        in.textInputHandle = 0;
        return;
    }
    Game_RuntimeState.TextInputOpen = 0;
    // The field goes with its interpreter: left open it would keep taking
    // the player's typing for no one.
    Inp_DeleteTextInput(in.textInputHandle);
    SystemState.TextInputState = -1;
    // At exit the store may already be gone.
    if (ExitInProgress) in.textInputHandle = 0;
}

void DrawTextInputBox(Game_EventInterpreter& interpreter) {
    Game_EventInterpreter* running = &interpreter;
    while (!running->children.empty())
        running = &running->children.front();
    if (running->textInputHandle == 0) return;
    const Rgb text = systemColour(10);
    const Rgb composing = systemColour(11);
    const Rgb marks = systemColour(12);
    Rgb listBackground;
    if (0.299 * text.r + 0.587 * text.g + 0.114 * text.b <= 70)
        listBackground = {text.r + 70, text.g + 70, text.b + 70};
    TextInputColors colours;
    colours.text = colourOf(text);
    colours.cursor = colourOf(text);
    colours.composingBackground = colourOf(composing);
    colours.composingCursor = colourOf(text);
    colours.composingUnderline = colourOf(marks);
    colours.selectedCandidate = Gfx_GetColor(255, 255, 255);
    colours.modeText = colourOf(marks);
    colours.candidateBackground = colourOf(listBackground);
    Inp_SetTextInputColors(colours);
    switch (Variables.GetSystemVariable(42)) {
        case 0:
            Fnt_SetDefaultType(0);
            break;
        case 1:
            Fnt_SetDefaultType(34);
            break;
        case 2:
            Fnt_SetDefaultType(1);
            break;
        case 3:
            Fnt_SetDefaultType(35);
            break;
        default:
            break;
    }
    Inp_DrawTextInput(Variables.GetSystemVariable(40) * PixelScale,
                      Variables.GetSystemVariable(41) * PixelScale, running->textInputHandle);
}
