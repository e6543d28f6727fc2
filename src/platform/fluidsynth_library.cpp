/*
 * Builds the FluidSynth function table once and never destroys it, pairing each name from
 * ENGINE_FLUIDSYNTH_FUNCTIONS with its member for OptionalLibrary_Table, whose result is returned.
 */
#include "platform/fluidsynth_library.h"

#include "platform/optional_library.h"

const FluidSynthLibrary* FluidSynth_Library() {
    static FluidSynthLibrary& t = *new FluidSynthLibrary();
    static const platform::LibrarySymbol kSymbols[] = {
#define ENGINE_FLUIDSYNTH_SYMBOL(name) {#name, reinterpret_cast<void**>(&t.name)},
        ENGINE_FLUIDSYNTH_FUNCTIONS(ENGINE_FLUIDSYNTH_SYMBOL)
#undef ENGINE_FLUIDSYNTH_SYMBOL
    };
    return platform::OptionalLibrary_Table(OptionalLibrary::FluidSynth, t, kSymbols);
}
