#include "support/report_catcher.h"

#include "base/error_report.h"
#include "base/paths.h"
#include "shell/error_panel.h"
#include "shell/input_state.h"
#include "state/game_runtime_state.h"

namespace {

// Only the one field: a report may come from inside the input poll itself,
// which goes on with its own state afterwards.
void acknowledgeAtOnce() {
    InputState.decideNew = true;
}

}  // namespace

ReportCatcher::ReportCatcher()
    : savedGameFolder_(GameFolder),
      savedSceneIndex_(Game_RuntimeState.SceneIndex),
      savedPoll_(ReportErrorPollInput) {
    GameFolder = folder_.Path();
    Game_RuntimeState.SceneIndex = 1;
    ReportErrorPollInput = &acknowledgeAtOnce;
}

ReportCatcher::~ReportCatcher() {
    GameFolder = savedGameFolder_;
    Game_RuntimeState.SceneIndex = savedSceneIndex_;
    ReportErrorPollInput = savedPoll_;
}

std::string ReportCatcher::Text() const {
    return folder_.Exists("Game_ErrorLog.txt") ? folder_.Read("Game_ErrorLog.txt") : std::string();
}
