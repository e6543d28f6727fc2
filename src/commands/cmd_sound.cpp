/*
 * Runs the sound command. One packed flag word chooses the operation, the sound kind, and where
 * the sound number comes from. The number can be a literal inside the flags, a value read from a
 * variable, or the number the sound manager returns after playing a file name expanded from the
 * command text. That number then drives one call on the global sound manager. Every path returns
 * true, so the command never waits.
 */
#include "commands/cmd_sound.h"

#include <string>

#include "base/error_location.h"
#include "base/error_report.h"
#include "base/token_conversion.h"
#include "data/event_command.h"
#include "interpreter/command_args.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/text_codes.h"
#include "map/game_map.h"
#include "sound/sound_manager.h"
#include "texts/localized_text.h"

namespace {

enum SoundOperation { kPlay = 0, kPreload = 1, kRelease = 2, kReleaseIdle = 3 };
enum SoundSource { kFixedNumber = 0, kNumberValue = 1, kFileName = 2 };
constexpr int32_t kSoundEffect = 2;
constexpr int32_t kNothingToPlay = -10;

}  // namespace

bool CmdSound(Game_EventInterpreter& in, const EventCommand& command) {
    // Every slot used this way is resolved through ReadVariable before use.
    const auto read = [&](size_t index) { return in.ReadVariable(CommandInt(command, index)); };
    // Bits 0–3 are the operation, 4–7 the kind, 8–23 the fixed number and 24–27 the source. For
    // example, 0x00000521 gives preload, kind 2 (sound effect) and fixed number 5.
    const int32_t flags = CommandInt(command, 1);
    const int32_t operation = flags & 0x0F;
    const int32_t kind = (flags >> 4) & 0x0F;
    const int32_t source = (flags >> 24) & 0x0F;
    // The -1 stands until the variable or file-name step below replaces it.
    int32_t number = source == kFixedNumber ? (flags >> 8) & 0xFFFF : -1;
    // The start position is taken only when the command has at least five integers; otherwise it
    // is 0.
    const int32_t start = command.ints.size() >= 5 ? read(4) : 0;
    if (source == kNumberValue) {
        number = read(3);
        // Releasing a number read as -1 does nothing at all.
        if (operation == kRelease && number == -1) return true;
    }
    if (source == kFileName) {
        const std::string name =
            TokensToText(ExpandTextCodes(in.eventId, in.commonId, CurrentMap.MapId, true, false, nullptr,
                                         nullptr, false, CommandText(command, 0)));
        // Fade, volume and tempo come from slots 2, 5 and 6. A sound effect takes loop 0 and never
        // reads slot 7 here.
        const int32_t fade = read(2);
        const int32_t volume = read(5);
        const int32_t tempo = read(6);
        const int32_t loop = kind == kSoundEffect ? 0 : read(7);
        // A volume or tempo of 0 is sent as 100.
        number = GlobalSoundManager.PlayByName(kind, fade, loop, volume == 0 ? 100 : volume,
                                               tempo == 0 ? 100 : tempo, start, name);
        // Any other returned number becomes the one the operation checks below act on.
        if (number == kNothingToPlay) return true;
    }
    // A number of -2 skips play and preload, but release still receives it.
    if (operation == kPlay && number != -2) {
        // The sound-effect ID is read only for sound effects whose command has eight or more
        // integers.
        const int32_t seId = kind == kSoundEffect && command.ints.size() >= 8 ? read(7) : 0;
        GlobalSoundManager.Play(kind, number, read(2), start, seId);
    }
    if (operation == kPreload && number != -2) GlobalSoundManager.LoadSound(kind, number);
    if (operation == kRelease) GlobalSoundManager.UnloadSound(kind, number);
    // Releasing idle sounds ignores the kind and the number.
    if (operation == kReleaseIdle) GlobalSoundManager.ReleaseSounds(false);
    return true;
}

bool CmdSynthesizedVoice(Game_EventInterpreter&, const EventCommand&) {
    // The feature only reports and returns true, so the interpreter moves on to the next command.
    ReportError(
        true,
        LocalizedText(
            "【合成音声】＜エラー＞ ZERK RPGエディターVer2.00より、合成音声機能は使用できなくなりました。"),
        LocalizedText("この処理は実行されません。"), ErrorLocationText());
    return true;
}
