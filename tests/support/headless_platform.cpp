#include "support/headless_platform.h"

#include "platform/headless.h"
#include "platform/sys.h"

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
    platform::Headless_ReleaseAllKeys();
    platform::Headless_DisconnectPad();
    platform::Headless_SetTouchPoints({});
}
