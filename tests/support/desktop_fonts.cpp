/*
 * Runs one test of this same program in a child process whose fontconfig file names only the given
 * font folders, and collects what that child prints. ReportOnDesktop writes the config, builds an
 * env command line and parses the child's "desktop: " lines into a map. PrintDesktopLine is what
 * the child calls to print such lines, and DesktopFaceFolder makes a one-face folder to pass in as
 * one of the folders.
 */
#include "support/desktop_fonts.h"

#include <cstdio>
#include <filesystem>

#include "support/font_writer.h"
#include "support/virtual_display.h"

std::map<std::string, std::string> ReportOnDesktop(const std::string& test,
                                                   const std::vector<std::string>& folders,
                                                   const std::string& rules, const std::string& display,
                                                   const std::vector<std::string>& variables) {
    TempFolder folder;
    std::string config =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
    for (const std::string& f : folders)
        config += "  <dir>" + f + "</dir>\n";
    config += rules;
    // The cache folder is set inside the temporary folder, beside the config, so the child's font
    // cache is written there.
    config += "  <cachedir>" + folder.Path() + "cache</cachedir>\n</fontconfig>\n";
    const std::string file = folder.Write("fonts.conf", config);
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    // Without a display, "DISPLAY=" holds an "=", so the child gets DISPLAY set to an empty value
    // rather than removed.
    std::vector<std::string> all = {"DISPLAY="};
    if (!display.empty()) all = DisplayVariables(display, DisplayRenderer::Software);
    all.insert(all.end(), variables.begin(), variables.end());
    // env takes the variables it removes before those it sets.
    std::string removed = "env -u LC_ALL -u LC_MESSAGES ", set;
    // A variable without "=" becomes "-u NAME" among the removals, one with it a quoted
    // assignment: {"HOME", "A=1"} adds "-u HOME " to removed and "'A=1' " to set.
    for (const std::string& v : all)
        (v.find('=') == std::string::npos ? removed : set) +=
            v.find('=') == std::string::npos ? "-u " + v + " " : "'" + v + "' ";
    std::string command = removed + set;
    // LANG is set only after LC_ALL and LC_MESSAGES are removed, so the child runs in ja_JP.UTF-8;
    // stderr is joined to stdout so its lines are read as well.
    command += "LANG=ja_JP.UTF-8 FONTCONFIG_FILE='" + file + "' '" + self +
               "' --gtest_also_run_disabled_tests --gtest_filter=" + test + " 2>&1";
    std::map<std::string, std::string> report;
    FILE* pipe = popen(command.c_str(), "r");
    // When the child can't be started the report is empty, just as when it prints no matching
    // line.
    if (!pipe) return report;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        // Keys may hold spaces, values may not: "desktop: face name 12" gives key "face name" and
        // value "12". A later line with the same key replaces the earlier one.
        if (text.rfind("desktop: ", 0) != 0) continue;
        text = text.substr(9);
        const size_t value = text.rfind(' ');
        if (value == std::string::npos) continue;
        report[text.substr(0, value)] = text.substr(value + 1);
    }
    pclose(pipe);
    return report;
}

void PrintDesktopLine(const std::string& key, const std::string& value) {
    std::printf("desktop: %s %s\n", key.c_str(), value.c_str());
    // Flushed at once so the line reaches the pipe in order and is not lost if the child then
    // stops abnormally.
    std::fflush(stdout);
}

std::string DesktopFaceFolder(const TempFolder& folder, const std::string& family,
                              const std::u32string& characters, int ascender, int descender) {
    TestFaceDesign design;
    design.family = family;
    design.characters = characters;
    design.ascender = ascender;
    design.descender = descender;
    // The typo metrics are 880 and -120 whatever cell is asked for.
    design.typoAscender = 880;
    design.typoDescender = -120;
    std::string name = family;
    // Spaces are dropped from the file name only: family "Test Face" is written as
    // TestFace/TestFace.ttf, and that folder is returned.
    std::erase(name, ' ');
    const std::string path = folder.Write(name + "/" + name + ".ttf", TestFace(design));
    return std::filesystem::path(path).parent_path().string();
}
