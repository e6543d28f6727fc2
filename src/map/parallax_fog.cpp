#include "map/parallax_fog.h"

#include "save/system_state.h"
#include "variables/database.h"

namespace {

void takeSpeeds(int32_t number, int32_t& speedX, int32_t& speedY) {
    if (number < 0 || number >= SystemDb.DataCount(13)) return;
    speedX = SystemDb.GetNumber(13, number, 1);
    speedY = SystemDb.GetNumber(13, number, 2);
}

}  // namespace

void ParallaxLayer::Load() {
    takeSpeeds(SystemState.ParallaxNumber, SystemState.ParallaxSpeedX, SystemState.ParallaxSpeedY);
}

void FogLayer::Load() {
    takeSpeeds(SystemState.FogNumber, SystemState.FogSpeedX, SystemState.FogSpeedY);
}

// Scrolling layers arrive with the map drawing.
void ParallaxLayer::Update() {}
void FogLayer::Update() {}
