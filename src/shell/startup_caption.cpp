/*
 * Sets the window caption during start-up. Phase -1 puts the game's title and its suffix into the
 * caption template with the software-mode slot left empty. Phases 0 to 4 write a progress caption
 * with a four-step gauge and, in software mode, a mode mark, and then let the window process its
 * messages.
 */
#include "shell/startup_caption.h"

#include <string>

#include "base/string_utils.h"
#include "data/game_basic_data.h"
#include "platform/window/win.h"
#include "shell/game_ini.h"
#include "texts/localized_text.h"

void SetStartupCaption(int32_t phase) {
    if (phase < 0) {
        std::string caption =
            LocalizedText("<TITLE><TITLE_PLUS>\u3000 <SOFT>\u3000 F4:画面変更 / F8:情報変更");
        caption = ReplaceAll(caption, "<TITLE>", LoadedBasicData.GameTitle.Get());
        caption = ReplaceAll(caption, "<TITLE_PLUS>", LoadedBasicData.GameTitlePlus.Get());
        caption = ReplaceAll(caption, "<SOFT>", "");
        Win_SetTitle(caption.c_str());
        return;
    }
    std::string caption =
        std::string(LocalizedText("起動中です、初期化処理を行っています")) + " <GUAGE>" + "  <SOFT>";
    std::string gauge;
    for (int32_t i = 0; i < phase; ++i)
        gauge += LocalizedText("■ ");
    // Both loops together give four marks: phase 1 gives one filled and three empty marks, and
    // phase 4 gives four filled ones.
    for (int32_t i = 0; i < 4 - phase; ++i)
        gauge += LocalizedText("□ ");
    caption = ReplaceAll(caption, "<GUAGE>", gauge);
    caption = ReplaceAll(caption, "<SOFT>", SoftModeFlag >= 1 ? LocalizedText("【ソフトウェアモード】") : "");
    Win_SetTitle(caption.c_str());
    Win_ProcessMessage();
}
