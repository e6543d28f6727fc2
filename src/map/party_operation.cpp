/*
 * Works on six party members: member 1 is CurrentPlayer and members 2 to 6 are
 * CurrentPlayer.followers[0] to [4]. A member counts as present while its chipFile is not empty.
 * Every operation changes a member's looks through SetGraphic and SetOverlayGraphic; none moves a
 * character. Store and restore copy each member's chip and overlay names to and from SystemState's
 * StoredPartyImages and StoredPartyImageLists. PartyOperation stamps each follower's first page
 * byte, then acts only when five followers exist, which keeps memberAt's follower index in range.
 */
#include "map/party_operation.h"

#include <vector>

#include "map/game_player.h"
#include "state/system_state.h"

namespace {

constexpr int32_t kMembers = 6;

// Precondition: m is 1 to 6 and followers holds at least five entries; nothing here checks the
// index.
Game_Character& memberAt(int32_t m) {
    return m == 1 ? static_cast<Game_Character&>(CurrentPlayer)
                  : CurrentPlayer.followers[static_cast<size_t>(m - 2)];
}

bool present(int32_t m) {
    return !memberAt(m).chipFile.empty();
}

void clearMember(int32_t m) {
    memberAt(m).SetGraphic("");
    memberAt(m).SetOverlayGraphic(-1, "");
}

// Overlay k of the list becomes overlay number k + 1. The -1 call that clearMember also makes
// comes before them.
void giveLooks(Game_Character& c, const std::string& chip, const std::vector<std::string>& overlays) {
    c.SetGraphic(chip);
    c.SetOverlayGraphic(-1, "");
    for (size_t k = 0; k < overlays.size(); ++k)
        c.SetOverlayGraphic(static_cast<int32_t>(k + 1), overlays[k]);
}

void copyLooks(int32_t from, int32_t to) {
    // A copy, so the names read here stay as they were while the target member is rewritten.
    const Game_Character source = memberAt(from);
    giveLooks(memberAt(to), source.chipFile, source.overlayFiles);
}

void newImage(int32_t m, const std::string& name) {
    memberAt(m).SetGraphic(name);
    memberAt(m).SetOverlayGraphic(-1, "");
}

void removeImage(const std::string& name) {
    for (int32_t m = 1; m <= kMembers; ++m) {
        Game_Character& c = memberAt(m);
        if (c.chipFile == name) c.SetGraphic("");
        // Walks the overlays from the last one and re-tests k against the current size each time,
        // so the loop stays within the list even if clearing an overlay shortens it.
        for (size_t k = c.overlayFiles.size(); k > 0; --k)
            if (k <= c.overlayFiles.size() && c.overlayFiles[k - 1] == name)
                c.SetOverlayGraphic(static_cast<int32_t>(k), "");
    }
}

void pack() {
    int32_t count = 0;
    for (int32_t m = 1; m <= kMembers; ++m)
        if (present(m)) ++count;
    int32_t destination = 1;
    // Moves each present member up to the first free place. With members 1, 3 and 5 present, count
    // is 3: member 3 goes to 2 and member 5 goes to 3, and each source is cleared.
    for (int32_t m = 1; m <= kMembers && destination <= count; ++m) {
        if (!present(m)) continue;
        if (m != destination) {
            copyLooks(m, destination);
            clearMember(m);
        }
        ++destination;
    }
    for (int32_t m = count + 2; m <= kMembers; ++m)
        clearMember(m);
}

void store() {
    SystemStateRecord& ss = SystemState;
    ss.StoredPartyImages.resize(kMembers);
    ss.StoredPartyImageLists.resize(kMembers);
    for (int32_t m = 1; m <= kMembers; ++m) {
        ss.StoredPartyImages[static_cast<size_t>(m - 1)] = memberAt(m).chipFile;
        ss.StoredPartyImageLists[static_cast<size_t>(m - 1)] = memberAt(m).overlayFiles;
    }
}

void restore() {
    const SystemStateRecord& ss = SystemState;
    for (int32_t m = 1; m <= kMembers; ++m) {
        const size_t i = static_cast<size_t>(m - 1);
        if (i >= ss.StoredPartyImages.size()) {
            clearMember(m);
            continue;
        }
        // Used when no overlay list was stored for this member; it is static so the reference
        // handed to giveLooks outlives the call.
        static const std::vector<std::string> none;
        giveLooks(memberAt(m), ss.StoredPartyImages[i],
                  i < ss.StoredPartyImageLists.size() ? ss.StoredPartyImageLists[i] : none);
    }
}

void partyWide(int32_t operation) {
    switch (operation) {
        case 0:
            pack();
            break;
        case 1:
            for (int32_t m = 1; m <= kMembers; ++m)
                clearMember(m);
            break;
        case 2:
            CurrentPlayer.ResetFollowers();
            break;
        case 3:
        case 4:
            CurrentPlayer.mirrorSteps = operation == 3 ? 1 : 0;
            CurrentPlayer.pendingStep = 0;
            break;
        case 5:
        case 6:
            for (int32_t m = 1; m <= kMembers; ++m)
                memberAt(m).opacity = operation == 5 ? 0 : 255;
            break;
        case 7:
            store();
            break;
        case 8:
            restore();
            break;
        case 9:
        case 10:
            SystemState.FollowersActive = operation == 9 ? 1 : 0;
            break;
        default:
            break;
    }
}

}  // namespace

void PartyOperation(int32_t operation, int32_t wide, int32_t member, const std::string& name) {
    for (Game_Character& follower : CurrentPlayer.followers) {
        // Runs before any other check, so every follower ends up with at least one page byte
        // holding PlayerShadowNumber.
        if (follower.pageBytes.empty()) follower.pageBytes.resize(1);
        follower.pageBytes[0] = static_cast<uint8_t>(SystemState.PlayerShadowNumber);
    }
    // With fewer than five followers, some of members 2 to 6 have no character, so nothing is
    // done.
    if (CurrentPlayer.followers.size() + 1 < kMembers) return;
    const bool memberValid = member >= 1 && member <= kMembers;
    switch (operation) {
        case 0:
            if (memberValid) clearMember(member);
            break;
        case 1:
            if (!memberValid) break;
            // Shifts the members from member onward down by one, so member 6's looks are
            // overwritten. Inserting at 2 copies 5 to 6, 4 to 5, 3 to 4 and 2 to 3, and then
            // member 2 gets the new image.
            for (int32_t j = kMembers - 1; j >= member; --j)
                copyLooks(j, j + 1);
            newImage(member, name);
            break;
        case 2:
            if (memberValid) newImage(member, name);
            break;
        case 3:
            removeImage(name);
            break;
        case 4:
            partyWide(wide);
            break;
        default:
            break;
    }
}
