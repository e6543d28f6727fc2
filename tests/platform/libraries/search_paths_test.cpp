#include "platform/libraries/search_paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A game folder with a folder of its own and a link that leads out of it,
// and beside it a folder of the player's with links into the game and to the
// current folder.
class SearchPathsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(game + "lib");
        fs::create_directories(game + "Data");
        fs::create_directories(outside + "lib");
        fs::create_symlink(game, outside + "to-game");
        fs::create_symlink("/proc/self/cwd", outside + "to-cwd");
        fs::create_symlink(outside + "lib", game + "way-out");
        gameHandle = ::open(game.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(gameHandle, 0);
    }
    void TearDown() override { ::close(gameHandle); }

    // What the cleaning makes of one variable set once: its new value, or
    // the old one when it stays; none when it goes.
    std::optional<std::string> cleaned(const std::string& name, const std::string& value) const {
        const SearchPathCleaning cleaning = SearchPaths_Clean({"HOME=/root", name + "=" + value}, game);
        if (cleaning.changes.empty()) return value;
        EXPECT_EQ(cleaning.changes.size(), 1u);
        EXPECT_EQ(cleaning.changes[0].first, name);
        return cleaning.changes[0].second;
    }

    TempFolder top;
    const std::string game = top.Path() + "game/";
    const std::string outside = top.Path() + "player/";
    int gameHandle = -1;
};

// An entry is kept only where no spelling of it leads into the game folder:
// not empty, relative, through a magic link, into the folder or beneath it
// however it is written, nor through a folder of the game's.
TEST_F(SearchPathsTest, FolderEntriesThatMayLeadIntoTheGameFolderAreDropped) {
    const std::string noSlash = game.substr(0, game.size() - 1);
    const std::string dropped[] = {
        "",
        ".",
        "lib",
        "./lib",
        "Data/..",
        "$ORIGIN/lib",
        "/x/${ORIGIN}/..",
        "/proc/self/cwd",
        "/proc/self/cwd/lib",
        "//proc/./self/cwd",
        "/proc/thread-self/cwd",
        "/proc/" + std::to_string(::getpid()) + "/cwd",
        "/dev/fd/" + std::to_string(gameHandle),
        "/proc/self/fd/" + std::to_string(gameHandle) + "/lib",
        outside + "to-cwd",
        game,
        noSlash,
        game + ".",
        game + "/",
        game + "lib",
        game + "lib/",
        game + "/lib",
        game + "Data/../lib",
        game + "not/made/yet",
        game + "way-out",
        outside + "to-game",
        outside + "to-game/lib",
        outside + "../game/lib",
        outside + "not-made/../../game",
        "/not-made-anywhere/../lib",
    };
    for (const std::string& entry : dropped) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(cleaned("GCONV_PATH", entry), std::nullopt);
        EXPECT_EQ(cleaned("LD_LIBRARY_PATH", "/usr/lib:" + entry), "/usr/lib");
    }
    const std::string kept[] = {
        outside + "lib",      outside + "lib/", "/usr/lib", "/opt/not-made",
        outside + "not/made", "/usr/$LIB",      "/",
    };
    for (const std::string& entry : kept) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(cleaned("GCONV_PATH", entry), entry);
        EXPECT_EQ(cleaned("LD_LIBRARY_PATH", entry + ":/usr/lib"), entry + ":/usr/lib");
    }
}

// Each variable by its own separators and kind: a library name without "/"
// is searched through the cleaned search path; a file is taken from where its
// path leads.
TEST_F(SearchPathsTest, EachVariableIsCleanedByItsSeparatorsAndKind) {
    struct Case {
        const char* name;
        std::string value;
        std::optional<std::string> cleaned;
    };
    const Case cases[] = {
        {"LD_LIBRARY_PATH", "::", std::nullopt},
        {"LD_LIBRARY_PATH", ":/usr/lib", "/usr/lib"},
        {"LD_LIBRARY_PATH", "/usr/lib;lib;/opt/x", "/usr/lib:/opt/x"},
        {"LD_LIBRARY_PATH", "/usr/lib:" + outside + "lib", "/usr/lib:" + outside + "lib"},
        {"LD_PRELOAD", "libfoo.so ./x.so:libbar.so", "libfoo.so libbar.so"},
        {"LD_PRELOAD", game + "x.so " + outside + "lib/y.so", outside + "lib/y.so"},
        {"LD_PRELOAD", "lib/x.so", std::nullopt},
        {"LD_AUDIT", "libaudit.so:$ORIGIN/x.so", "libaudit.so"},
        {"PATH", ":/usr/bin", "/usr/bin"},
        {"PATH", "/usr/bin:.:" + game, "/usr/bin"},
        {"PATH", "", std::nullopt},
        {"GCONV_PATH", ".", std::nullopt},
        {"GCONV_PATH", "/usr/lib:" + outside + "to-game", "/usr/lib"},
        {"SDL_DYNAMIC_API", "libSDL2-2.0.so.0", "libSDL2-2.0.so.0"},
        {"SDL_DYNAMIC_API", "./libSDL2-2.0.so.0", std::nullopt},
        {"SDL_OPENGL_LIBRARY", game + "libGL.so.1", std::nullopt},
        {"SDL_VIDEO_EGL_DRIVER", "/usr/lib/libEGL.so.1", "/usr/lib/libEGL.so.1"},
        {"LIBGL_DRIVERS_PATH", "/usr/lib/dri:dri", "/usr/lib/dri"},
        {"__EGL_VENDOR_LIBRARY_FILENAMES", "/usr/share/glvnd/x.json:x.json", "/usr/share/glvnd/x.json"},
        {"ALSA_PLUGIN_DIR", "/proc/self/cwd", std::nullopt},
        {"ALSA_CONFIG_PATH", outside + "asound.conf:" + game + "asound.conf", outside + "asound.conf"},
        {"OPENSSL_CONF", "openssl.cnf", std::nullopt},
        {"OPENSSL_CONF", outside + "openssl.cnf", outside + "openssl.cnf"},
        {"OPENSSL_MODULES", game, std::nullopt},
        // One folder, not a list: the whole value is its path.
        {"OPENSSL_MODULES", "/usr/lib:lib", "/usr/lib:lib"},
        {"ACC_PROFLIB", "./prof.so", std::nullopt},
        {"ACC_PROFLIB", "libprof.so", "libprof.so"},
        // Variables that load no code stay as the player set them.
        {"FONTCONFIG_PATH", ".", "."},
        {"HOME", game, game},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        EXPECT_EQ(cleaned(c.name, c.value), c.cleaned);
    }
}

// A variable set twice: the loader reads the last, everything else the first.
// Whichever is in use is cleaned, and the variable is left set once; only a
// change to what the loader searched asks for a new start.
TEST_F(SearchPathsTest, AVariableSetTwiceIsLeftOnceCleaned) {
    struct Case {
        std::vector<std::string> environment;
        std::optional<std::string> value;
        bool loaderChanged;
    };
    const Case cases[] = {
        {{"LD_LIBRARY_PATH=/usr/lib", "LD_LIBRARY_PATH=:/opt/x"}, "/opt/x", true},
        {{"LD_LIBRARY_PATH=:/opt/x", "LD_LIBRARY_PATH=/usr/lib"}, "/usr/lib", false},
        {{"LD_LIBRARY_PATH=/usr/lib", "LD_LIBRARY_PATH=/opt/x"}, "/opt/x", false},
        {{"LD_LIBRARY_PATH=/usr/lib", "LD_LIBRARY_PATH=/proc/self/cwd"}, std::nullopt, true},
        {{"LD_LIBRARY_PATH=", "LD_LIBRARY_PATH="}, std::nullopt, false},
        {{"GCONV_PATH=.", "GCONV_PATH=/usr/lib"}, std::nullopt, false},
        {{"GCONV_PATH=/usr/lib", "GCONV_PATH=."}, "/usr/lib", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment[0] + " " + c.environment[1]);
        const SearchPathCleaning cleaning = SearchPaths_Clean(c.environment, game);
        ASSERT_EQ(cleaning.changes.size(), 1u);
        EXPECT_EQ(cleaning.changes[0].second, c.value);
        EXPECT_EQ(cleaning.loaderChanged, c.loaderChanged);
    }
    const SearchPathCleaning once = SearchPaths_Clean({"LD_LIBRARY_PATH=:/opt/x"}, game);
    EXPECT_TRUE(once.loaderChanged);
    const SearchPathCleaning clean = SearchPaths_Clean({"LD_LIBRARY_PATH=/usr/lib", "PATH=/usr/bin"}, game);
    EXPECT_TRUE(clean.changes.empty());
    EXPECT_FALSE(clean.loaderChanged);
}

}  // namespace
