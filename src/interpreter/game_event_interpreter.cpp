#include "interpreter/game_event_interpreter.h"

#include <utility>

#include "base/engine_state.h"
#include "interpreter/interpreter_location.h"
#include "interpreter/script_map_links.h"
#include "interpreter/script_scene_links.h"

Game_EventInterpreter* Game_EventInterpreter::registryHead_ = nullptr;

Game_EventInterpreter::Game_EventInterpreter() {
    enroll();
}

Game_EventInterpreter::Game_EventInterpreter(const Game_EventInterpreter& other) {
    enroll();
    takeFieldsFrom(other);
}

Game_EventInterpreter::Game_EventInterpreter(Game_EventInterpreter&& other) noexcept {
    enroll();
    moveFrom(other);
}

Game_EventInterpreter& Game_EventInterpreter::operator=(const Game_EventInterpreter& other) {
    if (this != &other) takeFieldsFrom(other);
    return *this;
}

Game_EventInterpreter& Game_EventInterpreter::operator=(Game_EventInterpreter&& other) noexcept {
    if (this != &other) moveFrom(other);
    return *this;
}

Game_EventInterpreter::~Game_EventInterpreter() {
    ScriptSceneLinks.releaseInterpreter(*this);
    // An open text field ends with the text typed so far handed to its target.
    if (textInputHandle != 0) WriteVariableString(textInputTarget, textInputText);
    if (RunningInterpreter == this) RunningInterpreter = nullptr;
    withdraw();
}

void Game_EventInterpreter::enroll() {
    registryNext_ = registryHead_;
    if (registryHead_) registryHead_->registryPrev_ = this;
    registryHead_ = this;
}

void Game_EventInterpreter::withdraw() {
    if (registryPrev_)
        registryPrev_->registryNext_ = registryNext_;
    else
        registryHead_ = registryNext_;
    if (registryNext_) registryNext_->registryPrev_ = registryPrev_;
    registryPrev_ = registryNext_ = nullptr;
}

void Game_EventInterpreter::adoptChildren() {
    for (Game_EventInterpreter& child : children)
        child.parent = this;
}

// A field added to the interpreter itself, not to EventInterpreterFields,
// would be left out of copies and moves.
static_assert(sizeof(Game_EventInterpreter) ==
                  sizeof(EventInterpreterFields) + 2 * sizeof(Game_EventInterpreter*),
              "an interpreter's fields belong in EventInterpreterFields");

// Every field from the source, copied or (from an rvalue) moved. A list that
// ran in the source's own copy runs in this one's own copy.
template <class Source>
void Game_EventInterpreter::takeFieldsFrom(Source&& other) {
    const bool ranOwnList = other.list == &other.ownList;
    const std::ptrdiff_t at =
        ranOwnList && other.currentCommand ? other.currentCommand - other.ownList.data() : -1;
    static_cast<EventInterpreterFields&>(*this) = std::forward<Source>(other);
    if (ranOwnList) {
        list = &ownList;
        currentCommand =
            at >= 0 && static_cast<size_t>(at) < ownList.size() ? &ownList[static_cast<size_t>(at)] : nullptr;
    }
    adoptChildren();
}

void Game_EventInterpreter::moveFrom(Game_EventInterpreter& other) {
    takeFieldsFrom(std::move(other));
    // The source no longer owns the text field or the list.
    other.textInputHandle = 0;
    other.list = nullptr;
    other.currentCommand = nullptr;
    other.children.clear();
    if (RunningInterpreter == &other) RunningInterpreter = this;
}

void Game_EventInterpreter::Reset(bool main) {
    textInputHandle = 0;
    depth = 0;
    isMain = main ? 1 : 0;
    if (main) {
        autoRunCommons.clear();
        for (const CommonEvent& event : CommonEventList)
            if ((event.condition & 0x0F) == 1) autoRunCommons.push_back(event);
    }
    Clear();
}

void Game_EventInterpreter::Clear() {
    mapId = 0;
    eventId = -1;
    commonId = -1;
    waitMessage = 0;
    waitAllRoutes = 0;
    waitKey = 0;
    waitTicks = 0;
    list = nullptr;
    currentCommand = nullptr;
    children.clear();
    std::fill(branchResults.begin(), branchResults.begin() + 50, 0);
    loopIndents.clear();
    lastKey = 0;
    lastPadButton = 0;
    returnTarget = 0;
    returnSource = 0;
}

void Game_EventInterpreter::LoadCommandList(std::vector<EventCommand>* commands, int32_t event,
                                            int32_t common) {
    Clear();
    mapId = ScriptMapLinks.currentMapId();
    eventId = event;
    commonId = common;
    list = commands;
    line = 0;
    parent = nullptr;
}

int32_t& Game_EventInterpreter::BranchResultAtIndent() {
    // Indents are signed bytes. Valid data stays within 0-127; a negative
    // indent from damaged data gets the last entry, which no valid indent uses.
    const int32_t indent = currentCommand ? static_cast<int8_t>(currentCommand->indent) : 0;
    return branchResults[indent < 0 ? branchResults.size() - 1 : static_cast<size_t>(indent)];
}
