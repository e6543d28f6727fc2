// Linked into every test program: each test starts from the engine's own
// reset of its globals, so tests pass alone, whole and in any order. And no
// test writes into the folder it runs in (the build folder, where the engine
// would put files beside its executable): every test works in a folder of
// its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "shell/engine_globals.h"

namespace fs = std::filesystem;

namespace {

class FreshGlobals : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { RestoreGlobalsBeforeStartup(); }
};

// The entries of a folder: each name with its size and time of change
// (files), or -1 (anything else). Left out are the notes that the play
// script's test makes there while other test programs run: ninja's records
// of a build that looked, and the play script's note that the packages were
// checked, which the test puts back as it was when it ends.
std::map<std::string, std::pair<intmax_t, fs::file_time_type>> folderEntries(const fs::path& folder) {
    std::map<std::string, std::pair<intmax_t, fs::file_time_type>> entries;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".ninja_", 0) == 0 || name == ".setup-done") continue;
        std::error_code ignored;
        const bool file = entry.is_regular_file(ignored);
        entries[name] = {file ? static_cast<intmax_t>(entry.file_size(ignored)) : -1,
                         file ? entry.last_write_time(ignored) : fs::file_time_type{}};
    }
    return entries;
}

// The engine may change the current folder as it runs: the folder the
// program started in is the one kept. What changed there may have been
// written by a test or by another program meanwhile (a build writing into
// build/ while a test program runs by hand): the report says what it knows.
class StartFolderUntouched : public ::testing::Environment {
    void SetUp() override {
        std::error_code ec;
        folder_ = fs::current_path(ec);
        before_ = folderEntries(folder_);
    }
    void TearDown() override {
        const auto after = folderEntries(folder_);
        const auto report = [&](const std::string& name, const char* what) {
            ADD_FAILURE() << "the folder the tests ran in changed during the run: " << name << " " << what
                          << " (by a test, or by another program writing there, such as a build)";
        };
        for (const auto& [name, entry] : after) {
            const auto was = before_.find(name);
            if (was == before_.end())
                report(name, "appeared");
            else if (was->second != entry)
                report(name, "changed");
        }
        for (const auto& [name, entry] : before_)
            if (!after.count(name)) report(name, "went");
    }
    fs::path folder_;
    std::map<std::string, std::pair<intmax_t, fs::file_time_type>> before_;
};

const bool kInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshGlobals);
    ::testing::AddGlobalTestEnvironment(new StartFolderUntouched);
    return true;
}();

}  // namespace
