/*
 * Maps event command codes to their handlers and to whether each runs inline or yields to the run
 * loop. kRows lists the rows in any order; buildIndex turns them at compile time into a byte array
 * indexed by code + 1, so the end-of-list code -1 lands in slot 0. FindCommandRow answers each
 * lookup with one range check and one array read.
 */
#include "commands/command_table.h"

#include <array>

#include "commands/cmd_branch.h"
#include "commands/cmd_call.h"
#include "commands/cmd_database.h"
#include "commands/cmd_debug_text.h"
#include "commands/cmd_download.h"
#include "commands/cmd_effect.h"
#include "commands/cmd_flow.h"
#include "commands/cmd_key_input.h"
#include "commands/cmd_message.h"
#include "commands/cmd_party.h"
#include "commands/cmd_picture.h"
#include "commands/cmd_save.h"
#include "commands/cmd_screen.h"
#include "commands/cmd_sound.h"
#include "commands/cmd_string.h"
#include "commands/cmd_system_control.h"
#include "commands/cmd_tile.h"
#include "commands/cmd_transfer.h"
#include "commands/cmd_variable_operation.h"
#include "commands/cmd_variable_plus.h"
#include "interpreter/cmd_loop.h"
#include "interpreter/game_event_interpreter.h"

namespace {

// Row -1 ends the running command list through the interpreter.
bool endOfList(Game_EventInterpreter& interpreter, const EventCommand&) {
    interpreter.EndCommandList();
    return true;
}

// Code 1002: the waits are checked again before the next command, in the same frame.
bool yieldOnce(Game_EventInterpreter&, const EventCommand&) {
    // It does no work; being in a Yielding row is what hands control back to the run loop.
    return true;
}

constexpr CommandKind kInline = CommandKind::Inline;
constexpr CommandKind kYielding = CommandKind::Yielding;

// A code listed twice keeps its later row, because buildIndex writes the rows in order; 401 and
// 420, and 402 and 421, share handlers under distinct codes.
constexpr CommandRow kRows[] = {
    {-1, kYielding, endOfList},
    {101, kYielding, CmdShowMessage},
    {102, kYielding, CmdShowChoices},
    {104, kYielding, CmdCloseChoiceWindow},
    {105, kYielding, CmdCloseMessageWindow},
    {106, kInline, CmdDebugText},
    {107, kInline, CmdClearDebugText},
    {111, kInline, CmdBranchOnNumbers},
    {112, kInline, CmdBranchOnStrings},
    {121, kInline, CmdVariableOperation},
    {122, kYielding, CmdStringOperation},
    {123, kYielding, CmdKeyInput},
    {124, kInline, CmdVariableOperationPlus},
    {125, kInline, CmdAutoKeyInput},
    {126, kInline, CmdKeyInputControl},
    {130, kYielding, CmdTransfer},
    {140, kInline, CmdSound},
    {141, kInline, CmdSynthesizedVoice},
    {150, kInline, CmdPicture},
    {151, kYielding, CmdScreenTone},
    {160, kYielding, CmdTransitionSetting},
    {161, kYielding, CmdPrepareTransition},
    {162, kYielding, CmdRunTransition},
    {170, kInline, CmdLoopStart},
    {171, kInline, CmdLoopBreak},
    {172, kYielding, CmdEndEvent},
    {173, kYielding, CmdEraseEvent},
    {174, kYielding, CmdReturnToTitle},
    {175, kYielding, CmdEndGame},  // does not return once the shell is connected
    {176, kInline, CmdLoopContinue},
    {177, kYielding, CmdFreezeScreen},
    {178, kYielding, CmdUnfreezeScreen},
    {179, kInline, CmdLoopCount},
    {180, kYielding, CmdWait},
    {201, kYielding, CmdMoveRoute},
    {202, kYielding, CmdWaitForMoveRoutes},
    {210, kYielding, CmdCallEvent},
    {211, kYielding, CmdReserveEvent},
    {213, kInline, CmdJumpToLabel},
    {220, kYielding, CmdSaveLoad},
    {221, kYielding, CmdReadSaveData},
    {222, kYielding, CmdWriteSaveData},
    {230, kYielding, CmdMovementDuringEventsOn},
    {231, kYielding, CmdMovementDuringEventsOff},
    {240, kYielding, CmdChangeTileFlags},
    {241, kYielding, CmdChangeTileset},
    {242, kYielding, CmdSetMapTiles},
    {250, kInline, CmdDatabaseOperation},
    {251, kInline, CmdDatabaseCsv},
    {252, kInline, CmdDatabaseInsertExtract},
    {260, kYielding, CmdDownload},
    {270, kYielding, CmdPartyOperation},
    {280, kYielding, CmdShakeScreen},
    {281, kYielding, CmdScrollScreen},
    {290, kYielding, CmdEffect},
    {300, kYielding, CmdCallCommonEventByName},
    {401, kInline, CmdCaseStart},
    {402, kInline, CmdCaseStartNoJump},
    {420, kInline, CmdCaseStart},
    {421, kInline, CmdCaseStartNoJump},
    {498, kInline, CmdLoopEnd},
    {499, kInline, CmdBranchEnd},
    {1002, kYielding, yieldOnce},
    {10001, kYielding, CmdSystemControl},
};

constexpr int32_t kRowCount = static_cast<int32_t>(sizeof(kRows) / sizeof(kRows[0]));
// Must be at least the largest code in kRows, or buildIndex would write past the index; the index
// then spans codes -1 through 10001.
constexpr int32_t kHighestCode = 10001;

// Row number + 1 by code + 1; 0 for codes without a handler.
constexpr std::array<uint8_t, kHighestCode + 2> buildIndex() {
    // Slots start at 0, meaning no handler; a row number is stored plus one so that row 0 (code
    // -1) differs from empty, which limits the table to 255 rows.
    std::array<uint8_t, kHighestCode + 2> index{};
    for (int32_t r = 0; r < kRowCount; ++r)
        index[static_cast<size_t>(kRows[r].code + 1)] = static_cast<uint8_t>(r + 1);
    return index;
}

// Built once by the compiler; kIndex[125], for code 124, holds 13, its row number 12 plus one.
constexpr std::array<uint8_t, kHighestCode + 2> kIndex = buildIndex();

}  // namespace

const CommandRow* FindCommandRow(int32_t code) {
    // Codes below -1 or above 10001 would index outside kIndex, so they get null, just as an
    // unlisted code such as 103 does.
    if (code < -1 || code > kHighestCode) return nullptr;
    const uint8_t r = kIndex[static_cast<size_t>(code + 1)];
    // Subtracting 1 undoes the offset: FindCommandRow(-1) reads kIndex[0] = 1 and returns
    // kRows[0], the end-of-list row.
    return r ? &kRows[r - 1] : nullptr;
}
