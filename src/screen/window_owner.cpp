/*
 * Lets the message and choice windows wake the interpreters that wait on them through the owner
 * pointers in Game_RuntimeState. ForgetWindowOwner clears those pointers when an interpreter ends,
 * so a later release finds no owner.
 */
#include "screen/window_owner.h"

#include "interpreter/game_event_interpreter.h"
#include "state/game_runtime_state.h"

void ReleaseMessageOwner() {
    RuntimeStateRecord& rs = Game_RuntimeState;
    // Only a message wait of kind 1 is released.
    if (rs.MessageWaitKind == 1 && rs.MessageOwner) rs.MessageOwner->waitMessage = 0;
}

void ReleaseChoiceOwner(int32_t result) {
    RuntimeStateRecord& rs = Game_RuntimeState;
    Game_EventInterpreter* owner = rs.ChoiceOwner;
    const int32_t slot = rs.ChoiceResultSlot;
    if (!owner || slot == -1) return;
    // A slot outside branchResults stores nothing, yet the owner still goes on.
    if (slot >= 0 && static_cast<size_t>(slot) < owner->branchResults.size())
        owner->branchResults[static_cast<size_t>(slot)] = result;
    owner->waitMessage = 0;
}

void ForgetWindowOwner(const Game_EventInterpreter* interpreter) {
    RuntimeStateRecord& rs = Game_RuntimeState;
    if (!interpreter) return;
    if (rs.MessageOwner == interpreter) rs.MessageOwner = nullptr;
    if (rs.ChoiceOwner == interpreter) rs.ChoiceOwner = nullptr;
}
