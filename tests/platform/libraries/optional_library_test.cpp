#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <filesystem>
#include <string>

#include "platform/libraries/curl_library.h"
#include "platform/libraries/fluidsynth_library.h"
#include "platform/libraries/optional_library.h"
#include "platform/libraries/theora_library.h"
#include "platform/libraries/tiff_library.h"
#include "support/scoped_environment.h"

namespace {

// The DT_SONAME of a loaded object, read from its dynamic section.
std::string sonameOf(const link_map* map) {
    const char* strings = nullptr;
    ElfW(Xword) offset = 0;
    bool named = false;
    for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d) {
        if (d->d_tag == DT_STRTAB) strings = reinterpret_cast<const char*>(d->d_un.d_ptr);
        if (d->d_tag == DT_SONAME) {
            offset = d->d_un.d_val;
            named = true;
        }
    }
    return strings && named ? std::string(strings + offset) : std::string();
}

struct OpenedLibrary {
    OptionalLibrary library;
    const char* soname;
    const char* foundFile;
    bool (*open)();
};

const OpenedLibrary kOpened[] = {
#define ENGINE_TEST_OPENED_LIBRARY(name, soname, file) \
    {OptionalLibrary::name, soname, file, [] { return name##_Library() != nullptr; }},
    ENGINE_OPENED_LIBRARIES(ENGINE_TEST_OPENED_LIBRARY)
#undef ENGINE_TEST_OPENED_LIBRARY
};

// The loader's search path for one case; the Tiff library opened afresh by it.
class SearchPath {
  public:
    explicit SearchPath(const char* value) : path_("LD_LIBRARY_PATH", value) {
        OptionalLibrary_SetFileName(OptionalLibrary::Tiff, "");
    }
    ~SearchPath() { OptionalLibrary_SetFileName(OptionalLibrary::Tiff, ""); }

  private:
    ScopedEnvironment path_;
};

}  // namespace

// Each library opened on first use is opened by the soname of the file the
// build found, and that soname brings in that very file with every function
// of its table.
TEST(OpenedLibraries, EachLoadsUnderTheSonameTheBuildFound) {
    ASSERT_GT(std::size(kOpened), 0u);
    for (const OpenedLibrary& opened : kOpened) {
        SCOPED_TRACE(opened.soname);
        EXPECT_EQ(OptionalLibrary_FileName(opened.library), opened.soname);
        ASSERT_TRUE(opened.open()) << OptionalLibrary_Failure(opened.library);
        void* handle = dlopen(opened.soname, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(handle, nullptr);
        link_map* map = nullptr;
        ASSERT_EQ(dlinfo(handle, RTLD_DI_LINKMAP, &map), 0);
        EXPECT_EQ(sonameOf(map), opened.soname);
        EXPECT_EQ(std::filesystem::canonical(map->l_name), std::filesystem::canonical(opened.foundFile));
        dlclose(handle);
    }
}

// With an empty or relative entry in the search path the loader would look
// in the current folder, the game's, first, and so with an entry that leads
// there: nothing is opened then, and the failure says why. Other absolute
// entries are searched as they are.
TEST(OpenedLibraries, AnEmptyOrRelativeSearchFolderIsRefused) {
    if (!kLibrariesOpenedOnFirstUse) GTEST_SKIP() << "the build links every library";
    struct Case {
        std::string path;
        bool refused;
    };
    const std::string current = std::filesystem::current_path().string();
    const Case cases[] = {
        {":/opt/x", true},
        {"/opt/x:", true},
        {"/opt/x::/usr/lib", true},
        {"lib:/opt/x", true},
        {"./lib", true},
        {"/opt/x;lib", true},
        {"$ORIGIN/lib", true},
        {"/proc/self/cwd", true},
        {"/usr/lib:" + current, true},
        {current + "/../" + std::filesystem::current_path().filename().string(), true},
        {"/opt/x", false},
        {"/opt/x:/usr/local/lib", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SearchPath path(c.path.c_str());
        EXPECT_EQ(Tiff_Library() == nullptr, c.refused);
        const std::string failure = OptionalLibrary_Failure(OptionalLibrary::Tiff);
        EXPECT_EQ(failure.find("LD_LIBRARY_PATH") != std::string::npos, c.refused) << failure;
    }
    EXPECT_NE(Tiff_Library(), nullptr);
}
