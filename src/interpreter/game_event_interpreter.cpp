#include "interpreter/game_event_interpreter.h"

#include "data/common_event.h"
#include "data/game_basic_data.h"
#include "map/game_map.h"
#include "shell/engine_globals.h"
#include "shell/error_location.h"
#include "shell/error_report.h"
#include "variables/game_variables.h"
#include "variables/variable_report.h"

namespace {

// The running event's own ranges made absolute; the map-event range only when
// asked, since the text reads and writes leave it as it is.
int32_t absoluteId(const Game_EventInterpreter& in, int32_t id, bool ownEventRange) {
    if (id >= 1600000 && id < 1700000) return 15000000 + in.commonId * 100 + (id - 1600000) % 100;
    if (id >= 9190000 && id < 9200000) return 9100000 + in.eventId * 10 + (id - 9190000) % 10;
    if (ownEventRange && id >= 1100000 && id < 1200000)
        return 1000000 + in.eventId * 10 + (id - 1100000) % 10;
    return id;
}

void setMapOverride(const Game_EventInterpreter& in) {
    if (in.commonId == -1 || LoadedBasicData.DataVersion < 317) Variables.mapOverride = in.mapId;
}

}  // namespace

int32_t Game_EventInterpreter::ReadVariable(int32_t id) {
    if (id < 1000000) return id;
    if (id >= 1100000 && id < 1200000 && eventId < 0) {
        id = 0;
    } else {
        id = absoluteId(*this, id, true);
    }
    setMapOverride(*this);
    return Variables.GetVariable(id);
}

void Game_EventInterpreter::WriteVariable(int32_t id, int32_t value) {
    if (id >= 1100000 && id < 1200000 && eventId == -1) {
        ReportError(
            true,
            FormatLocalized(
                "マップEvのセルフ変数に格納しようとしましたが、呼出元マップEvがありませんでした => %d", id),
            ErrorLocationText(), "");
        return;
    }
    id = absoluteId(*this, id, true);
    setMapOverride(*this);
    Variables.SetVariable(id, value);
}

std::string Game_EventInterpreter::ReadVariableString(int32_t id) {
    id = absoluteId(*this, id, false);
    setMapOverride(*this);
    return Variables.GetVariableString(id);
}

void Game_EventInterpreter::WriteVariableString(int32_t id, const std::string& text) {
    id = absoluteId(*this, id, false);
    setMapOverride(*this);
    Variables.SetVariableString(id, nullptr, text);
}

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
    mapId = CurrentMap.MapId;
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
