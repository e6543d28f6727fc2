// The player character and its five followers (party members 1 to 5): input
// steps, touch and action-key triggers, the step trail the followers walk
// and the camera that follows the player.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "map/game_character.h"

// Which triggers (0 action key to 4 event touch) take part in a start test.
using TriggerTable = std::array<uint8_t, 5>;
constexpr TriggerTable kTriggersAfterStep = {0, 0, 0, 1, 1};
constexpr TriggerTable kTriggersStanding = {0, 0, 0, 0, 1};
constexpr TriggerTable kTriggersActionKey = {1, 0, 0, 0, 0};

constexpr int32_t kFollowerCount = 5;

// The input the player's update reads: the frame's eight-way and four-way
// direction (keypad numbering, 0 none), the directions and the decide button
// that the key-input control command leaves enabled, and a new press of
// decide.
struct PlayerInput {
    int32_t dir8 = 0;
    int32_t dir4 = 0;
    bool upEnabled = true;
    bool downEnabled = true;
    bool leftEnabled = true;
    bool rightEnabled = true;
    bool decideEnabled = true;
    bool decidePressed = false;
};

class Game_Player : public Game_Character {
  public:
    uint8_t movedThisFrame = 0;
    // While set the followers repeat the player's newest step at once
    // instead of walking the recorded trail.
    uint8_t mirrorSteps = 0;
    int32_t pendingStep = 0;
    std::vector<Game_Character> followers;  // always kFollowerCount

    Game_Player();

    // With input: direction input, the action key; with update: the current
    // step, followers, camera, touch triggers and the player's own route.
    void Update(bool input, bool update);
    bool CanStepTo(int32_t fromX, int32_t fromY, int32_t d);
    bool StepDown(bool turn) { return Step(2, turn); }
    bool StepLeft(bool turn) { return Step(4, turn); }
    bool StepRight(bool turn) { return Step(6, turn); }
    bool StepUp(bool turn) { return Step(8, turn); }
    bool Step(int32_t d, bool turn);
    bool CheckTriggersHere(const TriggerTable& table);
    bool CheckActionKey(const TriggerTable& table);
    bool CheckTouchAt(int32_t tx, int32_t ty, int32_t d);
    void RecordStep(int32_t d);
    void RecordPixelStep(int32_t dx, int32_t dy);
    // Puts every follower on the player and clears the step history.
    void ResetFollowers();
    void UpdateFollowers();

  private:
    bool inputAllowed(bool input);
    void inputStep();
};

extern Game_Player CurrentPlayer;

// Centres the camera on a half-tile position.
void CenterCamera(int32_t x, int32_t y);
// Moves the camera after the player's drawn position changed from (oldX, oldY)
// to (newX, newY); qx and qy are its position on the screen in quarter pixels.
void FollowPlayerCamera(int32_t oldX, int32_t oldY, int32_t newX, int32_t newY, int64_t qx, int64_t qy);
// The character of a command's character number: -1 (the running event) is
// the caller's; -2 the player, -3 to -7 the followers, 0 up a map event. Null
// when there is none.
Game_Character* CharacterByNumber(int32_t number, int32_t runningEventId);
