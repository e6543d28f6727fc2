/*
 * Forwards MIDI calls to the platform through one shared player whose loaded_ flag gates each
 * forwarder. Before Load succeeds, and after ReportMissing, calls that return a value give
 * kMidiUnbound and the others do nothing. Load does nothing more once it has succeeded.
 */
#include "sound/midi_player.h"

#include <cstdlib>

#include "base/engine_state.h"
#include "platform/window/message_box.h"
#include "texts/localized_text.h"

namespace {

std::string defaultSoundFont() {
    // An empty ENGINE_SOUND_FONT counts as unset.
    if (const char* setting = std::getenv("ENGINE_SOUND_FONT"); setting && *setting) return setting;
    // Debian points this at the General MIDI font it prefers among those installed.
    return "/usr/share/sounds/sf2/default-GM.sf2";
}

}  // namespace

MidiPlayer::MidiPlayer() : SoundFontPath(defaultSoundFont()) {}

MidiPlayer& MidiPlayer::Instance() {
    // Created on the first call and shared by every caller after it.
    static MidiPlayer player;
    return player;
}

int32_t MidiPlayer::Load() {
    if (loaded_) return 0;
    // A failed bind leaves loaded_ false, so a later Load tries again.
    if (!Midi_Load(SoundFontPath)) return 1;
    loaded_ = true;
    return 0;
}

int32_t MidiPlayer::OpenDevice(int32_t device) {
    return loaded_ ? Midi_OpenDevice(device) : kMidiUnbound;
}

void MidiPlayer::ReportMissing() {
    ShowMessageBox(LocalizedText("実行ファイルの場所に「 GuruGuruSMF4.dll "
                                 "」が見つかりませんでした。\r\nMIDI再生なしで起動します。"),
                   LocalizedText("初期化失敗"), MessageBoxButtons::OkCancel);
    // Clearing MidiAvailable makes BGM play skip MIDI numbers from here on.
    MidiAvailable = 0;
    loaded_ = false;
}

int32_t MidiPlayer::Play(int32_t list, int32_t position, int32_t shift) {
    return loaded_ ? Midi_Play(list, position, shift, true) : kMidiUnbound;
}

void MidiPlayer::Stop() {
    if (loaded_) Midi_Stop();
}

void MidiPlayer::Pause() {
    if (loaded_) Midi_Pause();
}

void MidiPlayer::Restart() {
    if (loaded_) Midi_Restart();
}

void MidiPlayer::SetMasterTempo(double factor) {
    // The factor is kept even while unbound, so MasterTempo reports what scripts set.
    masterTempo_ = factor;
    if (loaded_) Midi_SetMasterTempo(static_cast<float>(factor));
}

void MidiPlayer::SetMasterVolume(int32_t volume) {
    if (loaded_) Midi_SetMasterVolume(volume);
}

void MidiPlayer::GetPlayerStatus(MidiPlayerStatus* status) {
    // While unbound, status is left as the caller passed it.
    if (loaded_) Midi_GetPlayerStatus(status);
}

int32_t MidiPlayer::AddListFromMemory(const void* image, int64_t size, int32_t list) {
    return loaded_ ? Midi_AddListFromMemory(image, size, list) : kMidiUnbound;
}

void MidiPlayer::DeleteListItem(int32_t list) {
    if (loaded_) Midi_DeleteListItem(list);
}

void MidiPlayer::ClearList() {
    if (loaded_) Midi_ClearList();
}

int32_t MidiPlayer::GetSmfInformation(MidiSmfInformation* information, int32_t list) {
    return loaded_ ? Midi_GetSmfInformation(information, list) : kMidiUnbound;
}
