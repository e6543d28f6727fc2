// FluidSynth, opened when a game that uses MIDI starts
// (platform/libraries/optional_library.h).
#pragma once

#include <fluidsynth.h>

#include "platform/libraries/optional_library.h"

// X-macro naming each FluidSynth function the engine calls, from settings and the synth's creation
// and deletion through loading sound fonts, channel messages and rendering with
// fluid_synth_write_float; ENGINE_LIBRARY_TABLE below expands it, so a function missing from the
// list has no entry in the table.
#define ENGINE_FLUIDSYNTH_FUNCTIONS(X)    \
    X(new_fluid_settings)                 \
    X(delete_fluid_settings)              \
    X(fluid_settings_setnum)              \
    X(fluid_settings_setint)              \
    X(fluid_settings_getnum)              \
    X(fluid_set_log_function)             \
    X(new_fluid_synth)                    \
    X(delete_fluid_synth)                 \
    X(fluid_synth_sfload)                 \
    X(fluid_synth_system_reset)           \
    X(fluid_synth_noteon)                 \
    X(fluid_synth_noteoff)                \
    X(fluid_synth_key_pressure)           \
    X(fluid_synth_cc)                     \
    X(fluid_synth_program_change)         \
    X(fluid_synth_channel_pressure)       \
    X(fluid_synth_pitch_bend)             \
    X(fluid_synth_all_notes_off)          \
    X(fluid_synth_get_active_voice_count) \
    X(fluid_synth_write_float)

// Expands the list above into the FluidSynth library's table; the include that follows comes after
// it.
ENGINE_LIBRARY_TABLE(FluidSynth, ENGINE_FLUIDSYNTH_FUNCTIONS)
#include "platform/libraries/fluidsynth_library_other_functions.h"
