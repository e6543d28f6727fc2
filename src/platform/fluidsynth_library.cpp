#include "platform/fluidsynth_library.h"

#include <iterator>

#include "platform/optional_library.h"

const FluidSynthLibrary* FluidSynth_Library() {
    static FluidSynthLibrary& t = *new FluidSynthLibrary();
    static const platform::LibrarySymbol kSymbols[] = {
#define ENGINE_FLUIDSYNTH_SYMBOL(name) {#name, reinterpret_cast<void**>(&t.name)},
        ENGINE_FLUIDSYNTH_FUNCTIONS(ENGINE_FLUIDSYNTH_SYMBOL)
#undef ENGINE_FLUIDSYNTH_SYMBOL
    };
    const bool opened = platform::OptionalLibrary_Open(OptionalLibrary::FluidSynth, kSymbols,
                                                       static_cast<int>(std::size(kSymbols)));
    return opened ? &t : nullptr;
}
