// One interpreter's turn in a frame: the waits in their fixed order, the
// called event's child first, then commands until one yields; and the main
// interpreter's choice of what to start when it is idle.
#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/string_utils.h"
#include "data/common_event.h"
#include "interpreter/command_args.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/interpreter_location.h"
#include "interpreter/script_command_links.h"
#include "interpreter/script_map_links.h"
#include "interpreter/script_scene_links.h"
#include "interpreter/value_comparison.h"
#include "platform/system/sys.h"
#include "texts/localized_text.h"
#include "variables/database.h"
#include "variables/game_variables.h"

namespace {

constexpr int32_t kStepLimitWaitTicks = 3;

// A termination signal came and the frame has had its grace: no script runs on.
// The step budget counts commands, not time, so an endless loop of slow
// commands would keep the frame for hours; a frame whose scripts end sooner is
// finished whole.
bool terminationStopsScripts() {
    return Sys_TerminationRequested() && Sys_TerminationDue();
}

void reportStepLimit() {
    const int64_t elapsed = (Sys_GetMicroseconds() - FrameStartMicroseconds) / 1000;
    std::string detail;
    if (elapsed >= 17 * TicksPerFrame)
        detail = FormatText(
            LocalizedText("1フレームの処理時間が %d msになっています、1フレームの処理はなるべく%dms以下"
                          "にしてください"),
            static_cast<int32_t>(elapsed), 16 * TicksPerFrame);
    ReportError(
        true, LocalizedText("1フレームあたりの処理が500万回を越えました！ 無限ループに入った疑いがあります"),
        detail, ErrorLocationText());
}

// The returned value of a called common event goes to the caller's target:
// as text from a text self variable (slots 5 to 9), else as a number.
void copyReturnValue(Game_EventInterpreter& caller) {
    if (caller.returnTarget == 0) return;
    const int32_t slot = caller.returnSource % 100;
    if (slot >= 5 && slot <= 9)
        caller.WriteVariableString(caller.returnTarget, caller.ReadVariableString(caller.returnSource));
    else
        caller.WriteVariable(caller.returnTarget, caller.ReadVariable(caller.returnSource));
    caller.returnTarget = 0;
    caller.returnSource = 0;
}

bool autoRunConditionHolds(const CommonEvent& event) {
    int32_t id = event.conditionVariable;
    if (id >= 1600000 && id <= 1699999)
        id = static_cast<int32_t>(15000000 + int64_t{event.id} * 100 + id % 100);
    return CompareValues(event.condition >> 4, Variables.GetVariable(id), event.conditionValue);
}

}  // namespace

void Game_EventInterpreter::Run() {
    if (StateLoadedThisFrame != 0 || terminationStopsScripts()) return;
    RunningCommandLocation = {eventId, commonId, line};
    for (;;) {
        if (++InterpreterStepCounter > kInterpreterStepLimit) {
            reportStepLimit();
            waitTicks = kStepLimitWaitTicks;
            InterpreterStepCounter = 0;
        }

        if (!children.empty()) {
            children.front().Run();
            if (StateLoadedThisFrame != 0 || ScriptSceneLinks.sceneIndex() <= 0) return;
            if (!children.front().list) {
                RunningCommandLocation = {eventId, commonId, line - 1};
                copyReturnValue(*this);
                children.clear();
            }
            if (!children.empty()) return;
        }

        if (textInputHandle != 0 && ScriptSceneLinks.textInputHolds(*this)) return;
        if (waitDownload != 0 || waitMessage) return;
        if (lineDone == 0) {
            line += 1;
            lineDone = 1;
            return;
        }
        if (ScriptSceneLinks.transitionHoldsScripts()) return;
        if (waitCharacter != -1000) {
            Game_Character* character =
                currentCommand ? CharacterByNumber(CommandInt(*currentCommand, 1)) : nullptr;
            if (character && ScriptMapLinks.forcedRouteRuns(*character)) return;
            waitCharacter = -1000;
        }
        if (waitAllRoutes) {
            if (ScriptMapLinks.anyForcedRouteRuns()) return;
            waitAllRoutes = 0;
        }
        if (waitScroll) {
            if (ScriptMapLinks.scrollPending()) return;
            waitScroll = 0;
        }
        if (waitKey) {
            RunningCommandLocation.line -= 1;
            ScriptCommandLinks.updateKeyInputWait(*this);
            RunningCommandLocation.line += 1;
            return;
        }
        if (waitTicks > 0) {
            waitTicks -= TicksPerFrame;
            return;
        }
        if (ScriptSceneLinks.transferToOtherMapPending()) return;
        if (ScriptSceneLinks.sceneIndex() == 0) return;
        if (!list) {
            if (isMain == 1 && depth == 0) StartNextEvent();
            if (!list) return;
        }

        RunningCommandLocation = {eventId, commonId, line};
        ScriptMapLinks.requestEventRefresh();
        RunningInterpreter = this;
        if (!ExecuteCommands()) return;
        // A load may have replaced the play state, this interpreter included:
        // nothing of it is touched before the check.
        if (StateLoadedThisFrame != 0 || ScriptSceneLinks.sceneIndex() <= 0) return;
        if (DbReadOutOfRange >= 1) {
            ReportError(
                true,
                FormatText(LocalizedText("Ev%d Common%d Line%d DBの存在しない部分を読みに行こうとしました"),
                           eventId, commonId, line),
                "", "");
            DbReadOutOfRange = 0;
        }
        line += 1;
        if (terminationStopsScripts()) return;
    }
}

void Game_EventInterpreter::StartNextEvent() {
    ScriptMapLinks.refreshEventsIfRequested();
    if (ReservedCommonEvent >= 0) {
        const int32_t reserved = ReservedCommonEvent;
        ReservedCommonEvent = -1;
        // A reservation of a number beyond the list counts as none.
        if (static_cast<size_t>(reserved) < CommonEventList.size()) {
            ownList = CommonEventList[static_cast<size_t>(reserved)].commands;
            LoadCommandList(&ownList, eventId, reserved);
            return;
        }
    }
    if (ScriptMapLinks.startRequestedMapEvent(*this)) return;
    for (const CommonEvent& event : autoRunCommons) {
        if (!autoRunConditionHolds(event)) continue;
        ownList = event.commands;
        LoadCommandList(&ownList, -1, event.id);
        return;
    }
}
