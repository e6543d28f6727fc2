/*
 * Puts the platform into headless mode on a virtual clock, with no keys, pad, touches or message
 * boxes, before Sys_Init. After Sys_End it clears the input state and the pump hook again, so each
 * test starts from the same inputs.
 */
#include "support/headless_platform.h"

#include <cmath>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/system/sys.h"

HeadlessPlatform::HeadlessPlatform() {
    platform::Headless_Force(true);
    platform::Headless_UseVirtualClock(true);
    platform::Headless_ReleaseAllKeys();
    platform::Headless_DisconnectPad();
    platform::Headless_SetTouchPoints({});
    platform::Headless_ClearMessageBoxes();
    started_ = Sys_Init() == 0;
}

HeadlessPlatform::~HeadlessPlatform() {
    Sys_End();
    platform::Headless_SetPumpHook(nullptr);
    platform::Headless_ReleaseAllKeys();
    platform::Headless_DisconnectPad();
    platform::Headless_SetTouchPoints({});
}

float PullMixRms(int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    platform::Headless_PullAudioFloat(out.data(), frames);
    double sum = 0;
    for (float v : out)
        sum += v * v;
    // Frames are interleaved stereo, so the mean is over 2 × frames samples; zero frames give 0.
    return out.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / out.size()));
}
