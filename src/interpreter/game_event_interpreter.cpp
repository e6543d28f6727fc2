#include "interpreter/game_event_interpreter.h"

#include "base/error_location.h"
#include "data/common_event.h"
#include "interpreter/interpreter_location.h"
#include "variables/game_variables.h"

// The command loop arrives with the interpreter; a run only records itself
// as the running command so that reports name it.
void Game_EventInterpreter::Run() {
    RunningInterpreter = this;
    RunningCommandLocation = {eventId, commonId, line};
}

void Game_EventInterpreter::LoadCommandList(const std::vector<EventCommand>* commands, int32_t event,
                                            int32_t common) {
    children.clear();
    depth = 0;
    mapId = CurrentMapId();
    eventId = event;
    commonId = common;
    list = commands;
    line = 0;
}

void Game_EventInterpreter::Reset(bool main) {
    if (main) {
        isMain = 1;
        autoRunCommonEvents.clear();
        for (size_t i = 0; i < CommonEventList.size(); ++i)
            if ((CommonEventList[i].condition & 0x0F) == 1)
                autoRunCommonEvents.push_back(static_cast<int32_t>(i));
    }
    children.clear();
    list = nullptr;
    line = 0;
    eventId = -1;
    commonId = -1;
}

// The string-input command arrives with the interpreter.
void DrawTextInputBox(Game_EventInterpreter&) {}
