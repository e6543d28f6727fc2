// The engine's key file: one that reads but lacks key material is as unusable
// as one that cannot be read, and its report says which entry it lacks.
#include "data/key_material.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "support/scoped_environment.h"
#include "support/temp_folder.h"
#include "texts/localized_text.h"

namespace {

std::string shippedKeyFile() {
    std::ifstream shipped(KeyMaterial_Path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(shipped), std::istreambuf_iterator<char>());
}

// One entry line of a key file: its section, its name and where it stands.
struct EntryLine {
    std::string section;
    std::string name;
    size_t begin = 0;
    size_t end = 0;  // past its line feed
};

std::vector<EntryLine> entryLines(const std::string& text) {
    std::vector<EntryLine> entries;
    std::string section;
    for (size_t begin = 0; begin < text.size();) {
        const size_t feed = text.find('\n', begin);
        const size_t end = feed == std::string::npos ? text.size() : feed + 1;
        const std::string line = text.substr(begin, end - begin);
        if (line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
        } else if (line[0] != ';' && line.find('=') != std::string::npos) {
            entries.push_back({section, line.substr(0, line.find_first_of(" =")), begin, end});
        }
        begin = end;
    }
    return entries;
}

class KeyMaterialTest : public ::testing::Test {
  protected:
    void SetUp() override {
        shipped_ = shippedKeyFile();
        ASSERT_FALSE(entryLines(shipped_).empty()) << KeyMaterial_Path();
        LanguageIndex = 1;
    }
    void TearDown() override {
        file_.reset();
        KeyMaterial_Reload();
        LanguageIndex = 0;
    }
    // Reads text as the key file; its report, empty when it is usable.
    std::string reportFor(const std::string& text) {
        file_.reset();
        file_ =
            std::make_unique<ScopedEnvironment>("ENGINE_KEY_FILE", folder_.Write("engine_keys.ini", text));
        KeyMaterial_Reload();
        const std::string report = KeyMaterial_UnusableText();
        EXPECT_EQ(KeyMaterial_Usable(), report.empty()) << report;
        return report;
    }
    std::string reportSaying(const std::string& why) const {
        return "The engine's key file could not be read.\r\n\r\n " + folder_ / "engine_keys.ini" +
               "\r\n\r\n" + why;
    }

    TempFolder folder_;
    std::unique_ptr<ScopedEnvironment> file_;
    std::string shipped_;
};

TEST_F(KeyMaterialTest, TheShippedFileIsUsableWithOrWithoutItsDownloadSetting) {
    EXPECT_EQ(reportFor(shipped_), "");
    EXPECT_EQ(reportFor(shipped_.substr(0, shipped_.find("[download]"))), "");
}

// Empty (as a full disk leaves a copy), only its first section's header, or
// only a setting that is no key material: it holds none.
TEST_F(KeyMaterialTest, AFileWithoutKeyEntriesIsUnusable) {
    const std::string none = reportSaying("It holds no key entries.");
    EXPECT_EQ(reportFor(""), none);
    EXPECT_EQ(reportFor("[keys]\n"), none);
    EXPECT_EQ(reportFor("; only a comment\r\n\r\n"), none);
    EXPECT_EQ(reportFor("[download]\nrefused_hosts = example.com\n"),
              reportSaying("The entry [guard] generator_shift is missing or empty."));
}

// Each entry of key material the shipped file holds is needed: without it,
// or with its value empty, the file is unusable and the report names it. A
// file cut short names the first entry it lost (before the first, it holds
// none).
TEST_F(KeyMaterialTest, AFileLackingAnEntryNamesIt) {
    const std::vector<EntryLine> entries = entryLines(shipped_);
    for (const EntryLine& entry : entries) {
        if (entry.section == "download") continue;
        SCOPED_TRACE(entry.section + "." + entry.name);
        const std::string named =
            reportSaying("The entry [" + entry.section + "] " + entry.name + " is missing or empty.");
        std::string without = shipped_;
        without.erase(entry.begin, entry.end - entry.begin);
        EXPECT_EQ(reportFor(without), named);
        std::string empty = shipped_;
        empty.replace(entry.begin, entry.end - entry.begin, entry.name + " =\n");
        EXPECT_EQ(reportFor(empty), named);
        EXPECT_EQ(reportFor(shipped_.substr(0, entry.begin + entry.name.size() / 2)),
                  &entry == &entries.front() ? reportSaying("It holds no key entries.") : named);
    }
}

// The reasons of a file that cannot be read each end as a sentence.
TEST_F(KeyMaterialTest, AFileTooLargeIsToldInASentence) {
    EXPECT_EQ(reportFor(std::string((1 << 20) + 1, ';')),
              reportSaying("The file is too large to be read (at most 1048576 bytes)."));
    LanguageIndex = 0;
    const std::string japanese = KeyMaterial_UnusableText();
    EXPECT_EQ(japanese.substr(japanese.size() - 3), "。");
}

}  // namespace
