/*
 * Carries out the save, load and single-value slot commands. Each names its slot either by a
 * string variable, which gives a file prefix and slot 0, or by a variable number, which gives a
 * slot under the default prefix. nameAllowed gates every file access, and a refused name still
 * ends the command. Reads and writes of single values add kSlotValueSteps to
 * InterpreterStepCounter.
 */
#include "commands/cmd_save.h"

#include <string_view>

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/paths.h"
#include "commands/cmd_screen.h"
#include "commands/command_shell_links.h"
#include "data/event_command.h"
#include "interpreter/command_args.h"
#include "interpreter/game_event_interpreter.h"
#include "save/pending_saves.h"
#include "save/save_game.h"
#include "save/slot_values.h"
#include "texts/localized_text.h"
#include "variables/variable_ids.h"

namespace {

constexpr char kDefaultPrefix[] = "Save/SaveData";
constexpr int32_t kSlotValueSteps = 100;

struct SlotName {
    std::string prefix = kDefaultPrefix;
    int32_t slot = 0;
};

// A file name from a string variable: the backslash tokens become "\" and
// every run of backslashes one. Built in one pass rather than by replacing in
// place (which GCC 12 also takes for an overlapping copy, -Wrestrict).
std::string plainFileName(const std::string& name) {
    constexpr std::string_view token = "\x01\x02\x01";
    std::string plain;
    plain.reserve(name.size());
    for (size_t at = 0; at < name.size();) {
        char c = name[at];
        if (std::string_view(name).substr(at, token.size()) == token) {
            c = '\\';
            at += token.size();
        } else {
            ++at;
        }
        // A character is kept unless it is a backslash following a written backslash, so a run of
        // three collapses to one and a token right after a backslash is absorbed into it.
        if (c != '\\' || plain.empty() || plain.back() != '\\') plain += c;
    }
    return plain;
}

SlotName fromText(const std::string& text) {
    SlotName n;
    n.prefix = plainFileName(text);
    // A name given as text uses slot 0, while a name given as a number keeps kDefaultPrefix and
    // reads the slot from the variable.
    n.slot = 0;
    return n;
}

SlotName fromNumber(Game_EventInterpreter& in, int32_t argument) {
    SlotName n;
    n.slot = in.ReadVariable(argument);
    return n;
}

// Refuses a file name that could lead out of the game folder.
bool nameAllowed(const SlotName& n) {
    // Whatever IsSafeRelativePath rejects is reported with the prefix shown, and the caller then
    // skips the file operation.
    if (IsSafeRelativePath(n.prefix)) return true;
    ReportError(
        true, LocalizedText("エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"),
        n.prefix, ErrorLocationText());
    return false;
}

SlotName slotOfValueCommand(Game_EventInterpreter& in, const EventCommand& command, int32_t* id) {
    const int32_t argument = CommandInt(command, 2);
    // A numeric variable ID at index 2 gives the slot number; any other ID is read as a string
    // that names the file.
    SlotName n =
        IsNumericVariableId(argument) ? fromNumber(in, argument) : fromText(in.ReadVariableString(argument));
    *id = CommandInt(command, 3);
    // With five or more ints and bit 0 of index 4 set, the value ID at index 3 is read through a
    // variable instead of used as given.
    if (command.ints.size() >= 5 && (CommandInt(command, 4) & 1)) *id = in.ReadVariable(*id);
    return n;
}

}  // namespace

bool CmdSaveLoad(Game_EventInterpreter& in, const EventCommand& command) {
    // Queued save writes are flushed before any save or load in this command touches a slot.
    FlushPendingSaveWrites();
    const int32_t argument = CommandInt(command, 2);
    const std::string text = in.ReadVariableString(argument);
    // When the argument does not read as a string, "<<ERROR>>", it is taken as a variable holding
    // the slot number.
    const SlotName n = text != "<<ERROR>>" ? fromText(text) : fromNumber(in, argument);
    if (!nameAllowed(n)) return true;
    // Mode 0 saves after storing the key settings, mode 1 loads and then starts the prepared
    // transition, and mode 2 loads without one. Both loads set StateLoadedThisFrame only on
    // success.
    switch (CommandInt(command, 1)) {
        case 0:
            CommandShellLinks.storeKeySettings();
            SaveGame(n.prefix, n.slot);
            break;
        case 1:
            // A load with mode 1 is refused in any interpreter whose isParallel is 1 or more.
            if (in.isParallel >= 1) {
                ReportError(
                    true,
                    LocalizedText(
                        "【エラー】クラッシュの危険があるため、並列実行イベント内でのロードはできません！"),
                    ErrorLocationText(), "");
                break;
            }
            if (LoadGame(n.prefix, n.slot, true, false)) {
                StartPreparedTransition();
                StateLoadedThisFrame = 1;
            }
            break;
        case 2:
            if (LoadGame(n.prefix, n.slot, false, true)) StateLoadedThisFrame = 1;
            break;
        default:
            break;
    }
    return true;
}

bool CmdReadSaveData(Game_EventInterpreter& in, const EventCommand& command) {
    int32_t id = 0;
    const SlotName n = slotOfValueCommand(in, command, &id);
    if (!nameAllowed(n)) return true;
    const int32_t target = CommandInt(command, 1);
    // The target ID decides the type, so a numeric variable receives a slot number and a string
    // variable receives a slot string.
    if (IsNumericVariableId(target)) {
        in.WriteVariable(target, ReadSlotVariable(n.prefix, n.slot, id));
    } else {
        in.WriteVariableString(target, ReadSlotString(n.prefix, n.slot, id));
    }
    // Each slot value read or written adds 100 to the interpreter's step counter.
    InterpreterStepCounter += kSlotValueSteps;
    return true;
}

bool CmdWriteSaveData(Game_EventInterpreter& in, const EventCommand& command) {
    int32_t id = 0;
    const SlotName n = slotOfValueCommand(in, command, &id);
    if (!nameAllowed(n)) return true;
    const int32_t source = CommandInt(command, 1);
    if (IsNumericVariableId(source)) {
        WriteSlotVariable(n.prefix, n.slot, id, in.ReadVariable(source));
    } else {
        WriteSlotString(n.prefix, n.slot, id, in.ReadVariableString(source));
    }
    InterpreterStepCounter += kSlotValueSteps;
    return true;
}
