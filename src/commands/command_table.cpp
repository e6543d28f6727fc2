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

bool endOfList(Game_EventInterpreter& interpreter, const EventCommand&) {
    interpreter.EndCommandList();
    return true;
}

// Code 1002: the waits are checked again before the next command, in the same frame.
bool yieldOnce(Game_EventInterpreter&, const EventCommand&) {
    return true;
}

constexpr CommandKind I = CommandKind::Inline;
constexpr CommandKind Y = CommandKind::Yielding;

constexpr CommandRow kRows[] = {
    {-1, Y, endOfList},
    {101, Y, CmdShowMessage},
    {102, Y, CmdShowChoices},
    {104, Y, CmdCloseChoiceWindow},
    {105, Y, CmdCloseMessageWindow},
    {106, I, CmdDebugText},
    {107, I, CmdClearDebugText},
    {111, I, CmdBranchOnNumbers},
    {112, I, CmdBranchOnStrings},
    {121, I, CmdVariableOperation},
    {122, Y, CmdStringOperation},
    {123, Y, CmdKeyInput},
    {124, I, CmdVariableOperationPlus},
    {125, I, CmdAutoKeyInput},
    {126, I, CmdKeyInputControl},
    {130, Y, CmdTransfer},
    {140, I, CmdSound},
    {141, I, CmdSynthesizedVoice},
    {150, I, CmdPicture},
    {151, Y, CmdScreenTone},
    {160, Y, CmdTransitionSetting},
    {161, Y, CmdPrepareTransition},
    {162, Y, CmdRunTransition},
    {170, I, CmdLoopStart},
    {171, I, CmdLoopBreak},
    {172, Y, CmdEndEvent},
    {173, Y, CmdEraseEvent},
    {174, Y, CmdReturnToTitle},
    {175, Y, CmdEndGame},  // does not return once the shell is connected
    {176, I, CmdLoopContinue},
    {177, Y, CmdFreezeScreen},
    {178, Y, CmdUnfreezeScreen},
    {179, I, CmdLoopCount},
    {180, Y, CmdWait},
    {201, Y, CmdMoveRoute},
    {202, Y, CmdWaitForMoveRoutes},
    {210, Y, CmdCallEvent},
    {211, Y, CmdReserveEvent},
    {213, I, CmdJumpToLabel},
    {220, Y, CmdSaveLoad},
    {221, Y, CmdReadSaveData},
    {222, Y, CmdWriteSaveData},
    {230, Y, CmdMovementDuringEventsOn},
    {231, Y, CmdMovementDuringEventsOff},
    {240, Y, CmdChangeTileFlags},
    {241, Y, CmdChangeTileset},
    {242, Y, CmdSetMapTiles},
    {250, I, CmdDatabaseOperation},
    {251, I, CmdDatabaseCsv},
    {252, I, CmdDatabaseInsertExtract},
    {260, Y, CmdDownload},
    {270, Y, CmdPartyOperation},
    {280, Y, CmdShakeScreen},
    {281, Y, CmdScrollScreen},
    {290, Y, CmdEffect},
    {300, Y, CmdCallCommonEventByName},
    {401, I, CmdCaseStart},
    {402, I, CmdCaseStartNoJump},
    {420, I, CmdCaseStart},
    {421, I, CmdCaseStartNoJump},
    {498, I, CmdLoopEnd},
    {499, I, CmdBranchEnd},
    {1002, Y, yieldOnce},
    {10001, Y, CmdSystemControl},
};

constexpr int32_t kRowCount = static_cast<int32_t>(sizeof(kRows) / sizeof(kRows[0]));
constexpr int32_t kHighestCode = 10001;

// Row number + 1 by code + 1; 0 for codes without a handler.
constexpr std::array<uint8_t, kHighestCode + 2> buildIndex() {
    std::array<uint8_t, kHighestCode + 2> index{};
    for (int32_t r = 0; r < kRowCount; ++r)
        index[static_cast<size_t>(kRows[r].code + 1)] = static_cast<uint8_t>(r + 1);
    return index;
}

constexpr std::array<uint8_t, kHighestCode + 2> kIndex = buildIndex();

}  // namespace

const CommandRow* FindCommandRow(int32_t code) {
    if (code < -1 || code > kHighestCode) return nullptr;
    const uint8_t r = kIndex[static_cast<size_t>(code + 1)];
    return r ? &kRows[r - 1] : nullptr;
}
