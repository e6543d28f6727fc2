// Modal message boxes. Every box is printed on standard error as it is shown.
// On a display the engine draws it in a window of its own, with the fonts it
// draws the game with (the system's box only where that window cannot open),
// in English where those fonts lack its characters; headless it is answered
// with its first button.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <source_location>
#include <span>
#include <string>
#include <vector>

#include "platform/backend/desktop_types.h"

// A box of one cause is shown once per run: the same caption and text from
// the same place of the engine (a file written twice at the start, a data
// file read again at each return to the title) bring one box, and later ones
// answer as the first was answered. Keyed by place, caption and text.
extern std::map<std::string, MessageBoxResult> ShownMessageBoxes;

MessageBoxResult ShowMessageBox(const char* utf8Text, const char* utf8Caption,
                                MessageBoxButtons buttons = MessageBoxButtons::Ok,
                                std::source_location place = std::source_location::current());
// A box whose cause the caller names, for words that change with the
// language of the messages during a run (the game's at the start, the
// system's from the title on): one per run for each cause, whatever its
// words. A named cause never meets a cause of ShowMessageBox, which begins
// with the file of its place.
MessageBoxResult ShowMessageBoxForCause(const std::string& cause, const char* utf8Text,
                                        const char* utf8Caption,
                                        MessageBoxButtons buttons = MessageBoxButtons::Ok);
// A box of the engine's that the player asked for by an action of theirs
// (a press of a button that fails): shown at each call, however often it
// repeats, its words the engine's as ShowMessageBox's.
MessageBoxResult ShowMessageBoxEachTime(const char* utf8Text, const char* utf8Caption,
                                        MessageBoxButtons buttons = MessageBoxButtons::Ok);
// A box that the game asks for itself (the debug text's): each one the game
// shows is its own, however often it repeats, and its words are the game's.
MessageBoxResult ShowGameMessageBox(const char* utf8Text, const char* utf8Caption);

// What a box's window shows while it waits: its image (opaque 0xAARRGGBB),
// its buttons and the one with the keyboard.
struct MessageBoxView {
    std::string caption;
    const std::vector<uint32_t>* pixels = nullptr;
    int width = 0, height = 0;
    std::vector<MonitorRect> buttons;
    int focused = 0;
};
// Tests watch a box's window: the hook runs on the waiting thread each time
// the box has waited for its input, the first time as soon as it shows. An
// empty hook ends the watch.
void MessageBox_SetWaitHook(std::function<void(const MessageBoxView&)> hook);

// Where no installed face has the characters of a box of the engine's, the
// box shows its English words on a display, caption and text, and English
// buttons: the texts, above the platform, hand the box the English of its
// words as the engine starts (empty for words they do not hold).
void MessageBox_SetEnglishWords(std::function<std::string(const std::string&)> english);
// The texts in words the faces have, as the boxes show them, and the error
// report drawn in the game's window: where the faces lack characters of them
// (`lacking` counts those of a text, -1 where no face is installed), each
// text that has English words takes them, where those lack fewer. The
// caller may give the English of a text that the words given at the start
// do not hold whole (a text it built of several), by its index; the others
// are empty.
void TakeWordsTheFacesHave(std::span<std::string> texts,
                           const std::function<int(const std::string&)>& lacking,
                           std::span<const std::string> english = {});
