// The interpreter that runs one event command list: the main interpreter of
// SystemState, the interpreter of every parallel map event and parallel
// common event, and the child interpreters of called events.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/common_event.h"
#include "data/event_command.h"
#include "data/move_route.h"

class Game_Character;
class Game_EventInterpreter;

// Every field of an interpreter but its place on the list of all of them,
// kept apart so that a copy or move takes each one as the compiler does; the
// interpreter then only re-points what points into itself.
struct EventInterpreterFields {
    // 1 for the main interpreter and the children of the common events it
    // calls; only a main interpreter at depth 0 starts events by itself.
    uint8_t isMain = 0;
    // 0 for a root and a called map event; a called common event runs one deeper.
    int32_t depth = 0;
    int32_t line = 0;  // -1 after the end of a list
    uint8_t waitMessage = 0;
    uint8_t waitAllRoutes = 0;
    uint8_t waitKey = 0;
    int32_t mapId = 0;     // the map whose self variables the list reads
    int32_t eventId = 0;   // -1 none
    int32_t commonId = 0;  // -1 none
    int32_t waitTicks = 0;
    std::vector<Game_EventInterpreter> children;  // the called event, at most one
    Game_EventInterpreter* parent = nullptr;      // the caller; null for a root
    // The case chosen at each indent; -100 once a case of that branch was entered.
    std::array<int32_t, 500> branchResults{};
    // Null while idle. Points at ownList or into CommonEventList.
    std::vector<EventCommand>* list = nullptr;
    std::vector<EventCommand> ownList;
    std::vector<CommonEvent> autoRunCommons;
    std::vector<int32_t> loopIndents;
    std::vector<int32_t> loopCounts;  // passes left, pushed and popped with loopIndents
    // 0: the command on line is finished, and the next free pass only moves past it.
    uint8_t lineDone = 1;
    int32_t lastKey = 0;
    int32_t lastPadButton = 0;
    int32_t textInputHandle = 0;
    int32_t textInputTarget = 0;
    int32_t textInputMaxLength = 0;
    std::string textInputText;
    int32_t textInputNoEscape = 0;
    int32_t keyInputRepeat = 0;
    int32_t waitDownload = 0;
    int32_t waitCharacter = -1000;  // -1000 none, else the character of a waiting move route
    int32_t isParallel = 0;
    EventCommand* currentCommand = nullptr;
    int32_t returnTarget = 0;  // the caller's absolute ID that receives a returned value; 0 none
    int32_t returnSource = 0;  // the callee's absolute ID whose value is returned
    uint8_t waitScroll = 0;
};

class Game_EventInterpreter : public EventInterpreterFields {
    // Every interpreter is on one list, so that the lists they run can be
    // re-pointed when the common events move. Its place on it is the only
    // field of its own, and stands first: a field added below it makes the
    // interpreter larger, which the check beside takeFieldsFrom catches.
    static Game_EventInterpreter* registryHead_;
    Game_EventInterpreter* registryPrev_ = nullptr;
    Game_EventInterpreter* registryNext_ = nullptr;

  public:
    Game_EventInterpreter();
    // Copies and moves keep every field; a list that ran in the source's own
    // copy runs in the new interpreter's own copy, and children point at
    // their new parent.
    Game_EventInterpreter(const Game_EventInterpreter& other);
    Game_EventInterpreter(Game_EventInterpreter&& other) noexcept;
    Game_EventInterpreter& operator=(const Game_EventInterpreter& other);
    Game_EventInterpreter& operator=(Game_EventInterpreter&& other) noexcept;
    // Hands an open text field's text to its target and lets go of every
    // global that still names this interpreter.
    ~Game_EventInterpreter();

    // Drops what it runs; as a main interpreter it first collects copies of
    // the auto-run common events again.
    void Reset(bool main);
    void Clear();
    // Clears the interpreter and starts the list (not copied) at line 0.
    void LoadCommandList(std::vector<EventCommand>* commands, int32_t event, int32_t common);

    // Values by variable call ID, with the running event's relative IDs made
    // absolute (interpreter_values.cpp).
    int32_t ReadVariable(int32_t id);
    void WriteVariable(int32_t id, int32_t value);
    std::string ReadVariableString(int32_t id);
    void WriteVariableString(int32_t id, std::string text);
    // The ID as ReadVariable hands it to the decoder (setting the map
    // override as it does), without reading it.
    int32_t AbsoluteVariableId(int32_t id);
    // The character a command's number names, read as a value: -2 the player,
    // -3 to -7 the followers, -1 this event, 0 and up a map event; or null.
    Game_Character* CharacterByNumber(int32_t number);
    // The route with its IDs bound to the character named by the current
    // command's first argument.
    MoveRoute ResolveMoveRoute(MoveRoute route);

    // One frame's turn (interpreter_run.cpp).
    void Run();
    // The main interpreter's choice of what to run next while it is idle.
    void StartNextEvent();

    // Executes from the current line until a command yields (command_dispatch.cpp).
    bool ExecuteCommands();
    void EndCommandList();
    // Moves line to just before the next command at the current command's indent.
    bool SkipToNextAtIndent();

    // The innermost loop's next pass, and its exit (cmd_loop.cpp).
    void LoopRepeat();
    void LoopExit();
    // Both loop stacks together. Damaged lists that enter loops without
    // leaving them cannot grow the stacks without bound: past a depth no
    // valid list reaches, the oldest entries go.
    void PushLoop(int32_t indent, int32_t passes);
    void PopLoop();

    // The current command's indent as the signed byte that indexes branchResults.
    int32_t& BranchResultAtIndent();

    // Calls f on every interpreter that exists, in no particular order. f
    // must not create or destroy interpreters.
    template <class F>
    static void ForEachInterpreter(F&& f) {
        for (Game_EventInterpreter* i = registryHead_; i; i = i->registryNext_)
            f(*i);
    }

  private:
    void enroll();
    void withdraw();
    template <class Source>
    void takeFieldsFrom(Source&& other);
    void moveFrom(Game_EventInterpreter& other);
    void adoptChildren();
};

// The common event that the main interpreter starts next when it is idle; -1 none.
extern int32_t ReservedCommonEvent;
// Steps of the current frame over every interpreter, and the limit they share.
constexpr int32_t kInterpreterStepLimit = 5000000;
