/*
 * Fills the slots of the global World with the functions that the string, key-input and system
 * control commands call. These cover text-input field queries, name and id lookups among the
 * current map's events, tile and character image file names, picture text, the frame's input and
 * its simulation, the restart, and edits of the map setting table. The lookups read CurrentMap at
 * each call, so they answer for whichever map is loaded at that moment. The input entries write
 * only to the global InputState, and the table edits write only to SystemState.
 */
#include "shell/command_world_links.h"

#include "interpreter/game_event_interpreter.h"
#include "interpreter/script_world.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "save/system_state.h"
#include "screen/game_runtime_state.h"
#include "screen/picture_list.h"
#include "screen/picture_sources.h"
#include "shell/input_state.h"
#include "shell/key_config.h"
#include "shell/program_restart.h"
#include "shell/text_input_field.h"

namespace {

// Returned by the name lookups and by tileFileName when nothing matches.
constexpr char kNotFound[] = "<<NotFound>>";

// Every event is scanned without stopping, so when two events share a name the later one's id
// wins; the result is -1 when no event has the name.
int32_t mapEventIdByName(const std::string& name) {
    int32_t id = -1;
    for (const Game_Event& event : CurrentMap.Events)
        if (event.mapEvent.name == name) id = event.mapEvent.id;
    return id;
}

// When several events share an id the later one's name wins as well; kNotFound is returned when
// none has the id.
std::string mapEventNameById(int32_t id) {
    std::string name = kNotFound;
    for (const Game_Event& event : CurrentMap.Events)
        if (event.mapEvent.id == id) name = event.mapEvent.name;
    return name;
}

// The names the map draws with, which the tile-set command may have replaced
// since the map was set up.
std::string tileFileName(int32_t index) {
    // Index 0 is the base tile image, and 1 to 31 map to autotile slots 0 to 30, so index 3 reads
    // AutotileImages[2]; any other index gives kNotFound.
    if (index < 0 || index > 31) return kNotFound;
    return index == 0 ? CurrentMap.BaseTileImage : CurrentMap.AutotileImages[static_cast<size_t>(index - 1)];
}

std::string characterImageNames(const Game_Character& character) {
    // An event drawn as a tile reports that tile instead of files: tileGraphic 5 gives "<TILE>37".
    // Otherwise the chip file comes first and each overlay file follows on its own line.
    if (const auto* event = dynamic_cast<const Game_Event*>(&character))
        if (event->tileGraphic >= 0) return "<TILE>" + std::to_string(event->tileGraphic + 32);
    std::string names = character.chipFile;
    for (const std::string& overlay : character.overlayFiles)
        names += "\n" + overlay;
    return names;
}

// Copies the current input record into the script's view; the decide and cancel repeat values are
// numbers, and any nonzero value reads as true.
void readInput(ScriptInput& out) {
    const InputStateRecord& s = InputState;
    out.upHeld = s.up;
    out.downHeld = s.down;
    out.leftHeld = s.left;
    out.rightHeld = s.right;
    out.upNew = s.upNew;
    out.downNew = s.downNew;
    out.leftNew = s.leftNew;
    out.rightNew = s.rightNew;
    out.direction4Held = s.dir4;
    out.direction4Repeat = s.dir4Trigger;
    out.direction8Held = s.dir8;
    out.direction8Repeat = s.dir8Trigger;
    out.verticalHeld = s.dirVert;
    out.verticalRepeat = s.dirVertTrigger;
    out.horizontalHeld = s.dirHorz;
    out.horizontalRepeat = s.dirHorzTrigger;
    out.decideHeld = s.decide;
    out.decideNew = s.decideNew;
    out.decideRepeat = s.decideRepeat != 0;
    out.cancelHeld = s.cancel;
    out.cancelNew = s.cancelNew;
    out.cancelRepeat = s.cancelRepeat != 0;
    out.subHeld = s.sub;
    out.subNew = s.subNew;
    out.mouseLeftHeld = s.mouseLeft;
    out.mouseRightHeld = s.mouseRight;
    out.mouseMiddleHeld = s.mouseMiddle;
    out.mouseLeftNew = s.mouseLeftNew;
    out.mouseRightNew = s.mouseRightNew;
    out.mouseMiddleNew = s.mouseMiddleNew;
    out.mouseX = s.mouseX;
    out.mouseY = s.mouseY;
    out.mouseWheel = s.wheel;
    out.padHatAngle = s.hatRaw;
    out.padHat4 = s.hat4;
    out.padLeftStickX = s.leftStickX;
    out.padLeftStickY = s.leftStickY;
    out.padRightStickX = s.rightStickX;
    out.padRightStickY = s.rightStickY;
    out.padLeftTrigger = s.leftTrigger;
    out.padRightTrigger = s.rightTrigger;
    out.padAxisZ = s.axisZ;
    out.padAxisRx = s.axisRx;
    out.padAxisRy = s.axisRy;
    out.padAxisRz = s.axisRz;
}

// The input record's fields of each script button, in ScriptButton order:
// its simulated press, its switch, and its switch for the player.
struct ButtonFields {
    bool InputStateRecord::*simulated;
    bool InputStateRecord::*enabled;
    bool InputStateRecord::*movesPlayer;
};

// fieldsOf indexes this table by the button's enum value, so the rows must follow ScriptButton's
// order.
constexpr ButtonFields kButtonFields[] = {
    {&InputStateRecord::simDecide, &InputStateRecord::enableDecide, &InputStateRecord::playerEnableDecide},
    {&InputStateRecord::simCancel, &InputStateRecord::enableCancel, &InputStateRecord::playerEnableCancel},
    {&InputStateRecord::simSub, &InputStateRecord::enableSub, &InputStateRecord::playerEnableSub},
    {&InputStateRecord::simUp, &InputStateRecord::enableUp, &InputStateRecord::playerEnableUp},
    {&InputStateRecord::simDown, &InputStateRecord::enableDown, &InputStateRecord::playerEnableDown},
    {&InputStateRecord::simLeft, &InputStateRecord::enableLeft, &InputStateRecord::playerEnableLeft},
    {&InputStateRecord::simRight, &InputStateRecord::enableRight, &InputStateRecord::playerEnableRight},
};

// There is no range check, so the button's value must be below the table's seven rows.
const ButtonFields& fieldsOf(ScriptButton button) {
    return kButtonFields[static_cast<size_t>(button)];
}

// The five columns are parallel, one row per index. When the index is past their end, all five
// grow to index + 1 together, and the new rows hold an empty name and zeros; setting index 4 on a
// two-row table adds rows 2 to 4.
void setMapSetting(int32_t index, const std::string& name, int32_t a, int32_t b, int32_t c, int32_t d) {
    MapSettingTableRecord& t = SystemState.MapSettingTable;
    const size_t i = static_cast<size_t>(index);
    // Only imageNames' size is checked, so the five columns must keep equal lengths, as this
    // function and clearMapSettings keep them.
    if (t.imageNames.size() <= i) {
        t.imageNames.resize(i + 1);
        t.firstValues.resize(i + 1, 0);
        t.secondValues.resize(i + 1, 0);
        t.firstCounts.resize(i + 1, 0);
        t.secondCounts.resize(i + 1, 0);
    }
    t.imageNames[i] = name;
    t.firstValues[i] = a;
    t.secondValues[i] = b;
    t.firstCounts[i] = c;
    t.secondCounts[i] = d;
    // The tileset reload request is raised after every write, even one that stored the same
    // values.
    Game_RuntimeState.TilesetReloadRequest = 1;
}

}  // namespace

void ConnectCommandWorld() {
    // The field counts as open while the runtime's TextInputOpen value is nonzero.
    World.textInputOpen = [] { return Game_RuntimeState.TextInputOpen != 0; };
    World.openTextInput = OpenTextInputField;
    World.textInputHolds = UpdateTextInputField;
    World.mapEventIdByName = mapEventIdByName;
    World.mapEventNameById = mapEventNameById;
    World.tileFileName = tileFileName;
    World.characterImageNames = characterImageNames;
    World.pictureText = GetPictureText;

    World.readInput = readInput;
    World.scanKeyboardKey = ScanKeyboardKey;
    World.scanPadButton = ScanPadButton;
    World.simulateButton = [](ScriptButton button) { InputState.*fieldsOf(button).simulated = true; };
    // Only the key's low byte is kept, so key 0x141 sets simKeys[0x41].
    World.simulateKey = [](int32_t key) { InputState.simKeys[static_cast<size_t>(key & 0xFF)] = 1; };
    // Bits 0, 1 and 2 are the left, right and middle buttons; any other value sets nothing.
    World.simulateMouseButton = [](int32_t bit) {
        if (bit == 0) InputState.simMouseLeft = true;
        if (bit == 1) InputState.simMouseRight = true;
        if (bit == 2) InputState.simMouseMiddle = true;
    };
    World.simulateMouseMove = [](int32_t x, int32_t y) {
        InputState.simMouseX = x;
        InputState.simMouseY = y;
    };
    World.simulateWheel = [](int32_t notches) {
        // The given flag lets a simulated wheel of zero notches be told apart from no simulated
        // wheel.
        InputState.simWheelGiven = true;
        InputState.simWheel = notches;
    };
    World.setButtonEnabled = [](ScriptButton button, bool enabled, bool movesPlayer) {
        InputState.*fieldsOf(button).enabled = enabled;
        InputState.*fieldsOf(button).movesPlayer = movesPlayer;
    };
    World.setKeyboardKeyEnabled = [](int32_t key, bool enabled) {
        // A negative key switches every key at once; otherwise the key is masked to its low byte.
        if (key < 0) {
            InputState.acceptKeys.fill(enabled ? 1 : 0);
        } else {
            InputState.acceptKeys[static_cast<size_t>(key & 0xFF)] = enabled ? 1 : 0;
        }
    };
    World.setMouseEnabled = [](bool enabled) { InputState.enableMouse = enabled; };
    World.setPadEnabled = [](bool enabled) { InputState.enablePad = enabled; };

    World.restartProgram = RestartProgram;
    // The whole table is replaced with a default record, which drops every row and keeps the
    // columns equal in length.
    World.clearMapSettings = [] { SystemState.MapSettingTable = MapSettingTableRecord(); };
    World.setMapSetting = setMapSetting;
}
