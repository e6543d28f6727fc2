// Every link the engine connects, walked through the table of globals: an
// entry still at its default after the connection is a subsystem that does
// nothing without a word, as the position information did when its tile
// graphics were never connected.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "shell/engine_globals.h"
#include "shell/start_links.h"
#include "support/game_harness.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

namespace {

template <class T>
concept LinkRecord = requires(const T& record) {
    VisitLinkEntries(record, record, [](const char*, size_t, bool) {});
};

template <class T>
concept FunctionPointer = std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>;

// The shell's own calls that a test replaces with its own; they join the
// shell to itself or to the platform below it, so they are no links.
const std::set<std::string> kShellSeams = {"ReportErrorPollInput", "ProcessExitHandler",
                                           "ProgramStartHandler"};

struct LinkWalk {
    std::vector<std::string> atDefault;  // "Record.entry"
    std::vector<std::string> faults;
    size_t entries = 0;

    template <class T>
    void Row(const char* name, const T& global) {
        if constexpr (LinkRecord<T>) {
            const T fresh{};
            std::set<size_t> offsets;
            VisitLinkEntries(global, fresh, [&](const char* entry, size_t offset, bool stillDefault) {
                ++entries;
                offsets.insert(offset);
                if (stillDefault) atDefault.push_back(std::string(name) + "." + entry);
            });
            if (offsets.size() * sizeof(void (*)()) != sizeof(T))
                faults.push_back(std::string(name) + ": its entry list names an entry twice");
        } else if constexpr (FunctionPointer<T>) {
            if (!kShellSeams.contains(name))
                faults.push_back(std::string(name) + ": a link must be an entry of a link record");
        }
    }
};

LinkWalk walkTheTable() {
    LinkWalk walk;
#define ENGINE_LINK_TEST_ROW(name, ...) walk.Row(#name, name);
    ENGINE_GLOBALS(ENGINE_LINK_TEST_ROW)
#undef ENGINE_LINK_TEST_ROW
    return walk;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += name + "\n";
    return text;
}

}  // namespace

TEST(EngineLinks, EveryEntryIsConnectedOnceTheEngineHasStarted) {
    TempFolder folder;
    WriteSmallGame(folder.Path(), SmallGameOptions{});
    GameHarness game(folder.Path());
    ASSERT_TRUE(game.Start());
    const LinkWalk walk = walkTheTable();
    EXPECT_GT(walk.entries, 50u);
    EXPECT_TRUE(walk.atDefault.empty()) << "still at their defaults:\n" << joined(walk.atDefault);
    EXPECT_TRUE(walk.faults.empty()) << joined(walk.faults);
}

// The reset gives the interpreter an engine without the subsystems above it,
// as the interpreter's own tests expect, however connected the last run was.
TEST(EngineLinks, TheResetDisconnectsWhatTheStartConnected) {
    RestoreGlobalsBeforeStartup();
    const LinkWalk beforeStart = walkTheTable();
    EXPECT_FALSE(beforeStart.atDefault.empty());
    ConnectStartLinks();
    EXPECT_EQ(walkTheTable().atDefault.size(), 0u);
    RestoreGlobalsBeforeStartup();
    EXPECT_EQ(joined(walkTheTable().atDefault), joined(beforeStart.atDefault));
}
