// The party command's work on the player and the five followers, seen as six
// members (1 the player, 2 to 6 followers 1 to 5): adding, replacing and
// removing their chip images, packing, storing and restoring the party, and
// how the followers follow.
#pragma once

#include <cstdint>
#include <string>

// operation 0 remove member, 1 insert member, 2 replace its image, 3 remove
// an image from the whole party, 4 the party-wide operation partyWide (0
// pack, 1 remove all, 2 gather on the player, 3 halt, 4 follow again, 5 hide,
// 6 show, 7 store, 8 restore, 9 and 10 speed taken from the player or not).
// member is 1 to 6 for operations 0 to 2; other values do nothing.
void PartyOperation(int32_t operation, int32_t partyWide, int32_t member, const std::string& name);
