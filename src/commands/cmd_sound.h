// Sound commands: BGM, BGS and SE, and the synthesized voice.
#pragma once

struct EventCommand;
class Game_EventInterpreter;

// Sound (140).
bool CmdSound(Game_EventInterpreter& interpreter, const EventCommand& command);
// Synthesized voice (141).
bool CmdSynthesizedVoice(Game_EventInterpreter& interpreter, const EventCommand& command);
