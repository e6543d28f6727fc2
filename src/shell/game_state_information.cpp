/*
 * Answers the numbered "other" information items by reading shared engine state: the current map,
 * the sound manager and MIDI player, the polled input record, the main interpreter's chain of
 * children, process memory and the game data's code-page setting. Small helpers read music times,
 * find the interpreter that is running deepest, and turn mouse states into numbers, so the switch
 * stays one line per item. Nothing is changed or cached, so each call shows the state at the
 * moment it is made, and items outside 0 to 27 read 0.
 */
#include "shell/game_state_information.h"

#include "data/game_basic_data.h"
#include "interpreter/game_event_interpreter.h"
#include "map/game_map.h"
#include "map/map_information.h"
#include "platform/audio/snd.h"
#include "platform/input/inp.h"
#include "platform/system/system_services.h"
#include "shell/input_state.h"
#include "sound/midi_player.h"
#include "sound/sound_manager.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"

namespace {

// A mouse button: 2 pressed in this frame, 1 held, 0 up.
int32_t button(bool held, bool pressedNow) {
    // A press in the current frame outranks holding, so a button pressed just now reads 2 even
    // though it is also held.
    return pressedNow ? 2 : (held ? 1 : 0);
}

// Walks down the first child at each level until one has no children, which gives the interpreter
// that a nested call chain started from the main interpreter is actually running.
const Game_EventInterpreter& deepestOfMain() {
    const Game_EventInterpreter* in = &SystemState.MainInterpreter;
    while (!in->children.empty())
        in = &in->children.front();
    return *in;
}

// The play position (or, with length, the total length) in milliseconds of the
// current BGM (kind 0) or BGS (kind 1); 0 when none plays.
int32_t musicTime(int kind, bool length) {
    const SoundManager& sm = GlobalSoundManager;
    // A MIDI BGM is timed by the MIDI player, because it has no sound handle in NumberHandles; a
    // BGS never takes this path.
    if (kind == 0 && sm.Bgm.IsMidi) {
        if (length) {
            MidiSmfInformation information;
            // The length comes from the SMF information of the loaded MIDI list, and the position
            // comes from the player status.
            MidiPlayer::Instance().GetSmfInformation(&information, sm.BgmMidiList);
            return information.lengthMs;
        }
        MidiPlayerStatus status;
        MidiPlayer::Instance().GetPlayerStatus(&status);
        return status.positionMs;
    }
    const int32_t number = kind == 0 ? SystemState.BgmNumber : SystemState.BgsNumber;
    const auto found = sm.NumberHandles[kind].find(number);
    // Reads 0 when the number has no entry or when its handle is 0, so a stopped or unloaded track
    // never reaches the Snd calls.
    if (found == sm.NumberHandles[kind].end() || found->second == 0) return 0;
    return length ? Snd_GetTotalTime(found->second) : Snd_GetPositionTime(found->second);
}

// The language of the game data by its code-page setting.
int32_t languageCode() {
    static constexpr int32_t kCodes[10] = {1, 1, 6, 5, 4, 2, 3, 0, 0, 0};
    // Only the last digit of the setting picks the entry; for example, a setting of 1205 gives
    // 1205 % 100 = 5, then 5 % 10 = 5, so kCodes[5], which is 2.
    return kCodes[LoadedBasicData.CodePageSetting % 100 % 10];
}

}  // namespace

int32_t GameStateInformation(Game_EventInterpreter& in, int32_t item) {
    const InputStateRecord& input = InputState;
    const RuntimeStateRecord& rs = Game_RuntimeState;
    switch (item) {
        case 0:
            // While a transfer is pending, the destination map is reported instead of the map
            // still on screen.
            return rs.TransferPending ? rs.TransferMapId : CurrentMap.MapId;
        case 1:
            // Numbers at or above the slot base read -1, so only numbers below SoundSlotBase[0]
            // are reported.
            return SystemState.BgmNumber < rs.SoundSlotBase[0] ? SystemState.BgmNumber : -1;
        case 2:
            return SystemState.BgsNumber < rs.SoundSlotBase[1] ? SystemState.BgsNumber : -1;
        case 3:
            return musicTime(0, false);
        case 4:
            return musicTime(1, false);
        case 5:
            return musicTime(0, true);
        case 6:
            return musicTime(1, true);
        case 7:
            return button(input.mouseLeft, input.mouseLeftNew);
        case 8:
            return button(input.mouseRight, input.mouseRightNew);
        case 9:
            return button(input.mouseMiddle, input.mouseMiddleNew);
        case 10:
            return input.wheel;
        case 11:
            return input.mouseDX;
        case 12:
            return input.mouseDY;
        case 13:
            return EventUnderScreenPoint(input.mouseX, input.mouseY);
        case 14:
            return in.eventId;
        case 15:
            return CurrentMap.Width();
        case 16:
            return CurrentMap.Height();
        case 17:
            return in.commonId;
        case 18: {
            // With no list on the main interpreter, nothing is running, which reads -1 before the
            // chain is walked.
            if (!SystemState.MainInterpreter.list) return -1;
            const Game_EventInterpreter& running = deepestOfMain();
            // Common events are shifted by 500000, so common event 3 reads 500003 while map event
            // 3 reads 3.
            return running.commonId >= 0 ? running.commonId + 500000 : running.eventId;
        }
        case 19: {
            const Game_EventInterpreter& running = deepestOfMain();
            // An interpreter that has neither an event id nor a common id below 0 reports its
            // line; when both ids are negative, it reads -1.
            return running.eventId < 0 && running.commonId < 0 ? -1 : running.line;
        }
        case 20:
            return input.mouseX;
        case 21:
            return input.mouseY;
        case 22:
            // Shifting right by 20 divides by 2^20, so 3 << 20 reads 3.
            return static_cast<int32_t>(Mem_ProcessResident() >> 20);
        case 23:
            return static_cast<int32_t>(Mem_AvailablePhysical() >> 20);
        case 24:
            return languageCode();
        case 25:
            return CurrentMap.Map.header.tileSetNumber;
        case 26:
            return static_cast<int32_t>(CurrentMap.Events.size());
        case 27:
            return Inp_IsPadXInput(0x1001);
        default:
            return 0;
    }
}
