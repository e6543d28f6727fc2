// The one table of the engine's game-wide globals. Each global is declared
// (extern, with its type) in the header of the concept it belongs to, at the
// lowest folder that reads it; this table gives its state before start-up and
// its place in the construction order. engine_globals.cpp makes both the
// definitions and RestoreGlobalsBeforeStartup from it, so a default is
// written once.
//
// Finding a global: an editor's go-to-definition leads to its declaration
// (the extern in its concept's header, which says what it holds); its
// definition and its reset are its row here, found with
//     grep -nE 'X\(Name[,)]' src/shell/engine_globals.h
// The row's values are its default, and no other line defines it or writes
// its default: engine_globals.cpp expands each row into the definition
// decltype(Name) Name = decltype(Name)(values...); and into the reset
// Name = decltype(Name)(values...); of RestoreGlobalsBeforeStartup, which is
// why neither a grep for the definition nor go-to-definition finds it there.
//
// A row is X(name, initial value...): the global is built as
// decltype(name)(initial value...), so an empty value is the type's own
// default. Rows are grouped by the subsystem that writes the globals, and the
// groups follow the folders from the bottom up, after the message boxes a run
// has shown (first, so that a global that shows a box as it dies still finds
// them) and the settings that the shell's start-up writes: the globals are
// constructed in table order before
// start-up, reset in table order, and destroyed in reverse order at exit. The
// order matters in a few places: the settings come first, as constructors
// read them (SystemStateRecord reads the screen and tile sizes, and the frame
// skip mode, which comes before it too); the random state is built before the
// replay record takes its seed entry from it; VariableSystemLinks is built
// before Variables, which links to the live SystemState through it; the
// by-name sound tables are built before GlobalSoundManager, whose construction and
// destruction use them; SystemState is built before the player, which takes
// its shadow number from it, so the state group comes before the map group.
//
// Links: where a folder calls one above it, which it may not include, it
// declares a link record of pointers (base/link_record.h) in its own folder,
// named for who calls and what it reaches: the instance
// <Caller><Reached>Links, its type <Caller><Reached>LinksRecord
// (ScriptMapLinks: the scripts' run loop reaches the map; CommandShellLinks:
// the event commands reach the shell). Each record is a row here and is
// filled in one place with designated initializers: in its row, which a
// reset connects again, or, for the interpreter's records that start
// unconnected (ScriptSceneLinks, ScriptMapLinks, ScriptPictureLinks), by
// ConnectStartLinks, which the engine's start calls.
// tests/shell/engine_links_test.cpp fails on an entry left at its default.
// The shell's own replaceable calls (ReportErrorPollInput,
// ProcessExitHandler, ProgramStartHandler) are seams for tests, not links.
//
// Not in the table: the platform's own singletons (never destroyed, see
// src/platform/), the open files and archives of the archive module (the
// platform ends them with itself), the key-material settings file read once
// per process, and caches that hold nothing but what their inputs give (the
// text conversion caches, the message text ring, the derived cipher tables).
#pragma once

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/game_random.h"
#include "base/paths.h"
#include "base/save_buffer.h"
#include "base/text_encoding.h"
#include "commands/cmd_key_input.h"
#include "commands/command_shell_links.h"
#include "commands/command_table.h"
#include "data/archive/archive_file_table.h"
#include "data/archive/archive_variant.h"
#include "data/common_event.h"
#include "data/data_reader.h"
#include "data/game_basic_data.h"
#include "data/tile_set.h"
#include "download/game_download.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/interpreter_location.h"
#include "interpreter/script_command_links.h"
#include "interpreter/script_map_links.h"
#include "interpreter/script_picture_links.h"
#include "interpreter/script_scene_links.h"
#include "map/character_update.h"
#include "map/game_character.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_information.h"
#include "map/map_shell_links.h"
#include "map/map_variable_cells.h"
#include "map/parallax_fog.h"
#include "map/route_runner.h"
#include "map/tileset_graphics.h"
#include "platform/system/sys.h"
#include "platform/window/message_box.h"
#include "save/pending_saves.h"
#include "save/save_game.h"
#include "save/save_links.h"
#include "save/save_slot_cache.h"
#include "save/slot_values.h"
#include "screen/font_table.h"
#include "screen/pictures/picture_list.h"
#include "screen/pictures/picture_map_links.h"
#include "screen/pictures/picture_render.h"
#include "screen/pictures/picture_sources.h"
#include "screen/pictures/picture_watch.h"
#include "screen/screen_shell_links.h"
#include "screen/text_icons.h"
#include "shell/archive_mount.h"
#include "shell/command_shell_links.h"
#include "shell/debug_window.h"
#include "shell/engine_trace.h"
#include "shell/error_panel.h"
#include "shell/frame_loop.h"
#include "shell/game_ini.h"
#include "shell/game_main.h"
#include "shell/input_state.h"
#include "shell/monitor_list.h"
#include "shell/picture_list_view.h"
#include "shell/program_restart.h"
#include "shell/replay_record.h"
#include "shell/save_shell_links.h"
#include "shell/scene_object.h"
#include "shell/shutdown.h"
#include "shell/status_line.h"
#include "shell/system_variables.h"
#include "shell/window_state.h"
#include "sound/sound_device.h"
#include "sound/sound_manager.h"
#include "state/game_runtime_state.h"
#include "state/graphic_cache.h"
#include "state/screen_mask.h"
#include "state/system_state.h"
#include "texts/localized_text.h"
#include "variables/database.h"
#include "variables/database_startup.h"
#include "variables/game_variables.h"
#include "variables/variable_ids.h"
#include "variables/variable_report.h"

// ---- platform: the message boxes a run has shown ----
#define ENGINE_GLOBALS_PLATFORM(X) X(ShownMessageBoxes)

// ---- shell, start-up: paths, command line, the settings of Game.dat and "Game.ini" ----
#define ENGINE_GLOBALS_STARTUP(X)          \
    X(DataFolderName, "Data/")             \
    X(ArchiveExtensionName, ".zerk")       \
    X(BasicDataFolderName, "BasicData/")   \
    X(BasicDataFolderNameW, u"BasicData/") \
    X(GameFolder)                          \
    X(DataPath)                            \
    X(InvokedExecutableFolder)             \
    X(InvokedExecutablePath)               \
    X(BasicDataFolders)                    \
    X(PrivateFontFiles)                    \
    X(CommandLineText)                     \
    X(LaunchCommandLine)                   \
    X(SystemLanguageName)                  \
    X(IconFolderName)                      \
    X(MountedArchiveNames)                 \
    X(ArchiveImages)                       \
    X(ArchiveImageBuffers)                 \
    X(ArchiveLoadMode, 0)                  \
    X(EngineVersion, 0)                    \
    X(TestPlay, 0)                         \
    X(DebugWindowEnabled, 0)               \
    X(TileSize, 32)                        \
    X(TicksPerFrame, 1)                    \
    X(ScreenWidth, 640)                    \
    X(ScreenHeight, 480)                   \
    X(PixelScale, 1)                       \
    X(MidiAvailable, 1)                    \
    X(TextureFilterSetting, 0)             \
    X(RunInBackgroundFlag, 1)              \
    X(PositionErrorsSilenced, false)       \
    X(InstanceHandle, 0)                   \
    X(MainWindowHandle, 0)                 \
    X(SoftModeFlag, 0)                     \
    X(WindowModeFlag, 1)                   \
    X(SEandBGM, 3)                         \
    X(Proxy)                               \
    X(ProxyPort)                           \
    X(ScreenShotFlag, 1)                   \
    X(F12_Reset, 1)                        \
    X(Display_Number, 0)                   \
    X(Old_DirectX_Use, 0)                  \
    X(ClipBoard_Use, 1)                    \
    X(MainText_to_ClipBoard, 0)            \
    X(SelectedText_to_ClipBoard_F2, 0)     \
    X(DebugWindowWidth, -1)                \
    X(DebugWindowHeight, -1)               \
    X(GameIniReadWhole, false)             \
    X(StartMonitorRect)

// ---- texts: the language of the engine's own messages ----
#define ENGINE_GLOBALS_TEXTS(X) X(LanguageIndex, 0)

// ---- base: the logs, the random generator, the save cursor ----
#define ENGINE_GLOBALS_BASE(X)                                          \
    X(GameRandomState, GameRandomSeedTicks())                           \
    X(DebugLogText)                                                     \
    X(DebugLogChanged, 0)                                               \
    X(LastErrorText)                                                    \
    X(ErrorPanelLinks, ErrorPanelLinksRecord{.show = &ShowErrorReport}) \
    X(SaveBuffer)                                                       \
    X(SaveVersion, kSaveVersionWritten)

// ---- data: the loaded game data and the data-file reader ----
#define ENGINE_GLOBALS_DATA(X) \
    X(CodePageIndex, 1)        \
    X(DataReader::buffer)      \
    X(DataReader::position, 0) \
    X(DataReader::utf8, 0)     \
    X(ArchiveSettings)         \
    X(ArchiveVariantState)     \
    X(LoadedBasicData)         \
    X(CommonEventList, 1)      \
    X(CommonEventNameIndex)    \
    X(InsertedCommonFiles)     \
    X(LoadedTileSets, 1)       \
    X(TileSetFormat, 4)

// ---- variables: the variable store and the databases ----
#define ENGINE_GLOBALS_VARIABLES(X)                                                               \
    X(VariableMapLinks, VariableMapLinksRecord{.currentMapId = &CurrentMapNumber,                 \
                                               .readCharacterCell = &ReadCharacterCell,           \
                                               .writeCharacterCell = &WriteCharacterCell,         \
                                               .readCharacterImage = &ReadCharacterImage,         \
                                               .writeCharacterImage = &WriteCharacterImage})      \
    X(VariableSystemLinks, VariableSystemLinksRecord{.liveSystemState = &SystemState,             \
                                                     .readSystemVariable = &ReadSystemVariable,   \
                                                     .writeSystemVariable = &WriteSystemVariable, \
                                                     .readSystemString = &ReadSystemString,       \
                                                     .writeSystemString = &WriteSystemString})    \
    X(DbNameIndex)                                                                                \
    X(VariableDbShape)                                                                            \
    X(ValWatchList)                                                                               \
    X(VariableReportObserver)                                                                     \
    X(Variables, Game_Variables::BeforeStartup{})                                                 \
    X(DbFormatVersion, 0xC1)                                                                      \
    X(DbReadOutOfRange, 0)                                                                        \
    X(VariableDbTextsUtf8, 0)                                                                     \
    X(VariableDbFormatVersion, 0xC1)                                                              \
    X(SystemDb)                                                                                   \
    X(UserDb)                                                                                     \
    X(VariableDb)

// ---- interpreter: the running command ----
#define ENGINE_GLOBALS_INTERPRETER(X)                                                                      \
    X(ErrorInterpreterLinks, ErrorInterpreterLinksRecord{.locationText = &RunningInterpreterLocationText}) \
    X(ScriptCommandLinks, ScriptCommandLinksRecord{.findCommandRow = &FindCommandRow,                      \
                                                   .updateKeyInputWait = &UpdateKeyInputWait})             \
    X(ScriptSceneLinks)                                                                                    \
    X(ScriptMapLinks)                                                                                      \
    X(ScriptPictureLinks)                                                                                  \
    X(RunningCommandLocation)                                                                              \
    X(RunningInterpreter, nullptr)                                                                         \
    X(InterpreterStepCounter, 0)                                                                           \
    X(FrameStartMicroseconds, 0)                                                                           \
    X(ReservedCommonEvent, -1)

// ---- state: the play state that saves hold, the run-time state, the graphic cache and the screen mask ----
#define ENGINE_GLOBALS_STATE(X) \
    X(FrameSkipMode, 0)         \
    X(SystemState)              \
    X(Game_RuntimeState)        \
    X(GraphicCache)             \
    X(Game_ScreenMask)

// ---- map: the current map and the party ----
#define ENGINE_GLOBALS_MAP(X)                                                                      \
    X(CurrentMap)                                                                                  \
    X(CurrentPlayer)                                                                               \
    X(MapShellLinks,                                                                               \
      MapShellLinksRecord{.playerInput = &PlayerInputFromInputState, .endGame = &ShutdownAndExit}) \
    X(TransferCommandLocation)                                                                     \
    X(FollowerSpeedWarningGiven, 0)                                                                \
    X(PositionCheckPending, 1)                                                                     \
    X(AnimThresholds, kDefaultAnimThresholds)                                                      \
    X(AnimThresholdsAdjusted, 0)                                                                   \
    X(KeepEventLooks, 0)                                                                           \
    X(SceneTilesetGraphics, nullptr)

// ---- screen: the fonts, text icons and pictures ----
#define ENGINE_GLOBALS_SCREEN(X)                                                               \
    X(ScreenShellLinks, ScreenShellLinksRecord{.readWindowInput = &WindowInputFromInputState,  \
                                               .mousePosition = &MousePositionFromInputState}) \
    X(PictureMapLinks, PictureMapLinksRecord{.scrollX = &CurrentMapScrollX,                    \
                                             .scrollY = &CurrentMapScrollY,                    \
                                             .loopWidth = &CurrentMapLoopWidth,                \
                                             .loopHeight = &CurrentMapLoopHeight})             \
    X(FontTable)                                                                               \
    X(TextScalePercent, 100)                                                                   \
    X(TextIconTable)                                                                           \
    X(PictureImageCache)                                                                       \
    X(PictureReleaseCandidates)                                                                \
    X(PictureFoundNames)                                                                       \
    X(PictureDrawOrder)                                                                        \
    X(Game_PictureList)                                                                        \
    X(PictureSortEnabled, 0)                                                                   \
    X(PictureOrderChanged, 0)                                                                  \
    X(PictureWatchSet)

// ---- sound ----
#define ENGINE_GLOBALS_SOUND(X) \
    X(BgmBgsNameHandles)        \
    X(SeNameHandles)            \
    X(GlobalSoundManager)       \
    X(SoundDeviceMissing, false)

// ---- save: the slot cache and the slot writes ----
#define ENGINE_GLOBALS_SAVE(X)                                                                          \
    X(StateLoadedThisFrame, 0)                                                                          \
    X(SaveCache)                                                                                        \
    X(SaveShellLinks, SaveShellLinksRecord{.replayPlaying = &SaveLinkReplayPlaying,                     \
                                           .readReplaySection = &SaveLinkReadReplaySection,             \
                                           .useReplaySection = &SaveLinkUseReplaySection,               \
                                           .restoreInputPermissions = &SaveLinkRestoreInputPermissions, \
                                           .endProgram = &SaveLinkEndProgram})

// ---- commands: what the event commands reach in the shell ----
#define ENGINE_GLOBALS_COMMANDS(X) X(CommandShellLinks, ConnectedCommandShellLinks())

// ---- download ----
#define ENGINE_GLOBALS_DOWNLOAD(X) \
    X(CurrentDownload)             \
    X(DownloadStatusValues)

// ---- shell, the rest: loops, input, replay, debug window, function keys, exit ----
#define ENGINE_GLOBALS_SHELL(X)         \
    X(TitleReturnKind, 0)               \
    X(FullScreenFlag, 0)                \
    X(WindowMaximized, 0)               \
    X(WindowScaleSetting, -1)           \
    X(FullScreenRefocusPending, 0)      \
    X(GlobalReplayRecord)               \
    X(ReplayPlaying, false)             \
    X(ReplayEnded, false)               \
    X(ReplayStepRunning, false)         \
    X(InputState)                       \
    X(InputPollMemory)                  \
    X(DeadZonePending, true)            \
    X(FrameCounters)                    \
    X(StatusLineState)                  \
    X(PictureListPage, 0)               \
    X(SystemClockMode, 0)               \
    X(SystemClockOffsetSeconds, 0)      \
    X(DebugWindowOpen, 0)               \
    X(DebugWindowHandle, 0)             \
    X(DebugWindowViewState)             \
    X(SceneMessageWindow, nullptr)      \
    X(SceneChoiceWindow, nullptr)       \
    X(ReportErrorPollInput, &PollInput) \
    X(UnansweredReports)                \
    X(EngineStepObserver)               \
    X(ExitInProgress, 0)                \
    X(ProcessExitHandler, nullptr)      \
    X(ProgramStartHandler, &Sys_RunSelfAgain)

// Every row, in construction order.
#define ENGINE_GLOBALS(X)         \
    ENGINE_GLOBALS_PLATFORM(X)    \
    ENGINE_GLOBALS_STARTUP(X)     \
    ENGINE_GLOBALS_TEXTS(X)       \
    ENGINE_GLOBALS_BASE(X)        \
    ENGINE_GLOBALS_DATA(X)        \
    ENGINE_GLOBALS_VARIABLES(X)   \
    ENGINE_GLOBALS_INTERPRETER(X) \
    ENGINE_GLOBALS_STATE(X)       \
    ENGINE_GLOBALS_SOUND(X)       \
    ENGINE_GLOBALS_DOWNLOAD(X)    \
    ENGINE_GLOBALS_SCREEN(X)      \
    ENGINE_GLOBALS_MAP(X)         \
    ENGINE_GLOBALS_SAVE(X)        \
    ENGINE_GLOBALS_COMMANDS(X)    \
    ENGINE_GLOBALS_SHELL(X)

// Puts every global back to its state before start-up, as a second start in
// the same process needs and as every test starts from.
void RestoreGlobalsBeforeStartup();
